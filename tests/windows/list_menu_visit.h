// The host list's context menu and the clipboard, for the tests of the
// Win32 window in this process: opens the menu, reads its items and chooses
// one as the user would.
#pragma once

#include <windows.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ui/win32/main_window.h"

namespace pelnor::win32 {

inline std::wstring ClipboardText() {
    std::wstring text;
    if (OpenClipboard(nullptr) == 0) {
        return L"(no clipboard)";
    }
    if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

inline void SetClipboardText(const std::wstring& text) {
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// Holds a key down for GetKeyState, as sent messages do not.
inline void HoldKey(int key, bool down) {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[key] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

struct SeenMenu {
    std::vector<std::wstring> texts;
    std::vector<bool> enabled;
    std::vector<bool> checked;
    std::vector<bool> current;  // highlighted
    RECT place{};
};

// What the test does once the menu shows: read it, then close it or choose
// an item by its access key.
struct MenuVisit {
    SeenMenu seen;
    wchar_t accessKey = 0;
    bool opened = false;
    std::function<void()> whileOpen;
};
inline MenuVisit* visit = nullptr;

inline void CALLBACK VisitMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND popup = FindWindowW(MAKEINTATOM(32768), nullptr);
    if (popup == nullptr || !IsWindowVisible(popup)) {
        return;
    }
    KillTimer(nullptr, timer);
    visit->opened = true;
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        visit->seen.texts.push_back(text);
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        visit->seen.enabled.push_back((state & MF_GRAYED) == 0);
        visit->seen.checked.push_back((state & MF_CHECKED) != 0);
        visit->seen.current.push_back((state & MF_HILITE) != 0);
    }
    GetWindowRect(popup, &visit->seen.place);
    if (visit->whileOpen) {
        visit->whileOpen();
    }
    if (visit->accessKey != 0) {
        PostMessageW(popup, WM_CHAR, visit->accessKey, 0);
    } else {
        EndMenu();
    }
}

// Lets the window's messages through while its sweep's details are not final
// (a slow last read of the table runs on a worker), up to 10 s; an item the
// menu would grey meanwhile, chosen by its key, would leave it open.
inline bool AwaitSweepEnd() {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (MainWindowBusy()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
            DispatchMessageW(&message);
        }
    }
    return true;
}

// Sends what opens the menu and visits it while it shows; false when it never
// showed.
inline bool WithMenu(MenuVisit& how, const std::function<void()>& open) {
    visit = &how;
    const UINT_PTR timer = SetTimer(nullptr, 0, 10, VisitMenu);
    open();
    KillTimer(nullptr, timer);
    visit = nullptr;
    return how.opened;
}

inline std::string FileBytes(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace pelnor::win32
