#include "ui/win32/about_window.h"

#include <utility>
#include <vector>

#include "ui/win32/message_queue.h"
#include "ui/win32/tab_cycle.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {
namespace {

BuiltWindow about{&layout::AboutWindow, nullptr, {}};
// The windows that the open About window disabled, each with whether it was
// enabled before.
std::vector<std::pair<HWND, bool>> disabled;

HWND TextBox() {
    return about.Control("编辑框1");
}

void RestoreStates() {
    for (const auto& [window, wasEnabled] : disabled) {
        EnableWindow(window, wasEnabled ? TRUE : FALSE);
    }
    disabled.clear();
}

BOOL CALLBACK DisableOther(HWND window, LPARAM) {
    if (window != about.window && GetWindow(window, GW_OWNER) == nullptr &&
        IsWindowVisible(window)) {
        // EnableWindow gives whether the window was disabled before.
        disabled.emplace_back(window, EnableWindow(window, FALSE) == 0);
    }
    return TRUE;
}

LRESULT CALLBACK AboutProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ERASEBKGND:
            PaintBackground(window, reinterpret_cast<HDC>(wParam));
            return 1;
        case WM_LBUTTONDOWN:
            DragWindow(window);
            return 0;
        case WM_CTLCOLORSTATIC: {
            // The read-only box stays black on white; the label is on the
            // button face.
            const auto dc = reinterpret_cast<HDC>(wParam);
            const bool box = reinterpret_cast<HWND>(lParam) == TextBox();
            SetTextColor(dc, RGB(0, 0, 0));
            SetBkColor(dc, box ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(box ? GetStockObject(WHITE_BRUSH)
                                                 : GetSysColorBrush(COLOR_BTNFACE));
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam) != WA_INACTIVE) {
                SetFocus(NextInTabCycle(about, GetFocus(), false));
            }
            return 0;
        case WM_CLOSE:
            // Enabled again before About goes, so that the system activates
            // the main window next.
            RestoreStates();
            DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            RemoveBuiltWindow(about);
            about.window = nullptr;
            about.controls.clear();
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

HWND AboutWindowHandle() {
    return about.window;
}

void BringAboutToFront() {
    if (about.window != nullptr) {
        SetForegroundWindow(about.window);
        SetActiveWindow(about.window);
    }
}

void OpenAboutWindow() {
    if (about.window != nullptr) {
        return;
    }
    RegisterWindowClass(layout::AboutWindow, AboutProcedure);
    const HWND window = CreateTopWindow(layout::AboutWindow, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                        WS_EX_TOOLWINDOW, nullptr);
    if (window == nullptr) {
        return;
    }
    about.window = window;
    CreateControls(about);
    AddBuiltWindow(about);
    // Handed back the activation when About goes: the system would pass it
    // to whichever window is next, not necessarily one of the program's.
    const HWND previous = GetActiveWindow();
    ShowWindow(window, SW_SHOW);
    EnumThreadWindows(GetCurrentThreadId(), DisableOther, 0);

    // The modal form of the main loop: until About is gone, or the quit
    // request is next, which stays queued for the outer loop.
    MSG message;
    while (about.window != nullptr) {
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE)) {
            WaitMessage();
            continue;
        }
        if (message.message == WM_QUIT) {
            break;
        }
        GetMessageW(&message, nullptr, 0, 0);
        HandleMessage(message);
    }
    if (about.window != nullptr) {
        RestoreStates();
        DestroyWindow(about.window);
    }
    if (previous != nullptr && IsWindow(previous) && IsWindowEnabled(previous)) {
        SetForegroundWindow(previous);
    }
}

}  // namespace pelnor::win32
