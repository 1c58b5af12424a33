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
#include <vector>

#include "probe/neighbours.h"
#include "probe/netlink_linux.h"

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
    const auto attributes = netlink::Attributes<RTA_MAX + 1>(message, sizeof(rtmsg));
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
    const nlattr* local = netlink::Attributes<IFA_MAX + 1>(message, sizeof(ifaddrmsg))[IFA_LOCAL];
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
        const nlattr* address =
            netlink::Attributes<IFLA_MAX + 1>(message, sizeof(ifinfomsg))[IFLA_ADDRESS];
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
    const auto attributes = netlink::Attributes<NDA_MAX + 1>(message, sizeof(ndmsg));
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
    netlink::Socket netlink;
    long tickMs = 1000 / std::max(1L, sysconf(_SC_CLK_TCK));
    Route route;
    int neighbourLink = 0;  // 0: no entries to read
    std::vector<OwnAddress> own;

    void FindRoute(std::uint32_t address) {
        netlink.Exchange(netlink.RouteRequest(address), OnRoute, &route);
    }

    void FindOwnAddresses() {
        if (!netlink.Exchange(netlink.AddressDumpRequest(), OnAddress, &own)) {
            own.clear();
        }
        for (OwnAddress& entry : own) {
            nlmsghdr* message = netlink.Request(RTM_GETLINK, 0);
            auto* link =
                static_cast<ifinfomsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ifinfomsg)));
            link->ifi_family = AF_UNSPEC;
            link->ifi_index = entry.linkIndex;
            netlink.Exchange(message, OnLink, &entry);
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
    if (!s.netlink.Open()) {
        return;
    }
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

NeighbourReader::~NeighbourReader() = default;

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
    nlmsghdr* message = s.netlink.Request(RTM_GETNEIGH, 0);
    auto* header = static_cast<ndmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(ndmsg)));
    header->ndm_family = AF_INET;
    header->ndm_ifindex = s.neighbourLink;
    mnl_attr_put(message, NDA_DST, sizeof address, &address);
    NeighbourReply reply{&entry, s.tickMs};
    // No entry answers ENOENT: the address was never resolved.
    if (!s.netlink.Exchange(message, OnNeighbour, &reply)) {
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
