// Wake-on-LAN: the magic packet for a MAC and where it goes, the directed
// broadcast of the subnet on the interface of the route to the host, by UDP
// with SO_BROADCAST, which needs no privilege. Sent only when the user asks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "probe/mac_address.h"

namespace pelnor::wake {

inline constexpr std::size_t PacketSize = 6 + 16 * 6;
// The discard port, where no service answers the packet.
inline constexpr std::uint16_t Port = 9;

using Packet = std::array<std::uint8_t, PacketSize>;

// Six bytes of 0xFF, then the MAC sixteen times.
constexpr Packet MagicPacket(const MacAddress& mac) {
    Packet packet{};
    for (std::size_t i = 0; i < 6; ++i) {
        packet[i] = 0xFF;
    }
    for (std::size_t i = 6; i < PacketSize; ++i) {
        packet[i] = mac[(i - 6) % mac.size()];
    }
    return packet;
}

// The interface's address with the host bits of its prefix set, in host byte
// order. A /31 or /32 has no broadcast address of its own (both of a /31's
// addresses are hosts): the limited broadcast, 255.255.255.255, stands in.
constexpr std::uint32_t DirectedBroadcast(std::uint32_t interfaceAddress, int prefixLength) {
    if (prefixLength >= 31 || prefixLength < 0) {
        return 0xFFFFFFFFu;
    }
    const std::uint32_t hostBits = prefixLength == 0 ? 0xFFFFFFFFu : 0xFFFFFFFFu >> prefixLength;
    return interfaceAddress | hostBits;
}

struct SendOutcome {
    bool sent = false;
    // Where it went, network byte order; 0 when no subnet was found.
    std::uint32_t broadcast = 0;
    // The system's reason when it was not sent, UTF-8.
    std::string reason;
};

// One magic packet to the broadcast of the host's subnet; tests replace it.
class WakePort {
  public:
    virtual ~WakePort() = default;
    // host: network byte order.
    virtual SendOutcome Send(std::uint32_t host, const MacAddress& mac) = 0;
};

// Linux: the route and the addresses by rtnetlink; Windows: iphlpapi's
// GetBestInterface and GetAdaptersAddresses, loaded from the system folder.
WakePort& SystemWakePort();

}  // namespace pelnor::wake
