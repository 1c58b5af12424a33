// The program's main routine on Win32.
#pragma once

#include <cstdint>

namespace pelnor::win32 {

// Registers the common controls' window classes that the program's windows
// use; before the first window, in the program and in tests.
void RegisterControlClasses();

// Creates the scan globals, opens the main window and runs the main loop
// until the window has been closed; returns 0.
std::int32_t StartProgram();

}  // namespace pelnor::win32
