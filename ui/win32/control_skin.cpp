#include "ui/win32/control_skin.h"

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "ui/layout/layout.h"
#include "ui/win32/wide_text.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {
namespace {

constexpr UINT_PTR SkinSubclass = 0x536b696e;

std::int32_t scheme = 0;
HHOOK creationHook = nullptr;

enum class Skinned { None, PushButton, CheckBox, RadioButton, GroupBox, Edit, Frame };

std::wstring ClassName(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, static_cast<int>(std::size(name)));
    return name;
}

bool Is(HWND window, const wchar_t* className) {
    return _wcsicmp(ClassName(window).c_str(), className) == 0;
}

Skinned KindOf(HWND control) {
    if (Is(control, L"Button")) {
        switch (GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON:
                return Skinned::PushButton;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
                return Skinned::CheckBox;
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                return Skinned::RadioButton;
            case BS_GROUPBOX:
                return Skinned::GroupBox;
            default:
                return Skinned::None;  // owner-drawn: the picture button
        }
    }
    if (Is(control, L"Edit")) {
        const HWND parent = GetParent(control);
        return parent != nullptr && Is(parent, WC_IPADDRESSW) ? Skinned::None : Skinned::Edit;
    }
    if (Is(control, L"ComboBox") || Is(control, UPDOWN_CLASSW)) {
        return Skinned::Frame;
    }
    return Skinned::None;
}

COLORREF Rgb(const layout::Colour& colour) {
    return RGB(colour.red, colour.green, colour.blue);
}

COLORREF Darkened(COLORREF colour, int by) {
    const auto part = [by](int value) { return static_cast<BYTE>(std::max(0, value - by)); };
    return RGB(part(GetRValue(colour)), part(GetGValue(colour)), part(GetBValue(colour)));
}

COLORREF Mixed(COLORREF from, COLORREF to, int step, int steps) {
    const auto part = [&](int a, int b) { return static_cast<BYTE>(a + (b - a) * step / steps); };
    return RGB(part(GetRValue(from), GetRValue(to)), part(GetGValue(from), GetGValue(to)),
               part(GetBValue(from), GetBValue(to)));
}

COLORREF FrameColour(HWND control) {
    return IsWindowEnabled(control)
               ? Rgb(layout::SkinFrameColours[static_cast<std::size_t>(scheme - 1)])
               : Darkened(GetSysColor(COLOR_BTNFACE), layout::SkinDisabledDarkening);
}

