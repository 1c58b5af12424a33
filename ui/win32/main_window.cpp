#include "ui/win32/main_window.h"

#include <commctrl.h>

#include <optional>
#include <string>

#include "core/text_codec_windows.h"
#include "scan/scan.h"
#include "ui/win32/about_window.h"
#include "ui/win32/control_skin.h"
#include "ui/win32/host_list.h"
#include "ui/win32/host_list_menu.h"
#include "ui/win32/keyboard.h"
#include "ui/win32/resources.h"
#include "ui/win32/win32_window_controls.h"

namespace pelnor::win32 {
namespace {

using layout::ControlSpec;

struct MainWindowState {
    BuiltWindow built{&layout::MainWindow, nullptr, {}};
    std::optional<Win32WindowControls> controls;
    EchoPort* echo = nullptr;
    AddressPort* addresses = nullptr;
    EventPort* events = nullptr;
    HICON helpIcon = nullptr;
    // The control that had the focus when the window was last deactivated.
    HWND focus = nullptr;
    bool mainLoopStarted = false;
};

MainWindowState state;

ScanPorts Ports() {
    return {*state.controls, *state.echo, *state.addresses, *state.events};
}

HICON LoadIconSized(int id, int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                         IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// Leaving a short-integer box rewrites its content as its value; the caret
// keeps its place.
void RewriteAsShortInteger(HWND box) {
    std::wstring wide(static_cast<std::size_t>(GetWindowTextLengthW(box)) + 1, L'\0');
    wide.resize(
        static_cast<std::size_t>(GetWindowTextW(box, wide.data(), static_cast<int>(wide.size()))));
    const Text old = WideToText(wide);
    const Text value = ShortIntegerText(old);
    if (value == old) {
        return;
    }
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    SetWindowTextW(box, TextToWide(value).c_str());
    SendMessageW(box, EM_SETSEL, start, end);
}

void OnCommand(HWND source, int code) {
    const int index = state.built.IndexHolding(source);
    if (index < 0) {
        return;
    }
    const ControlSpec& spec = state.built.spec->controls[static_cast<std::size_t>(index)];
    if (code == EN_KILLFOCUS && layout::Has(spec, layout::ShortIntegerOnLeave)) {
        RewriteAsShortInteger(source);
        return;
    }
    if (code != BN_CLICKED) {
        return;
    }
    if (spec.control == Control::搜索) {
        RunSweep(Ports());
    } else if (spec.control == Control::停止搜索) {
        StopSweep();
    } else if (spec.control == Control::Ping) {
        RunPingSeries(Ports());
    } else if (spec.kind == layout::Kind::PictureButton) {
        OpenAboutWindow();
    }
}

// The etched caption: white one pixel down-right, then black in place.
void DrawEtchedLabel(const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(item.hwndItem)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(item.hwndItem, text.data(), static_cast<int>(text.size()))));
    const HGDIOBJ old = SelectObject(
        item.hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0)));
    SetBkMode(item.hDC, TRANSPARENT);
    const UINT format = DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    RECT shadow = item.rcItem;
    OffsetRect(&shadow, 1, 1);
    SetTextColor(item.hDC, RGB(255, 255, 255));
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &shadow, format);
    SetTextColor(item.hDC, RGB(0, 0, 0));
    RECT place = item.rcItem;
    DrawTextW(item.hDC, text.c_str(), static_cast<int>(text.size()), &place, format);
    SelectObject(item.hDC, old);
}

// The help picture on a white square of its size, over a black button; the
// same in every state.
void DrawPictureButton(const DRAWITEMSTRUCT& item) {
    FillRect(item.hDC, &item.rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (state.helpIcon == nullptr) {
        return;
    }
    ICONINFO info{};
    BITMAP picture{};
    GetIconInfo(state.helpIcon, &info);
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof picture, &picture);
    const int width = picture.bmWidth;
    const int height = info.hbmColor != nullptr ? picture.bmHeight : picture.bmHeight / 2;
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    const RECT square{0, 0, width, height};
    FillRect(item.hDC, &square, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(item.hDC, 0, 0, state.helpIcon, width, height, 0, nullptr, DI_NORMAL);
}

LRESULT OnActivate(HWND window, WPARAM wParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = GetFocus();
        if (focus != nullptr && IsChild(window, focus)) {
            state.focus = focus;
        }
        return 0;
    }
    if (AboutWindowHandle() != nullptr) {
        BringAboutToFront();
        return 0;
    }
    // First the first control of the Tab cycle, later the one that had the
    // focus when the window was left.
    if (state.focus == nullptr || !IsWindow(state.focus) || !IsWindowEnabled(state.focus)) {
        state.focus = NextInTabCycle(state.built, nullptr, false);
    }
    SetFocus(state.focus != nullptr ? state.focus : window);
    return 0;
}

LRESULT CALLBACK MainProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == SkinSchemeMessage()) {
        EnableControlSkin(static_cast<std::int32_t>(wParam));
        return ControlSkinScheme();
    }
    switch (message) {
        case WM_ERASEBKGND:
            PaintBackground(window, reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_LBUTTONDOWN:
            DragWindow(window);
            return 0;
        case WM_COMMAND:
            OnCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
            return 0;
        case WM_DRAWITEM: {
            const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (item.CtlType == ODT_STATIC) {
                DrawEtchedLabel(item);
            } else {
                DrawPictureButton(item);
            }
            return TRUE;
        }
        case WM_CTLCOLORSTATIC: {
            const auto dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ACTIVATE:
            return OnActivate(window, wParam);
        case WM_SETCURSOR:
            // A press on the window while About disables it brings About up.
            if (LOWORD(lParam) == static_cast<WORD>(HTERROR) && AboutWindowHandle() != nullptr &&
                (HIWORD(lParam) == WM_LBUTTONDOWN || HIWORD(lParam) == WM_RBUTTONDOWN ||
                 HIWORD(lParam) == WM_MBUTTONDOWN)) {
                BringAboutToFront();
            }
            break;
        case WM_DESTROY:
            RemoveBuiltWindow(state.built);
            if (state.mainLoopStarted) {
                PostQuitMessage(0);
            }
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Run once when the window and its controls exist, before it is shown.
void InitMainWindow() {
    state.helpIcon = LoadIconSized(PELNOR_HELP_ICON, 32);
    InvalidateRect(state.built.Control("帮助"), nullptr, TRUE);
    EnableControlSkin(layout::MainWindowSkinScheme);
    state.controls->SetDisabled(Control::停止搜索, 1);
    SetDefaultRange(Ports());
}

}  // namespace

HWND OpenMainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events) {
    state.echo = &echo;
    state.addresses = &addresses;
    state.events = &events;
    RegisterWindowClass(layout::MainWindow, MainProcedure);
    const HWND window = CreateTopWindow(
        layout::MainWindow, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, nullptr);
    if (window == nullptr) {
        return nullptr;
    }
    state.built.window = window;
    CreateControls(state.built);
    AddBuiltWindow(state.built);
    SetUpHostList(state.built.Control(NameOf(Control::列表)));
    state.controls.emplace(state.built);
    AttachHostListMenu(state.built, *state.controls);
    // Focus rectangles and access-key underlines show from the start, not
    // only after the first key.
    SendMessageW(window, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL),
                 0);

    InitMainWindow();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    return window;
}

WindowControls& MainWindowControls() {
    return *state.controls;
}

UINT SkinSchemeMessage() {
    static const UINT message = RegisterWindowMessageW(L"Pelnor.ControlSkinScheme");
    return message;
}

void MarkMainLoopStarted() {
    state.mainLoopStarted = true;
}

}  // namespace pelnor::win32
