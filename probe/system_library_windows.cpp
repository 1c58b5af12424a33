#include "probe/system_library_windows.h"

namespace pelnor::detail {
namespace {

// Restricts every later run-time load of the process, the system DLLs' own
// included, to the system folder. It runs before any other static
// initializer of the program (the sockets start among them); what the loader
// resolves before that is only the import table, which names KnownDLLs and
// comctl32 through the manifest's side-by-side assembly.
struct SystemFolderOnly {
    SystemFolderOnly() { SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32); }
};

__attribute__((init_priority(101))) const SystemFolderOnly systemFolderOnly;

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace pelnor::detail
