// The neighbour table through rtnetlink, with libmnl building and parsing the
// messages. Per sweep: the route to the first address (RTM_GETROUTE) and
// this machine's addresses (RTM_GETADDR) with their links' MACs
// (RTM_GETLINK); per read: one RTM_GETNEIGH for the address on the route's
// interface.
#include <libmnl/libmnl.h>
#include <linux/if_arp.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "probe/neighbours.h"

namespace pelnor {
namespace {

struct OwnAddress {
    std::uint32_t address = 0;
    int linkIndex = 0;
    bool hasMac = false;
    MacAddress mac{};
};

struct Route {
    bool found = false;
    unsigned char type = RTN_UNSPEC;
    int linkIndex = 0;
    bool viaGateway = false;
};

// The kernel's own name for the states that know the host's MAC.
constexpr std::uint16_t NudValid =
    NUD_PERMANENT | NUD_NOARP | NUD_REACHABLE | NUD_PROBE | NUD_STALE | NUD_DELAY;

// A message's attributes by type (those above the table's size left out).
template <std::size_t Size>
std::array<const nlattr*, Size> Attributes(const nlmsghdr* message, std::size_t headerSize) {
    std::array<const nlattr*, Size> table{};
    mnl_attr_parse(
        message, static_cast<unsigned>(headerSize),
        [](const nlattr* attribute, void* data) {
            auto& found = *static_cast<std::array<const nlattr*, Size>*>(data);
            const std::uint16_t type = mnl_attr_get_type(attribute);
            if (type < Size) {
                found[type] = attribute;
            }
            return int{MNL_CB_OK};
        },
        &table);
    return table;
}

bool TakeMac(const nlattr* attribute, MacAddress& mac) {
    if (mnl_attr_get_payload_len(attribute) != mac.size()) {
        return false;
    }
    std::memcpy(mac.data(), mnl_attr_get_payload(attribute), mac.size());
    return true;
}

int OnRoute(const nlmsghdr* message, void* data) {
    auto& route = *static_cast<Route*>(data);
    const auto* header = static_cast<const rtmsg*>(mnl_nlmsg_get_payload(message));
    route.found = true;
    route.type = header->rtm_type;
    const auto attributes = Attributes<RTA_MAX + 1>(message, sizeof(rtmsg));
    if (const nlattr* link = attributes[RTA_OIF];
        link != nullptr && mnl_attr_validate(link, MNL_TYPE_U32) == 0) {
        route.linkIndex = static_cast<int>(mnl_attr_get_u32(link));
    }
    route.viaGateway = attributes[RTA_GATEWAY] != nullptr;
    return MNL_CB_OK;
}

int OnAddress(const nlmsghdr* message, void* data) {
    auto& own = *static_cast<std::vector<OwnAddress>*>(data);
    const auto* header = static_cast<const ifaddrmsg*>(mnl_nlmsg_get_payload(message));
    if (header->ifa_family != AF_INET) {
        return MNL_CB_OK;
    }
    const nlattr* local = Attributes<IFA_MAX + 1>(message, sizeof(ifaddrmsg))[IFA_LOCAL];
    if (local != nullptr && mnl_attr_get_payload_len(local) == sizeof(std::uint32_t)) {
        OwnAddress entry;
        std::memcpy(&entry.address, mnl_attr_get_payload(local), sizeof entry.address);
        entry.linkIndex = static_cast<int>(header->ifa_index);
        own.push_back(entry);
    }
    return MNL_CB_OK;
}

// Ethernet-like links only: loopback's address of zeros is no MAC.
int OnLink(const nlmsghdr* message, void* data) {
    auto& own = *static_cast<OwnAddress*>(data);
    const auto* header = static_cast<const ifinfomsg*>(mnl_nlmsg_get_payload(message));
    if (header->ifi_type == ARPHRD_ETHER) {
        const nlattr* address = Attributes<IFLA_MAX + 1>(message, sizeof(ifinfomsg))[IFLA_ADDRESS];
        own.hasMac = address != nullptr && TakeMac(address, own.mac);
    }
    return MNL_CB_OK;
}

NeighbourState StateOf(std::uint16_t nud) {
    if ((nud & (NUD_PERMANENT | NUD_NOARP)) != 0) {
        return NeighbourState::Static;
    }
    if ((nud & NUD_REACHABLE) != 0) {
        return NeighbourState::Reachable;
    }
    if ((nud & (NUD_STALE | NUD_DELAY | NUD_PROBE)) != 0) {
        return NeighbourState::Stale;
    }
    if ((nud & NUD_INCOMPLETE) != 0) {
        return NeighbourState::Incomplete;
    }
    if ((nud & NUD_FAILED) != 0) {
        return NeighbourState::Failed;
    }
    return NeighbourState::None;
}

struct NeighbourReply {
    NeighbourEntry* entry;
    long tickMs;
};

int OnNeighbour(const nlmsghdr* message, void* data) {
    const auto& reply = *static_cast<NeighbourReply*>(data);
    NeighbourEntry& entry = *reply.entry;
    const auto* header = static_cast<const ndmsg*>(mnl_nlmsg_get_payload(message));
    entry.state = StateOf(header->ndm_state);
    const auto attributes = Attributes<NDA_MAX + 1>(message, sizeof(ndmsg));
    if (const nlattr* mac = attributes[NDA_LLADDR]; mac != nullptr) {
        entry.hasMac = (header->ndm_state & NudValid) != 0 && TakeMac(mac, entry.mac);
    }
    // Ages in clock ticks (USER_HZ), whatever the kernel's HZ.
    const nlattr* cache = attributes[NDA_CACHEINFO];
    if (entry.state == NeighbourState::Reachable && cache != nullptr &&
        mnl_attr_get_payload_len(cache) >= sizeof(nda_cacheinfo)) {
        nda_cacheinfo info;
        std::memcpy(&info, mnl_attr_get_payload(cache), sizeof info);
        entry.confirmedAgeMs = static_cast<std::int64_t>(info.ndm_confirmed) * reply.tickMs;
    }
    return MNL_CB_OK;
}

}  // namespace

struct NeighbourReader::System {
    mnl_socket* socket = nullptr;
    unsigned portId = 0;
    unsigned sequence = static_cast<unsigned>(std::time(nullptr));
    long tickMs = 1000 / std::max(1L, sysconf(_SC_CLK_TCK));
    Route route;
    int neighbourLink = 0;  // 0: no entries to read
    std::vector<OwnAddress> own;
    // Requests and answers: one page of the kernel's messages.
    alignas(nlmsghdr) char buffer[8192];

