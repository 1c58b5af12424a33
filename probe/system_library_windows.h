// DLLs from the system folder only. A folder such as Downloads, where the
// portable program is unpacked, may hold a DLL of the same name as one that
// the program loads; the default search order would run it.
#pragma once

#include <windows.h>

namespace pelnor::detail {

// Loads the DLL NAME from the system folder, or gives nullptr.
HMODULE LoadSystemLibrary(const wchar_t* name);

}  // namespace pelnor::detail