void Fill(HDC dc, const RECT& area, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Frame(HDC dc, const RECT& area, COLORREF colour) {
    SetDCBrushColor(dc, colour);
    FrameRect(dc, &area, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// The caption in the control's font; the access key underlined and the
// focus rectangle drawn unless the window hides them.
void DrawCaption(HWND control, HDC dc, RECT area, UINT format, bool focusAroundText) {
    const auto cues = static_cast<UINT>(SendMessageW(control, WM_QUERYUISTATE, 0, 0));
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(control) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    const std::wstring text = WindowText(control);
    format |= (cues & UISF_HIDEACCEL) != 0 ? DT_HIDEPREFIX : 0;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    if (GetFocus() == control && (cues & UISF_HIDEFOCUS) == 0) {
        RECT focus = area;
        if (focusAroundText) {
            DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &focus,
                      format | DT_CALCRECT);
            focus.top = area.top + (area.bottom - area.top - (focus.bottom - focus.top)) / 2 - 1;
            focus.bottom = focus.top + (focus.bottom - focus.top) + 2;
            InflateRect(&focus, 1, 0);
        } else {
            InflateRect(&focus, -3, -3);
        }
        SetTextColor(dc, RGB(0, 0, 0));
        DrawFocusRect(dc, &focus);
    }
    SelectObject(dc, old);
}

void PaintPushButton(HWND button, HDC dc) {
    RECT area;
    GetClientRect(button, &area);
    const bool pushed = (SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    const COLORREF light = RGB(255, 255, 255);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const int rows = std::max(1L, area.bottom - 2);
    for (int row = 0; row < rows; ++row) {
        const RECT line{1, 1 + row, area.right - 1, 2 + row};
        Fill(dc, line, pushed ? Mixed(face, light, row, rows) : Mixed(light, face, row, rows));
    }
    Frame(dc, area, FrameColour(button));
    RECT text = area;
    if (pushed) {
        OffsetRect(&text, 1, 1);
    }
    DrawCaption(button, dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE, false);
}

void PaintMark(HWND button, HDC dc, bool radio) {
    RECT area;
    GetClientRect(button, &area);
    const HWND parent = GetParent(button);
    const auto brush = reinterpret_cast<HBRUSH>(SendMessageW(
        parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button)));
    FillRect(dc, &area, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
    const int Box = Scaled(13);
    const int top = (area.bottom - Box) / 2;
    const RECT box{0, top, Box, top + Box};
    const COLORREF inside =
        IsWindowEnabled(button) ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE);
    const auto checked = SendMessageW(button, BM_GETCHECK, 0, 0);
    if (radio) {
        const HGDIOBJ pen = SelectObject(dc, GetStockObject(DC_PEN));
        const HGDIOBJ fill = SelectObject(dc, GetStockObject(DC_BRUSH));
        SetDCPenColor(dc, FrameColour(button));
        SetDCBrushColor(dc, inside);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (checked == BST_CHECKED) {
            SetDCPenColor(dc, RGB(0, 0, 0));
            SetDCBrushColor(dc, RGB(0, 0, 0));
            const int inset = Scaled(4);
            Ellipse(dc, box.left + inset, box.top + inset, box.right - inset, box.bottom - inset);
        }
        SelectObject(dc, pen);
        SelectObject(dc, fill);
    } else {
        Fill(dc, box, inside);
        Frame(dc, box, FrameColour(button));
        if (checked != BST_UNCHECKED) {
            // A tick of three-pixel strokes, at 96 dpi.
            const COLORREF ink =
                checked == BST_CHECKED ? RGB(0, 0, 0) : GetSysColor(COLOR_GRAYTEXT);
            for (int i = 0; i < 7; ++i) {
                const int x = 3 + i;
                const int y = i <= 2 ? 5 + i : 9 - i;
                const RECT stroke{box.left + Scaled(x), box.top + Scaled(y),
                                  box.left + Scaled(x + 1), box.top + Scaled(y + 3)};
                Fill(dc, stroke, ink);
            }
        }
    }
    RECT text = area;
    text.left = Box + Scaled(4);
    DrawCaption(button, dc, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, true);
}

void PaintGroupBox(HWND group, HDC dc) {
    RECT area;
    GetClientRect(group, &area);
    const TEXTMETRICW metrics = FontMetrics(dc, group);
    RECT frame = area;
    frame.top = metrics.tmHeight / 2;
    Frame(dc, frame, FrameColour(group));
    const std::wstring text = WindowText(group);
    if (text.empty()) {
        return;
    }
    RECT caption{Scaled(8), 0, area.right - Scaled(8), metrics.tmHeight};
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(group, WM_GETFONT, 0, 0)));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption,
              DT_LEFT | DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, old);
    const int gap = Scaled(2);
    InflateRect(&caption, gap, 0);
    Fill(dc, caption, GetSysColor(COLOR_BTNFACE));
    InflateRect(&caption, -gap, 0);
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(group, WM_GETFONT, 0, 0)));
    SetTextColor(dc, GetSysColor(IsWindowEnabled(group) ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &caption,
              DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
}

// An edit box's two frames over its sunken border: the scheme colour
// outside, the box's own background inside.
void PaintEditFrame(HWND box) {
    const HDC dc = GetWindowDC(box);
    RECT area;
    GetWindowRect(box, &area);
    OffsetRect(&area, -area.left, -area.top);
    Frame(dc, area, FrameColour(box));
    InflateRect(&area, -1, -1);
    const bool plain = IsWindowEnabled(box) && (GetWindowLongW(box, GWL_STYLE) & ES_READONLY) == 0;
    Frame(dc, area, GetSysColor(plain ? COLOR_WINDOW : COLOR_BTNFACE));
    ReleaseDC(box, dc);
}

void PaintClientFrame(HWND control) {
    const HDC dc = GetDC(control);
    RECT area;
    GetClientRect(control, &area);
    Frame(dc, area, FrameColour(control));
    ReleaseDC(control, dc);
}

LRESULT CALLBACK SkinProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                               DWORD_PTR data) {
    const auto kind = static_cast<Skinned>(data);
    switch (kind) {
        case Skinned::Edit:
            if (message == WM_NCPAINT) {
                DefSubclassProc(control, message, wParam, lParam);
                PaintEditFrame(control);
                return 0;
            }
            if (message == WM_ENABLE || message == EM_SETREADONLY) {
                const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
                RedrawWindow(control, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
                return result;
            }
            break;
        case Skinned::Frame:
            if (message == WM_PAINT) {
                const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
                PaintClientFrame(control);
                return result;
            }
            break;
        case Skinned::PushButton:
        case Skinned::CheckBox:
        case Skinned::RadioButton:
        case Skinned::GroupBox:
            switch (message) {
                case WM_PAINT: {
                    PAINTSTRUCT paint;
                    const HDC dc = BeginPaint(control, &paint);
                    if (kind == Skinned::PushButton) {
                        PaintPushButton(control, dc);
                    } else if (kind == Skinned::GroupBox) {
                        PaintGroupBox(control, dc);
                    } else {
                        PaintMark(control, dc, kind == Skinned::RadioButton);
                    }
                    EndPaint(control, &paint);
                    return 0;
                }
                case WM_ERASEBKGND:
                    return 1;
                // The button's own handling of these may paint at once; the
                // skin paints over it.
                case WM_SETFOCUS:
                case WM_KILLFOCUS:
                case WM_ENABLE:
                case WM_SETTEXT:
                case WM_UPDATEUISTATE:
                case BM_SETSTATE:
                case BM_SETCHECK:
                case WM_LBUTTONDOWN:
                case WM_LBUTTONUP:
                case WM_KEYDOWN:
                case WM_KEYUP: {
                    const LRESULT result = DefSubclassProc(control, message, wParam, lParam);
                    InvalidateRect(control, nullptr, FALSE);
                    return result;
                }
                default:
                    break;
            }
            break;
        case Skinned::None:
            break;
    }
    return DefSubclassProc(control, message, wParam, lParam);
}

void Skin(HWND control) {
    const Skinned kind = KindOf(control);
    if (kind != Skinned::None) {
        SetWindowSubclass(control, SkinProcedure, SkinSubclass, static_cast<DWORD_PTR>(kind));
    }
}

BOOL CALLBACK SkinChild(HWND control, LPARAM) {
    Skin(control);
    return TRUE;
}

BOOL CALLBACK UnskinChild(HWND control, LPARAM) {
    RemoveWindowSubclass(control, SkinProcedure, SkinSubclass);
    return TRUE;
}

BOOL CALLBACK Repaint(HWND window, LPARAM) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
}

