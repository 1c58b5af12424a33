// A fixture of the package tests: a DLL planted beside pelnor.exe under the
// name of a DLL that the program loads. Loaded, it leaves a marker file
// beside itself (its own path with ".loaded" added); as icmp.dll it would
// also answer every echo in 4242 ms, which the status line would show. As
// version.dll it has the three functions that wine's user32 imports from
// there (Windows' does not), each failing, so that under wine a program
// among the stand-ins starts and the marker tells that it was loaded.
#include <windows.h>

namespace {

constexpr DWORD StandInTimeMs = 4242;

void LeaveMarker(HINSTANCE self) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH - 8) {
        return;
    }
    lstrcpyW(path + length, L".loaded");
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        LeaveMarker(self);
    }
    return TRUE;
}

__declspec(dllexport) HANDLE WINAPI IcmpCreateFile() {
    return reinterpret_cast<HANDLE>(1);
}

// The reply record's RoundTripTime follows its address and status.
__declspec(dllexport) DWORD WINAPI
    IcmpSendEcho(HANDLE, ULONG, LPVOID, WORD, LPVOID, LPVOID reply, DWORD, DWORD) {
    static_cast<ULONG*>(reply)[2] = StandInTimeMs;
    return 1;
}

__declspec(dllexport) BOOL WINAPI IcmpCloseHandle(HANDLE) {
    return TRUE;
}

__declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
}

__declspec(dllexport) BOOL WINAPI GetFileVersionInfoW(LPCWSTR, DWORD, DWORD, LPVOID) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
}

__declspec(dllexport) BOOL WINAPI VerQueryValueW(LPCVOID, LPCWSTR, LPVOID*, PUINT) {
    return FALSE;
}
}
