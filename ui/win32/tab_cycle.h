// The Tab cycle of a built window, in the layout's Tab order: the keyboard's
// Tab and the About window's first focus both walk it.
#pragma once

#include <windows.h>

#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// Enabled and visible: a control that Tab or an access key may reach.
bool CanTakeInput(HWND control);

// The enabled, visible control of the Tab cycle after (or before) the one
// that is or holds from; with from outside the cycle, the first (or last).
// Null when no control of the cycle can take the focus.
HWND NextInTabCycle(const BuiltWindow& window, HWND from, bool backward);

}  // namespace pelnor::win32
