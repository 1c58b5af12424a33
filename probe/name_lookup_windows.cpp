// The system's reverse lookup through GetNameInfoW, which asks DNS, LLMNR
// and NetBIOS in turn; its UTF-16 name becomes UTF-8 here.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "probe/name_lookup.h"
#include "probe/name_packets.h"

namespace pelnor::detail {

SocketsInUse::SocketsInUse() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SocketsInUse::~SocketsInUse() {
    if (started_) {
        WSACleanup();
    }
}

std::string SystemName(std::uint32_t address) {
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = address;
    wchar_t wide[NI_MAXHOST];
    if (GetNameInfoW(reinterpret_cast<const sockaddr*>(&host), sizeof host, wide, NI_MAXHOST,
                     nullptr, 0, NI_NAMEREQD) != 0) {
        return {};
    }
    const int size =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string name(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, name.data(), size, nullptr,
                        nullptr);
    name.pop_back();  // the terminating zero
    return names::ShowableName(name).value_or(std::string());
}

}  // namespace pelnor::detail
