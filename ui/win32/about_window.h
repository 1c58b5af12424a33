// The modal About window.
#pragma once

#include <windows.h>

namespace pelnor::win32 {

// Opens the window and returns once it has been closed (or the quit request
// is next in the queue). Every other top-level window is disabled meanwhile.
void OpenAboutWindow();

// The open About window, or null.
HWND AboutWindowHandle();

// Brings the open About window to the front, for an attempt to activate the
// window that it disabled.
void BringAboutToFront();

}  // namespace pelnor::win32
