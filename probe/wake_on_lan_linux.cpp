// The subnet of the route to the host through rtnetlink (libmnl builds and
// parses the messages, as for the neighbour table): the route's output
// interface (RTM_GETROUTE), then that interface's IPv4 addresses with their
// prefix lengths (RTM_GETADDR).
#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "probe/netlink_linux.h"
#include "probe/wake_on_lan.h"

namespace pelnor::wake {
namespace {

struct RouteFound {
    int linkIndex = 0;
    std::uint32_t source = 0;  // network byte order; 0: none given
};

struct InterfaceAddress {
    std::uint32_t address = 0;  // network byte order
    int prefixLength = 32;
};

struct AddressDump {
    int linkIndex = 0;
    std::vector<InterfaceAddress> found;
};

bool TakeAddress(const nlattr* attribute, std::uint32_t& address) {
    if (attribute == nullptr || mnl_attr_get_payload_len(attribute) != sizeof address) {
        return false;
    }
    std::memcpy(&address, mnl_attr_get_payload(attribute), sizeof address);
    return true;
}

int OnRoute(const nlmsghdr* message, void* data) {
    auto& route = *static_cast<RouteFound*>(data);
    const auto attributes = netlink::Attributes<RTA_MAX + 1>(message, sizeof(rtmsg));
    if (const nlattr* link = attributes[RTA_OIF];
        link != nullptr && mnl_attr_validate(link, MNL_TYPE_U32) == 0) {
        route.linkIndex = static_cast<int>(mnl_attr_get_u32(link));
    }
    TakeAddress(attributes[RTA_PREFSRC], route.source);
    return MNL_CB_OK;
}

int OnAddress(const nlmsghdr* message, void* data) {
    auto& dump = *static_cast<AddressDump*>(data);
    const auto* header = static_cast<const ifaddrmsg*>(mnl_nlmsg_get_payload(message));
    if (header->ifa_family != AF_INET || static_cast<int>(header->ifa_index) != dump.linkIndex) {
        return MNL_CB_OK;
    }
    InterfaceAddress entry;
    if (TakeAddress(netlink::Attributes<IFA_MAX + 1>(message, sizeof(ifaddrmsg))[IFA_LOCAL],
                    entry.address)) {
        entry.prefixLength = header->ifa_prefixlen;
        dump.found.push_back(entry);
    }
    return MNL_CB_OK;
}

bool InSubnet(std::uint32_t host, const InterfaceAddress& entry) {
    const std::uint32_t mask =
        entry.prefixLength <= 0 ? 0 : 0xFFFFFFFFu << (32 - std::min(entry.prefixLength, 32));
    return ((ntohl(host) ^ ntohl(entry.address)) & mask) == 0;
}

SendOutcome Failed(int error, std::uint32_t broadcast = 0) {
    return {false, broadcast, std::strerror(error)};
}

class SystemWake final : public WakePort {
  public:
    SendOutcome Send(std::uint32_t host, const MacAddress& mac) override {
        netlink::Socket netlink;
        if (!netlink.Open()) {
            return Failed(errno);
        }
        RouteFound route;
        if (!netlink.Exchange(netlink.RouteRequest(host), OnRoute, &route)) {
            return Failed(errno);
        }
        AddressDump addresses{route.linkIndex, {}};
        if (!netlink.Exchange(netlink.AddressDumpRequest(), OnAddress, &addresses)) {
            return Failed(errno);
        }
        // The address whose subnet holds the host, else the route's source.
        const InterfaceAddress* chosen = nullptr;
        for (const InterfaceAddress& entry : addresses.found) {
            if (InSubnet(host, entry)) {
                chosen = &entry;
                break;
            }
            if (chosen == nullptr || entry.address == route.source) {
                chosen = &entry;
            }
        }
        if (chosen == nullptr) {
            return Failed(EADDRNOTAVAIL);
        }
        const std::uint32_t broadcast =
            htonl(DirectedBroadcast(ntohl(chosen->address), chosen->prefixLength));
        return SendTo(broadcast, mac);
    }

  private:
    static SendOutcome SendTo(std::uint32_t broadcast, const MacAddress& mac) {
        const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (socket < 0) {
            return Failed(errno, broadcast);
        }
        const int on = 1;
        sockaddr_in target{};
        target.sin_family = AF_INET;
        target.sin_port = htons(Port);
        target.sin_addr.s_addr = broadcast;
        const Packet packet = MagicPacket(mac);
        SendOutcome outcome{true, broadcast, {}};
        if (setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0 ||
            sendto(socket, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&target),
                   sizeof target) != static_cast<ssize_t>(packet.size())) {
            outcome = Failed(errno, broadcast);
        }
        close(socket);
        return outcome;
    }
};

}  // namespace

WakePort& SystemWakePort() {
    static SystemWake port;
    return port;
}

}  // namespace pelnor::wake
