// A label's accessible name is its caption as it is. The system's proxy for
// a static control drops the caption's first '&' as if it marked an access
// key, even where the label draws it (SS_NOPREFIX), so a file or a host named
// "R&D" would be read as "RD".
#pragma once

#include <windows.h>

namespace pelnor::win32 {

// Answers the label's accessibility requests with the system's proxy,
// named by the caption.
void NameByCaption(HWND label);

}  // namespace pelnor::win32