BOOL CALLBACK SkinWindow(HWND window, LPARAM) {
    Skin(window);
    EnumChildWindows(window, SkinChild, 0);
    return TRUE;
}

BOOL CALLBACK UnskinWindow(HWND window, LPARAM) {
    UnskinChild(window, 0);
    EnumChildWindows(window, UnskinChild, 0);
    return TRUE;
}

// Controls created while the skin is on are skinned before their first
// message.
LRESULT CALLBACK OnCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        Skin(reinterpret_cast<HWND>(wParam));
    }
    return CallNextHookEx(creationHook, code, wParam, lParam);
}

}  // namespace

void EnableControlSkin(std::int32_t newScheme) {
    const DWORD thread = GetCurrentThreadId();
    if (scheme != 0) {
        UnhookWindowsHookEx(creationHook);
        creationHook = nullptr;
        EnumThreadWindows(thread, UnskinWindow, 0);
        scheme = 0;
    }
    if (newScheme >= 1 && newScheme <= static_cast<std::int32_t>(layout::SkinFrameColours.size())) {
        scheme = newScheme;
        creationHook = SetWindowsHookExW(WH_CBT, OnCreation, nullptr, thread);
        EnumThreadWindows(thread, SkinWindow, 0);
    }
    EnumThreadWindows(thread, Repaint, 0);
}

std::int32_t ControlSkinScheme() {
    return scheme;
}

}  // namespace pelnor::win32
