#include "ui/win32/window_parts.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <utility>

#include "core/text_codec_windows.h"
#include "scan/control_rules.h"
#include "ui/win32/resources.h"
#include "ui/win32/wide_text.h"

namespace pelnor::win32 {
namespace {

using layout::ControlSpec;
using layout::Kind;

std::vector<BuiltWindow*> builtWindows;

struct KindClass {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
};

KindClass ClassOf(const ControlSpec& spec) {
    const bool sunken = layout::Has(spec, layout::ThinSunkenEdge);
    switch (spec.kind) {
        case Kind::Label:
            // Etched text is drawn by the window (WM_DRAWITEM).
            if (layout::Has(spec, layout::EtchedText)) {
                return {L"STATIC", SS_OWNERDRAW | (sunken ? SS_SUNKEN : 0u), 0};
            }
            return {L"STATIC",
                    SS_LEFTNOWORDWRAP | SS_CENTERIMAGE | SS_NOPREFIX | (sunken ? SS_SUNKEN : 0u),
                    0};
        case Kind::AddressBox:
            return {WC_IPADDRESSW, 0, 0};
        case Kind::EditBox:
            return {L"EDIT",
                    ES_AUTOHSCROLL |
                        (layout::Has(spec, layout::CentredText) ? DWORD{ES_CENTER} : ES_LEFT),
                    WS_EX_CLIENTEDGE};
        case Kind::TextBox:
            return {L"EDIT",
                    ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL |
                        (layout::Has(spec, layout::ReadOnly) ? DWORD{ES_READONLY} : 0u),
                    WS_EX_CLIENTEDGE};
        case Kind::GroupBox:
            return {L"BUTTON", BS_GROUPBOX, 0};
        case Kind::HostList:
            return {WC_LISTVIEWW, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                    sunken ? DWORD{WS_EX_STATICEDGE} : 0u};
        case Kind::CheckBox:
            return {L"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE | BS_LEFT | BS_VCENTER, 0};
        case Kind::ProgressBar:
            return {PROGRESS_CLASSW, PBS_SMOOTH, sunken ? DWORD{WS_EX_STATICEDGE} : 0u};
        case Kind::PushButton:
            return {L"BUTTON", BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER, 0};
        case Kind::PictureButton:
            // Drawn by the window (WM_DRAWITEM).
            return {L"BUTTON", BS_OWNERDRAW, 0};
    }
    return {L"STATIC", 0, 0};
}

// The input rule of an edit box: typing adds only the accepted characters;
// control characters (Backspace) always pass, pasting is not filtered.
LRESULT CALLBACK FilterTyping(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR data) {
    if ((message == WM_CHAR || message == WM_IME_CHAR) && wParam >= 32) {
        const auto& spec = *reinterpret_cast<const ControlSpec*>(data);
        if (wParam > 127 ||
            spec.accepts.find(static_cast<char>(wParam)) == std::string_view::npos) {
            return 0;
        }
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

// The group box hands its children's notifications on to the window.
LRESULT CALLBACK PassNotifications(HWND group, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    switch (message) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return SendMessageW(GetParent(group), message, wParam, lParam);
        default:
            return DefSubclassProc(group, message, wParam, lParam);
    }
}

// Presses go through the progress bar to what lies beneath, so that the
// window can be dragged by it.
LRESULT CALLBACK LetPressesThrough(HWND bar, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR) {
    if (message == WM_NCHITTEST) {
        return HTTRANSPARENT;
    }
    return DefSubclassProc(bar, message, wParam, lParam);
}

// The picture button never takes the focus: it clicks on the release of the
// left button inside it, without the button's own focus handling.
LRESULT CALLBACK ClickWithoutFocus(HWND button, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            SetCapture(button);
            return 0;
        case WM_LBUTTONUP:
            if (GetCapture() == button) {
                ReleaseCapture();
                RECT area;
                GetClientRect(button, &area);
                if (PtInRect(&area, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) {
                    SendMessageW(GetParent(button), WM_COMMAND,
                                 MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                                 reinterpret_cast<LPARAM>(button));
                }
            }
            return 0;
        default:
            return DefSubclassProc(button, message, wParam, lParam);
    }
}

// A dotted address pasted into any field of an address box fills all four
// fields; anything else is the field's own paste.
bool PasteWholeAddress(HWND box) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(box)) {
        return false;
    }
    std::wstring text;
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT); data != nullptr) {
        if (const auto* characters = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = characters;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    const AddressFields fields = AddressFieldsFromText(WideToText(text));
    if (text.find(L'.') == std::wstring::npos || !fields[0]) {
        return false;
    }
    SendMessageW(
        box, IPM_SETADDRESS, 0,
        static_cast<LPARAM>(MAKEIPADDRESS(*fields[0], *fields[1], *fields[2], *fields[3])));
    return true;
}

LRESULT CALLBACK PasteIntoField(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR box) {
    // Ctrl+V arrives as character 22, which the address box's own field
    // handling would drop.
    const bool paste = message == WM_PASTE || (message == WM_CHAR && wParam == 0x16);
    if (paste && PasteWholeAddress(reinterpret_cast<HWND>(box))) {
        return 0;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

BOOL CALLBACK WatchPaste(HWND field, LPARAM box) {
    SetWindowSubclass(field, PasteIntoField, 0, static_cast<DWORD_PTR>(box));
    return TRUE;
}

int TextHeight(HWND control) {
    HDC dc = GetDC(control);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

}  // namespace

HWND BuiltWindow::Control(std::string_view name) const {
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (layout::NameOf(spec->controls[i]) == name) {
            return controls[i];
        }
    }
    return nullptr;
}

int BuiltWindow::IndexHolding(HWND hwnd) const {
    for (; hwnd != nullptr && hwnd != window; hwnd = GetParent(hwnd)) {
        const auto found = std::find(controls.begin(), controls.end(), hwnd);
        if (found != controls.end()) {
            return static_cast<int>(found - controls.begin());
        }
    }
    return -1;
}

void AddBuiltWindow(BuiltWindow& window) {
    builtWindows.push_back(&window);
}

void RemoveBuiltWindow(BuiltWindow& window) {
    std::erase(builtWindows, &window);
}

BuiltWindow* BuiltWindowHolding(HWND hwnd) {
    const HWND root = GetAncestor(hwnd, GA_ROOT);
    for (BuiltWindow* window : builtWindows) {
        if (window->window == root) {
            return window;
        }
    }
    return nullptr;
}

HFONT FontOf(const layout::Font& font) {
    if (font == layout::DefaultGuiFont) {
        return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    }
    static std::vector<std::pair<layout::Font, HFONT>> made;
    for (const auto& [face, handle] : made) {
        if (face == font) {
            return handle;
        }
    }
    LOGFONTW description{};
    description.lfHeight = -font.pixelHeight;  // the character height, not the cell's
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = GB2312_CHARSET;
    const std::wstring face = Wide(font.face);
    std::wcsncpy(description.lfFaceName, face.c_str(), LF_FACESIZE - 1);
    const HFONT handle = CreateFontIndirectW(&description);
    made.emplace_back(font, handle);
    return handle;
}

void RegisterWindowClass(const layout::WindowSpec& spec, WNDPROC procedure) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring name = Wide(spec.className);
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (GetClassInfoExW(instance, name.c_str(), &existing)) {
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Both windows show the program icon where their frame has room for it.
    const auto icon = [&](int size) {
        return static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(PELNOR_PROGRAM_ICON),
                                             IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
    };
    windowClass.hIcon = icon(GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = icon(GetSystemMetrics(SM_CXSMICON));
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass);
}

HWND CreateTopWindow(const layout::WindowSpec& spec, DWORD style, DWORD exStyle, void* parameter) {
    // The client area is the layout's; the frame is what today's system
    // draws, usually thicker than the classic one that the outer size
    // assumes.
    RECT outer{0, 0, spec.clientWidth, spec.clientHeight};
    AdjustWindowRectEx(&outer, style, FALSE, exStyle);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return CreateWindowExW(exStyle, Wide(spec.className).c_str(), Wide(spec.title).c_str(), style,
                           left, top, width, height, nullptr, nullptr, GetModuleHandleW(nullptr),
                           parameter);
}

void CreateControls(BuiltWindow& window) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    window.controls.clear();
    for (std::size_t i = 0; i < window.spec->controls.size(); ++i) {
        const ControlSpec& spec = window.spec->controls[i];
        const KindClass kind = ClassOf(spec);
        const HWND parent = spec.parent.empty() ? window.window : window.Control(spec.parent);
        const DWORD style = WS_CHILD | WS_VISIBLE | kind.style |
                            (spec.tabOrder != layout::NotInTabCycle ? DWORD{WS_TABSTOP} : 0u);
        // The picture button shows no text; its name is what it reads out.
        const std::wstring text =
            Wide(spec.kind == Kind::PictureButton ? layout::NameOf(spec) : spec.text);
        const HWND control = CreateWindowExW(
            kind.exStyle, kind.className, text.c_str(), style, spec.place.left, spec.place.top,
            spec.place.width, spec.place.height, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(FirstControlId + i)), instance, nullptr);
        window.controls.push_back(control);

        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(spec.font)), FALSE);

