#include "probe/system_library_windows.h"

namespace pelnor::detail {
namespace {

// Restricts every later run-time load of the process, the system DLLs' own
// included, to the system folder. It runs before any other static
// initializer of the program (the sockets start among them); what the loader
// resolves before that is only the import table, which names KnownDLLs and
// comctl32 through the manifest's side-by-side assembly.
//
// The DLLs below are loaded later by the system's own DLLs, by name, some
// through delayed imports, which wine resolves with the default search order
// whatever the restriction says. Loaded here from the system folder and kept,
// they are the ones that those later loads find already loaded.
constexpr const wchar_t* LoadedBySystemDlls[] = {
    L"uxtheme.dll",   // comctl32's themes
    L"msimg32.dll",   // uxtheme's drawing
    L"iphlpapi.dll",  // the name resolution of ws2_32
    L"dnsapi.dll",
};

struct SystemFolderOnly {
    SystemFolderOnly() {
        SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
        for (const wchar_t* name : LoadedBySystemDlls) {
            LoadSystemLibrary(name);
        }
    }
};

__attribute__((init_priority(101))) const SystemFolderOnly systemFolderOnly;

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace pelnor::detail
