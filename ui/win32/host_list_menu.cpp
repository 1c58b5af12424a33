#include "ui/win32/host_list_menu.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "core/text_codec_windows.h"

namespace pelnor::win32 {
namespace {

using layout::ListCommand;

struct MenuState {
    const BuiltWindow* window = nullptr;
    app::Session* session = nullptr;
    const HostDetailsView* view = nullptr;
};

MenuState state;

HWND List() {
    return state.window->Control(NameOf(Control::列表));
}

// Below the selected row where it shows, else at the list's top left.
POINT KeyboardMenuPlace(HWND list) {
    POINT place{0, 0};
    if (const std::optional<std::size_t> row = state.view->SelectedRow()) {
        RECT area{};
        area.left = LVIR_BOUNDS;
        RECT client{};
        GetClientRect(list, &client);
        RECT shown{};
        if (SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(*row),
                         reinterpret_cast<LPARAM>(&area)) != 0 &&
            IntersectRect(&shown, &area, &client) != 0) {
            place = {std::max(area.left, 0L), area.bottom};
        }
    }
    ClientToScreen(list, &place);
    return place;
}

// By the keyboard the menu opens with its first item current, as a menu
// opened by a key does, so that a screen reader reads it out at once: the
// menu's own loop takes the Down key waiting in the queue first.
void OpenMenu(POINT where, bool byKeyboard) {
    const HMENU menu = CreatePopupMenu();
    const std::vector<app::WakeTarget> targets = state.session->WakeTargets();
    for (const layout::MenuItem& item : layout::HostListMenu) {
        if (item.startsGroup) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
        const UINT enabled = state.session->Enabled(item.command) ? MF_ENABLED : MF_GRAYED;
        if (item.opensSubmenu) {
            // Destroyed with the menu that holds it.
            const HMENU submenu = CreatePopupMenu();
            for (std::size_t i = 0; i < targets.size(); ++i) {
                AppendMenuW(submenu, MF_STRING, FirstWakeTargetId + static_cast<UINT>(i),
                            Utf8ToWide(targets[i].text).c_str());
            }
            AppendMenuW(menu, MF_POPUP | enabled, reinterpret_cast<UINT_PTR>(submenu),
                        Utf8ToWide(item.text).c_str());
            continue;
        }
        AppendMenuW(menu,
                    MF_STRING | enabled |
                        (state.session->Checked(item.command) ? MF_CHECKED : MF_UNCHECKED),
                    FirstMenuItemId + static_cast<UINT>(item.command),
                    Utf8ToWide(item.text).c_str());
    }
    if (byKeyboard) {
        PostMessageW(state.window->window, WM_KEYDOWN, VK_DOWN, 0);
    }
    const auto chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                       where.x, where.y, 0, state.window->window, nullptr));
    DestroyMenu(menu);
    if (chosen >= FirstMenuItemId && chosen < FirstMenuItemId + layout::HostListMenu.size()) {
        RunListCommand(static_cast<ListCommand>(chosen - FirstMenuItemId));
    } else if (chosen >= FirstWakeTargetId && chosen < FirstWakeTargetId + targets.size()) {
        state.session->Wake(chosen - FirstWakeTargetId);
    }
}

bool Held(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

// The menu by the mouse, the Menu key and Shift+F10; Ctrl+C copies the
// selected row. Each key is taken whole, so that the list view's default
// handling does not open the menu a second time.
LRESULT CALLBACK ListKeys(HWND list, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
    switch (message) {
        case WM_CONTEXTMENU:
            OpenMenu(lParam == -1 ? KeyboardMenuPlace(list)
                                  : POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                     lParam == -1);
            return 0;
        case WM_KEYDOWN:
            if (wParam == VK_APPS) {
                OpenMenu(KeyboardMenuPlace(list), true);
                return 0;
            }
            if (wParam == 'C' && Held(VK_CONTROL) && !Held(VK_SHIFT) && !Held(VK_MENU)) {
                RunListCommand(ListCommand::CopyRow);
                return 0;
            }
            break;
        case WM_SYSKEYDOWN:
            if (wParam == VK_F10 && Held(VK_SHIFT) && !Held(VK_CONTROL)) {
                OpenMenu(KeyboardMenuPlace(list), true);
                return 0;
            }
            break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
            if (wParam == VK_APPS || (wParam == VK_F10 && Held(VK_SHIFT))) {
                return 0;
            }
            break;
        case WM_CHAR:
            // Ctrl+C's character would start the list's search by typing.
            if (wParam == 3) {
                return 0;
            }
            break;
        case WM_NCDESTROY:
            RemoveWindowSubclass(list, ListKeys, 0);
            break;
        default:
            break;
    }
    return DefSubclassProc(list, message, wParam, lParam);
}

}  // namespace

void AttachHostListMenu(const BuiltWindow& window, app::Session& session,
                        const HostDetailsView& view) {
    state = {&window, &session, &view};
    SetWindowSubclass(List(), ListKeys, 0, 0);
}

void RunListCommand(ListCommand command) {
    state.session->Run(command);
}

}  // namespace pelnor::win32
