#include "probe/system_library_windows.h"

#include <delayimp.h>

#include <cstddef>

namespace pelnor::detail {
namespace {

// Restricts every later run-time load of the process, the system DLLs' own
// included, to the system folder. It runs before any other static
// initializer of the program (the sockets start among them), but the loader
// has already resolved the import table by then, and what the imported DLLs
// import in turn, with the default search order, which looks in the
// program's folder first. So the import table names KnownDLLs only, which
// Windows takes from the system folder whatever the order, and everything
// else is delay-imported (cmake/windows_image.cmake), loaded on its first
// call, after this; and the load configuration below tells Windows 10 1607
// and later to resolve the image's imports from the system folder alone.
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

// A delay-imported DLL comes from the system folder even if a first call ran
// before the restriction above; the side-by-side assembly still redirects
// comctl32. A DLL that is not there fails the call as any missing DLL does.
FARPROC WINAPI LoadDelayedFromSystemFolder(unsigned notice, PDelayLoadInfo info) {
    if (notice != dliNotePreLoadLibrary) {
        return nullptr;
    }
    wchar_t name[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, info->szDll, -1, name, MAX_PATH) == 0) {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(LoadSystemLibrary(name));
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* name) {
    return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace pelnor::detail

// The image's load configuration, which the build points the image's
// directory at (packaging/windows/image_load_config.cpp): DependentLoadFlags,
// which mingw-w64 10 calls Reserved1, makes Windows 10 1607 and later resolve
// the image's imports from the system folder only, should one ever name a
// DLL that is not a KnownDLL. Older Windows and wine ignore it.
static_assert(sizeof(IMAGE_LOAD_CONFIG_DIRECTORY64) == 112 &&
                  offsetof(IMAGE_LOAD_CONFIG_DIRECTORY64, Reserved1) == 78,
              "the load configuration's layout that image_load_config checks");
constexpr IMAGE_LOAD_CONFIG_DIRECTORY64 LoadConfiguration() {
    IMAGE_LOAD_CONFIG_DIRECTORY64 configuration{};
    configuration.Size = sizeof configuration;
    configuration.Reserved1 = LOAD_LIBRARY_SEARCH_SYSTEM32;
    return configuration;
}
extern "C" __attribute__((used)) const IMAGE_LOAD_CONFIG_DIRECTORY64 _load_config_used =
    LoadConfiguration();

// The delay-load helper (mingw-w64's, declared extern "C" by delayimp.h)
// asks this before each delayed load.
PfnDliHook __pfnDliNotifyHook2 = pelnor::detail::LoadDelayedFromSystemFolder;
