// The windows' own keyboard handling, which every message gets before it is
// translated and dispatched, in the main loop, the modal loop and the pump:
// the Tab cycle, the access keys and the keys that do nothing. It replaces
// IsDialogMessage, which would also press buttons on Shift+Alt and on plain
// letters, and turn Enter and Esc into IDOK and IDCANCEL.
#pragma once

#include <windows.h>

namespace pelnor::win32 {

// True when it took the message.
bool PreprocessMessage(MSG& message);

}  // namespace pelnor::win32
