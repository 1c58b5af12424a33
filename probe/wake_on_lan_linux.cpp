// The subnet of the route to the host through rtnetlink (libmnl builds and
// parses the messages, as for the neighbour table): the route's output
// interface (RTM_GETROUTE), then that interface's IPv4 addresses with their
// prefix lengths (RTM_GETADDR).
#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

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

template <std::size_t Size>
std::array<const nlattr*, Size> Attributes(const nlmsghdr* message, std::size_t headerSize) {
    std::array<const nlattr*, Size> table{};
    mnl_attr_parse(
        message, static_cast<unsigned>(headerSize),
        [](const nlattr* attribute, void* data) {
            auto& found = *static_cast<std::array<const nlattr*, Size>*>(data);
            if (const std::uint16_t type = mnl_attr_get_type(attribute); type < Size) {
                found[type] = attribute;
            }
            return int{MNL_CB_OK};
        },
        &table);
    return table;
}

bool TakeAddress(const nlattr* attribute, std::uint32_t& address) {
    if (attribute == nullptr || mnl_attr_get_payload_len(attribute) != sizeof address) {
        return false;
    }
    std::memcpy(&address, mnl_attr_get_payload(attribute), sizeof address);
    return true;
}

int OnRoute(const nlmsghdr* message, void* data) {
    auto& route = *static_cast<RouteFound*>(data);
    const auto attributes = Attributes<RTA_MAX + 1>(message, sizeof(rtmsg));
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
    if (TakeAddress(Attributes<IFA_MAX + 1>(message, sizeof(ifaddrmsg))[IFA_LOCAL],
                    entry.address)) {
        entry.prefixLength = header->ifa_prefixlen;
        dump.found.push_back(entry);
    }
    return MNL_CB_OK;
}

class Netlink {
  public:
    Netlink() : socket_(mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC)) {
        if (socket_ != nullptr && mnl_socket_bind(socket_, 0, MNL_SOCKET_AUTOPID) == 0) {
            portId_ = mnl_socket_get_portid(socket_);
            open_ = true;
        }
    }
    ~Netlink() {
        if (socket_ != nullptr) {
            mnl_socket_close(socket_);
        }
    }
    Netlink(const Netlink&) = delete;
    Netlink& operator=(const Netlink&) = delete;

    bool Open() const { return open_; }

    nlmsghdr* Request(std::uint16_t type, std::uint16_t flags) {
        nlmsghdr* message = mnl_nlmsg_put_header(buffer_);
        message->nlmsg_type = type;
        message->nlmsg_flags = NLM_F_REQUEST | flags;
        message->nlmsg_seq = ++sequence_;
        return message;
    }

    // Each answer to onMessage until the last; false with errno on an error,
    // the kernel's own (ENETUNREACH for no route) included.
    bool Exchange(nlmsghdr* message, mnl_cb_t onMessage, void* data) {
        const unsigned sent = message->nlmsg_seq;
        const bool dump = (message->nlmsg_flags & NLM_F_DUMP) != 0;
        if (mnl_socket_sendto(socket_, message, message->nlmsg_len) < 0) {
            return false;
        }
        for (;;) {
            const ssize_t got = mnl_socket_recvfrom(socket_, buffer_, sizeof buffer_);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            const int result =
                mnl_cb_run(buffer_, static_cast<std::size_t>(got), sent, portId_, onMessage, data);
            if (result < 0) {
                return false;
            }
            if (!dump || result == MNL_CB_STOP) {
                return true;
            }
        }
    }

  private:
    mnl_socket* socket_;
    unsigned portId_ = 0;
    unsigned sequence_ = static_cast<unsigned>(std::time(nullptr));
    bool open_ = false;
    alignas(nlmsghdr) char buffer_[8192];
};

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
        Netlink netlink;
        if (!netlink.Open()) {
            return Failed(errno);
        }
        nlmsghdr* message = netlink.Request(RTM_GETROUTE, 0);
        auto* header = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(rtmsg)));
        header->rtm_family = AF_INET;
        header->rtm_dst_len = 32;
        mnl_attr_put(message, RTA_DST, sizeof host, &host);
        RouteFound route;
        if (!netlink.Exchange(message, OnRoute, &route)) {
            return Failed(errno);
        }
        AddressDump addresses{route.linkIndex, {}};
        message = netlink.Request(RTM_GETADDR, NLM_F_DUMP);
        auto* request =
            static_cast<ifaddrmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ifaddrmsg)));
        request->ifa_family = AF_INET;
        if (!netlink.Exchange(message, OnAddress, &addresses)) {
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