        switch (spec.kind) {
            case Kind::EditBox: {
                if (spec.maxLength > 0) {
                    SendMessageW(control, EM_LIMITTEXT, static_cast<WPARAM>(spec.maxLength), 0);
                }
                if (!spec.accepts.empty()) {
                    SetWindowSubclass(control, FilterTyping, 0, reinterpret_cast<DWORD_PTR>(&spec));
                }
                // A one-line box is at least as tall as its text and edges.
                const int least = TextHeight(control) + 2 * GetSystemMetrics(SM_CYEDGE);
                if (spec.place.height < least) {
                    SetWindowPos(control, nullptr, 0, 0, spec.place.width, least,
                                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                }
                break;
            }
            case Kind::AddressBox:
                EnumChildWindows(control, WatchPaste, reinterpret_cast<LPARAM>(control));
                break;
            case Kind::CheckBox:
                SendMessageW(control, BM_SETCHECK,
                             layout::Has(spec, layout::Checked) ? BST_CHECKED : BST_UNCHECKED, 0);
                break;
            case Kind::GroupBox:
                SetWindowSubclass(control, PassNotifications, 0, 0);
                break;
            case Kind::ProgressBar:
                SetWindowSubclass(control, LetPressesThrough, 0, 0);
                break;
            case Kind::PictureButton:
                SetWindowSubclass(control, ClickWithoutFocus, 0, 0);
                break;
            default:
                break;
        }
    }
}

void DragWindow(HWND window) {
    POINT at;
    GetCursorPos(&at);
    ReleaseCapture();
    SendMessageW(window, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
}

void PaintBackground(HWND window, HDC dc) {
    RECT area;
    GetClientRect(window, &area);
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
}

}  // namespace pelnor::win32
