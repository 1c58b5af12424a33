// The subnet of the route to the host through iphlpapi: GetBestInterface,
// then that interface's unicast addresses with their on-link prefix lengths
// from GetAdaptersAddresses. iphlpapi is no KnownDLL: it is loaded from the
// system folder by name, never from the program's own.
#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.
#include <iphlpapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text_codec_windows.h"
#include "probe/sockets_windows.h"
#include "probe/system_library_windows.h"
#include "probe/wake_on_lan.h"

namespace pelnor::wake {
namespace {

using GetBestInterfaceCall = DWORD(WINAPI*)(IPAddr, PDWORD);
using GetAdaptersAddressesCall = ULONG(WINAPI*)(ULONG, ULONG, PVOID, PIP_ADAPTER_ADDRESSES, PULONG);

template <typename Call>
Call Find(HMODULE library, const char* name) {
    return reinterpret_cast<Call>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The system's text for an error, without its line end, in UTF-8.
std::string Reason(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason =
        length > 0 ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    LocalFree(text);
    while (!reason.empty() &&
           (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' ')) {
        reason.pop_back();
    }
    return WideToUtf8(reason);
}

SendOutcome Failed(DWORD error, std::uint32_t broadcast = 0) {
    return {false, broadcast, Reason(error)};
}

struct Subnet {
    std::uint32_t address = 0;  // network byte order
    int prefixLength = 32;
};

bool InSubnet(std::uint32_t host, const Subnet& subnet) {
    const std::uint32_t mask =
        subnet.prefixLength <= 0 ? 0 : 0xFFFFFFFFu << (32 - std::min(subnet.prefixLength, 32));
    return ((ntohl(host) ^ ntohl(subnet.address)) & mask) == 0;
}

class SystemWake final : public WakePort {
  public:
    SendOutcome Send(std::uint32_t host, const MacAddress& mac) override {
        if (library_ == nullptr) {
            library_ = detail::LoadSystemLibrary(L"iphlpapi.dll");
        }
        if (library_ == nullptr) {
            return Failed(GetLastError());
        }
        const auto bestInterface = Find<GetBestInterfaceCall>(library_, "GetBestInterface");
        const auto adapters = Find<GetAdaptersAddressesCall>(library_, "GetAdaptersAddresses");
        if (bestInterface == nullptr || adapters == nullptr) {
            return Failed(ERROR_PROC_NOT_FOUND);
        }
        DWORD index = 0;
        if (const DWORD error = bestInterface(host, &index); error != NO_ERROR) {
            return Failed(error);
        }
        Subnet chosen;
        bool found = false;
        std::vector<unsigned char> buffer(16 * 1024);
        ULONG size = static_cast<ULONG>(buffer.size());
        constexpr ULONG Flags =
            GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
        ULONG result = ERROR_BUFFER_OVERFLOW;
        for (int attempt = 0; attempt < 3 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
            buffer.resize(size);
            result = adapters(AF_INET, Flags, nullptr,
                              reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data()), &size);
        }
        if (result != NO_ERROR) {
            return Failed(result);
        }
        for (auto* adapter = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(buffer.data());
             adapter != nullptr && !found; adapter = adapter->Next) {
            if (adapter->IfIndex != index) {
                continue;
            }
            // The address whose subnet holds the host, else the first.
            for (auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
                 unicast = unicast->Next) {
                const SOCKADDR* socketAddress = unicast->Address.lpSockaddr;
                if (socketAddress == nullptr || socketAddress->sa_family != AF_INET) {
                    continue;
                }
                const Subnet subnet{
                    reinterpret_cast<const sockaddr_in*>(socketAddress)->sin_addr.s_addr,
                    unicast->OnLinkPrefixLength};
                if (!found || InSubnet(host, subnet)) {
                    chosen = subnet;
                    found = true;
                }
                if (InSubnet(host, subnet)) {
                    break;
                }
            }
        }
        if (!found) {
            return Failed(ERROR_NOT_FOUND);
        }
        return SendTo(htonl(DirectedBroadcast(ntohl(chosen.address), chosen.prefixLength)), mac);
    }

  private:
    static SendOutcome SendTo(std::uint32_t broadcast, const MacAddress& mac) {
        if (const int error = detail::SocketsStartup(MAKEWORD(2, 2)); error != 0) {
            return Failed(static_cast<DWORD>(error), broadcast);
        }
        SendOutcome outcome{true, broadcast, {}};
        const SOCKET socket = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (socket == INVALID_SOCKET) {
            outcome = Failed(static_cast<DWORD>(WSAGetLastError()), broadcast);
        } else {
            const BOOL on = TRUE;
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(Port);
            target.sin_addr.s_addr = broadcast;
            const Packet packet = MagicPacket(mac);
            if (setsockopt(socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                           sizeof on) != 0 ||
                sendto(socket, reinterpret_cast<const char*>(packet.data()),
                       static_cast<int>(packet.size()), 0, reinterpret_cast<sockaddr*>(&target),
                       sizeof target) != static_cast<int>(packet.size())) {
                outcome = Failed(static_cast<DWORD>(WSAGetLastError()), broadcast);
            }
            closesocket(socket);
        }
        detail::SocketsCleanup();
        return outcome;
    }

    // Kept once loaded, as the neighbour table's is for a sweep.
    HMODULE library_ = nullptr;
};

}  // namespace

WakePort& SystemWakePort() {
    static SystemWake port;
    return port;
}

}  // namespace pelnor::wake
