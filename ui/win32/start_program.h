// The program's main routine on Win32.
#pragma once

#include <cstdint>

namespace pelnor::win32 {

// Creates the scan globals, opens the main window and runs the main loop
// until the window has been closed; returns 0.
std::int32_t StartProgram();

}  // namespace pelnor::win32