    nlmsghdr* Request(std::uint16_t type, std::uint16_t flags) {
        nlmsghdr* message = mnl_nlmsg_put_header(buffer);
        message->nlmsg_type = type;
        message->nlmsg_flags = NLM_F_REQUEST | flags;
        message->nlmsg_seq = ++sequence;
        return message;
    }

    // Sends the request and feeds each answer to onMessage until the
    // kernel's last one: true when it ended without an error.
    bool Exchange(nlmsghdr* message, mnl_cb_t onMessage, void* data) {
        const unsigned sent = message->nlmsg_seq;
        const bool dump = (message->nlmsg_flags & NLM_F_DUMP) != 0;
        if (mnl_socket_sendto(socket, message, message->nlmsg_len) < 0) {
            return false;
        }
        for (;;) {
            const ssize_t got = mnl_socket_recvfrom(socket, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            const int result =
                mnl_cb_run(buffer, static_cast<std::size_t>(got), sent, portId, onMessage, data);
            if (result < 0) {
                return false;
            }
            if (!dump || result == MNL_CB_STOP) {
                return true;
            }
        }
    }

    void FindRoute(std::uint32_t address) {
        nlmsghdr* message = Request(RTM_GETROUTE, 0);
        auto* header = static_cast<rtmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(rtmsg)));
        header->rtm_family = AF_INET;
        header->rtm_dst_len = 32;
        mnl_attr_put(message, RTA_DST, sizeof address, &address);
        Exchange(message, OnRoute, &route);
    }

    void FindOwnAddresses() {
        nlmsghdr* message = Request(RTM_GETADDR, NLM_F_DUMP);
        auto* header =
            static_cast<ifaddrmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ifaddrmsg)));
        header->ifa_family = AF_INET;
        if (!Exchange(message, OnAddress, &own)) {
            own.clear();
        }
        for (OwnAddress& entry : own) {
            message = Request(RTM_GETLINK, 0);
            auto* link =
                static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ifinfomsg)));
            link->ifi_family = AF_UNSPEC;
            link->ifi_index = entry.linkIndex;
            Exchange(message, OnLink, &entry);
        }
    }

    const OwnAddress* Own(std::uint32_t address) const {
        for (const OwnAddress& entry : own) {
            if (entry.address == address) {
                return &entry;
            }
        }
        return nullptr;
    }
};

NeighbourReader::NeighbourReader(std::uint32_t firstAddress) : system_(new System) {
    System& s = *system_;
    s.socket = mnl_socket_open2(NETLINK_ROUTE, SOCK_CLOEXEC);
    if (s.socket == nullptr || mnl_socket_bind(s.socket, 0, MNL_SOCKET_AUTOPID) < 0) {
        return;
    }
    s.portId = mnl_socket_get_portid(s.socket);
    s.FindOwnAddresses();
    s.FindRoute(firstAddress);
    if (!s.route.found || s.route.viaGateway) {
        return;
    }
    if (s.route.type == RTN_LOCAL) {
        // The range starts at this machine's own address: its neighbours are
        // on the link that holds it, not on loopback.
        const OwnAddress* own = s.Own(firstAddress);
        s.neighbourLink = own != nullptr ? own->linkIndex : 0;
    } else if (s.route.type == RTN_UNICAST || s.route.type == RTN_BROADCAST) {
        s.neighbourLink = s.route.linkIndex;
    }
}

NeighbourReader::~NeighbourReader() {
    if (system_->socket != nullptr) {
        mnl_socket_close(system_->socket);
    }
}

NeighbourEntry NeighbourReader::Read(std::uint32_t address) {
    System& s = *system_;
    NeighbourEntry entry;
    if (const OwnAddress* own = s.Own(address)) {
        entry.state = NeighbourState::Own;
        entry.hasMac = own->hasMac;
        entry.mac = own->mac;
        return entry;
    }
    if (s.neighbourLink == 0) {
        return entry;
    }
    nlmsghdr* message = s.Request(RTM_GETNEIGH, 0);
    auto* header = static_cast<ndmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ndmsg)));
    header->ndm_family = AF_INET;
    header->ndm_ifindex = s.neighbourLink;
    mnl_attr_put(message, NDA_DST, sizeof address, &address);
    NeighbourReply reply{&entry, s.tickMs};
    // No entry answers ENOENT: the address was never resolved.
    if (!s.Exchange(message, OnNeighbour, &reply)) {
        return {};
    }
    return entry;
}

void NeighbourReader::ReadAll(std::span<const std::uint32_t> addresses,
                              std::span<NeighbourEntry> entries) {
    // One request each is as cheap as the kernel's answer to it.
    for (std::size_t i = 0; i < addresses.size() && i < entries.size(); ++i) {
        entries[i] = Read(addresses[i]);
    }
}

}  // namespace pelnor
