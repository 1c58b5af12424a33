// The windows' own keyboard handling, which every message gets before it is
// translated and dispatched, in the main loop, the modal loop and the pump:
// the Tab cycle, the access keys and the keys that do nothing. It replaces
// IsDialogMessage, which would also press buttons on Shift+Alt and on plain
// letters, and turn Enter and Esc into IDOK and IDCANCEL.
#pragma once

#include <windows.h>

#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// True when it took the message.
bool PreprocessMessage(MSG& message);

// The enabled, visible control of the Tab cycle after (or before) the one
// that is or holds from; with from outside the cycle, the first (or last).
// Null when no control of the cycle can take the focus.
HWND NextInTabCycle(const BuiltWindow& window, HWND from, bool backward);

}  // namespace pelnor::win32
