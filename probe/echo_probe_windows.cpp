// EchoProbe through the ICMP echo functions of icmp.dll, loaded at run time
// from the system folder.
// ipexport.h needs the types of windows.h before it.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <ipexport.h>
// clang-format on

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "core/text_codec_windows.h"
#include "probe/echo_probe.h"
#include "probe/sockets_windows.h"
#include "probe/system_library_windows.h"

namespace pelnor {
namespace {

using IcmpCreateFileCall = HANDLE(WINAPI*)();
using IcmpSendEchoCall = DWORD(WINAPI*)(HANDLE, IPAddr, LPVOID, WORD, PIP_OPTION_INFORMATION,
                                        LPVOID, DWORD, DWORD);
using IcmpCloseHandleCall = BOOL(WINAPI*)(HANDLE);

constexpr unsigned short ProbeSocketsVersion = 0x0101;

// One reply record without data, and behind it room for what an ICMP error
// brings back: the quoted IP header (up to 60 bytes with options) and the 8
// bytes of the request it quotes, plus the IO_STATUS_BLOCK that Windows keeps
// in the buffer. With only 8 bytes behind the record, wine drops a router's
// "unreachable" (no record, status 11010) instead of returning it.
constexpr std::size_t EchoReplyBufferSize = sizeof(ICMP_ECHO_REPLY) + 60 + 8 + 2 * sizeof(void*);

// The first IPv4 address of a name. An ASCII name (the empty text too, which
// names this machine) goes to gethostbyname as it always did. A name beyond
// ASCII goes to GetAddrInfoW as UTF-16, which looks it up in its international
// (IDN) form whatever the system's ANSI code page, also through NetBIOS and
// LLMNR on the local network.
bool ResolveName(const std::string& host, unsigned long& address) {
    if (std::all_of(host.begin(), host.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        const hostent* const found = gethostbyname(host.c_str());
        if (found == nullptr || found->h_addrtype != AF_INET || found->h_addr_list[0] == nullptr) {
            return false;
        }
        address = reinterpret_cast<const in_addr*>(found->h_addr_list[0])->s_addr;
        return true;
    }
    const std::wstring name = TextToWide(host);
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    ADDRINFOW* found = nullptr;
    if (GetAddrInfoW(name.c_str(), nullptr, &hints, &found) != 0) {
        return false;
    }
    const bool any = found != nullptr && found->ai_family == AF_INET && found->ai_addr != nullptr;
    if (any) {
        address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    }
    if (found != nullptr) {
        FreeAddrInfoW(found);
    }
    return any;
}

// All that the probe keeps between calls; one per process.
class EchoProbeState {
  public:
    virtual ~EchoProbeState() {
        if (echoLibrary != nullptr) {
            FreeLibrary(echoLibrary);
        }
        if (socketsStarted == 1) {
            detail::SocketsCleanup();
        }
    }

    std::int32_t socketsStarted = 0;
    HMODULE echoLibrary = nullptr;
};

EchoProbeState state;
// Only the start changes the state; the lock lets concurrent callers share it.
std::mutex startLock;

// Starts Windows Sockets and loads icmp.dll on the first call that can; the
// library, or nullptr when it cannot be had.
HMODULE EchoLibrary() {
    const std::lock_guard<std::mutex> hold(startLock);
    if (state.socketsStarted == 0) {
        if (detail::SocketsStartup(ProbeSocketsVersion) != 0) {
            state.echoLibrary = nullptr;
            return nullptr;
        }
        state.socketsStarted = 1;
        state.echoLibrary = detail::LoadSystemLibrary(L"icmp.dll");
    }
    return state.echoLibrary;
}

template <typename Call>
Call EntryPoint(HMODULE library, const char* name) {
    // Through void (*)(), which converts to every function type without a
    // cast-function-type warning.
    return reinterpret_cast<Call>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

}  // namespace

// Windows needs no privilege for icmp.dll: a -1 never means "not allowed".
EchoOutcome EchoProbeOutcome(std::string_view hostText, std::int32_t timeoutMs) {
    const HMODULE library = EchoLibrary();
    if (library == nullptr) {
        return {};
    }
    const auto createFile = EntryPoint<IcmpCreateFileCall>(library, "IcmpCreateFile");
    const auto sendEcho = EntryPoint<IcmpSendEchoCall>(library, "IcmpSendEcho");
    const auto closeHandle = EntryPoint<IcmpCloseHandleCall>(library, "IcmpCloseHandle");
    if (createFile == nullptr || sendEcho == nullptr || closeHandle == nullptr) {
        return {};
    }

    // The texts hold no zero byte; the calls want one at the end.
    const std::string host(hostText);
    unsigned long address = inet_addr(host.c_str());
    if (address == INADDR_NONE && !ResolveName(host, address)) {
        return {};
    }

    const HANDLE echo = createFile();
    alignas(ICMP_ECHO_REPLY) unsigned char buffer[EchoReplyBufferSize];
    auto* const reply = reinterpret_cast<ICMP_ECHO_REPLY*>(buffer);
    reply->RoundTripTime = static_cast<ULONG>(-1);
    const DWORD records =
        sendEcho(echo, static_cast<IPAddr>(address), nullptr, 0, nullptr, buffer, sizeof buffer,
                 static_cast<DWORD>(timeoutMs < 0 ? 0 : timeoutMs));
    closeHandle(echo);
    if (records == 0) {
        return {};
    }
    return {static_cast<std::int32_t>(reply->RoundTripTime), ProbeFailure::None};
}

std::int32_t EchoProbe(std::string_view hostText, std::int32_t timeoutMs) {
    return EchoProbeOutcome(hostText, timeoutMs).roundTripMs;
}

// Capabilities are Linux's; there is nothing to drop.
void DropEffectiveNetRaw() {}

}  // namespace pelnor
