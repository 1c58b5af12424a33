// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ipexport.h>
// clang-format on

#include "bench/win32/echo_floor.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace pelnor {
namespace {

using CreateCall = HANDLE(WINAPI*)();
using SendCall = DWORD(WINAPI*)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION, LPVOID, DWORD,
                                DWORD);
using CloseCall = BOOL(WINAPI*)(HANDLE);

template <typename Call>
Call EntryPoint(HMODULE library, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

double EchoFloorMs(const std::string& network, int delayMs, int last) {
    const HMODULE library = LoadLibraryExW(L"icmp.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (library == nullptr) {
        return -1;
    }
    const auto create = EntryPoint<CreateCall>(library, "IcmpCreateFile");
    const auto send = EntryPoint<SendCall>(library, "IcmpSendEcho");
    const auto close = EntryPoint<CloseCall>(library, "IcmpCloseHandle");
    if (create == nullptr || send == nullptr || close == nullptr) {
        FreeLibrary(library);
        return -1;
    }
    // The addresses are made before the clock starts.
    std::vector<IPAddr> addresses;
    for (int part = 1; part <= last && part <= 255; ++part) {
        addresses.push_back(inet_addr((network + "." + std::to_string(part)).c_str()));
    }
    // The same room for a reply as the program's probe gives.
    alignas(
        ICMP_ECHO_REPLY) unsigned char reply[sizeof(ICMP_ECHO_REPLY) + 60 + 8 + 2 * sizeof(void*)];
    const HANDLE echo = create();
    const auto start = std::chrono::steady_clock::now();
    for (const IPAddr address : addresses) {
        send(echo, address, nullptr, 0, nullptr, reply, sizeof reply, static_cast<DWORD>(delayMs));
    }
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(echo);
    FreeLibrary(library);
    return ms;
}

}  // namespace pelnor
