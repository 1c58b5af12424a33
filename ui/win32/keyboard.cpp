#include "ui/win32/keyboard.h"

#include "ui/layout/chosen_texts.h"
#include "ui/win32/about_window.h"
#include "ui/win32/tab_cycle.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {
namespace {

using layout::ControlSpec;
using layout::Kind;

bool Held(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

void MoveFocus(const BuiltWindow& window, bool backward) {
    const HWND next = NextInTabCycle(window, GetFocus(), backward);
    if (next == nullptr) {
        return;
    }
    SetFocus(next);
    // As in a dialog, a one-line box entered by Tab has its text selected.
    const int index = window.IndexHolding(next);
    if (window.spec->controls[static_cast<std::size_t>(index)].kind == Kind::EditBox) {
        SendMessageW(next, EM_SETSEL, 0, -1);
    }
}

// Alt with a letter or digit: the enabled button or check box whose caption
// has that access key. A push button clicks; a check box toggles and clicks.
void PressAccessKey(const BuiltWindow& window, WPARAM key) {
    for (std::size_t i = 0; i < window.controls.size(); ++i) {
        const ControlSpec& spec = window.spec->controls[i];
        const HWND control = window.controls[i];
        if ((spec.kind != Kind::PushButton && spec.kind != Kind::CheckBox) ||
            layout::AccessKeyOf(layout::InChosen(spec.text)) != static_cast<char>(key) ||
            !CanTakeInput(control)) {
            continue;
        }
        if (spec.kind == Kind::CheckBox) {
            const bool checked = SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
            SendMessageW(control, BM_SETCHECK, checked ? BST_UNCHECKED : BST_CHECKED, 0);
        }
        SendMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                     reinterpret_cast<LPARAM>(control));
        return;
    }
}

}  // namespace

bool PreprocessMessage(MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) {
        return false;
    }
    BuiltWindow* window = BuiltWindowHolding(message.hwnd);
    if (window == nullptr) {
        return false;
    }
    const WPARAM key = message.wParam;
    if (message.message == WM_SYSKEYDOWN) {
        // Alt with a letter or digit never reaches a box; with Ctrl or Shift
        // held as well it does nothing. Alt with other keys (F4, Space) keeps
        // its system meaning; AltGr typing comes as WM_KEYDOWN.
        // Without Alt (no window has the focus) a key is no access key.
        const bool alt = (message.lParam & (1 << 29)) != 0;
        const bool letterOrDigit = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        if (!alt || !letterOrDigit) {
            return false;
        }
        if (!Held(VK_CONTROL) && !Held(VK_SHIFT)) {
            PressAccessKey(*window, key);
        }
        return true;
    }
    switch (key) {
        case VK_TAB:
            if (Held(VK_CONTROL) || Held(VK_MENU)) {
                return false;
            }
            MoveFocus(*window, Held(VK_SHIFT));
            return true;
        case VK_ESCAPE:
            // Esc closes the About window only.
            if (window->window == AboutWindowHandle()) {
                PostMessageW(window->window, WM_CLOSE, 0, 0);
            }
            return true;
        case VK_RETURN:
        case VK_F1:
            return true;
        default:
            return false;
    }
}

}  // namespace pelnor::win32
