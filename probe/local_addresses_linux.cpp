#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <tuple>

#include "probe/ipv4_lookup_posix.h"
#include "probe/local_addresses.h"

namespace pelnor {
namespace {

constexpr std::size_t MaxCount = static_cast<std::size_t>(MaxLocalAddresses);

std::vector<std::string> ResolverAddresses() {
    std::vector<std::string> addresses;
    char name[HostNameBufferSize];
    if (gethostname(name, sizeof name) != 0) {
        return addresses;
    }
    name[sizeof name - 1] = '\0';

    detail::Ipv4Lookup lookup;
    char** const found = lookup.Addresses(name);
    if (found == nullptr) {
        return addresses;
    }
    for (char** item = found; *item != nullptr && addresses.size() < MaxCount; ++item) {
        in_addr address{};
        std::memcpy(&address, *item, sizeof address);
        addresses.emplace_back(inet_ntoa(address));
    }
    return addresses;
}

bool IsLoopback(const std::string& dotted) {
    in_addr address{};
    return inet_aton(dotted.c_str(), &address) != 0 && (ntohl(address.s_addr) >> 24) == 127;
}

// The interface of the IPv4 default route with the lowest metric, or the
// empty name. The table is the calling thread's network namespace's, like
// the interface list.
std::string DefaultRouteInterface() {
    std::ifstream table("/proc/thread-self/net/route");
    std::string line;
    std::getline(table, line);  // column titles
    std::string best;
    unsigned long bestMetric = 0;
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string name;
        std::string destination;
        std::string gateway;
        unsigned flags = 0;
        unsigned long refCount = 0;
        unsigned long use = 0;
        unsigned long metric = 0;
        std::string mask;
        if (!(fields >> name >> destination >> gateway >> std::hex >> flags >> std::dec >>
              refCount >> use >> metric >> mask)) {
            continue;
        }
        // Up, and not an unreachable or blackhole route (named "*").
        constexpr unsigned RouteUp = 0x1;
        constexpr unsigned RouteReject = 0x200;
        if ((flags & (RouteUp | RouteReject)) == RouteUp && destination == "00000000" &&
            mask == "00000000" && (best.empty() || metric < bestMetric)) {
            best = name;
            bestMetric = metric;
        }
    }
    return best;
}

struct InterfaceAddress {
    bool linkLocal;
    bool otherThanDefault;
    unsigned index;
    std::string dotted;
};

std::vector<std::string> InterfaceAddresses() {
    std::vector<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return addresses;
    }
    const std::string defaultInterface = DefaultRouteInterface();
    std::vector<InterfaceAddress> found;
    for (const ifaddrs* item = list; item != nullptr; item = item->ifa_next) {
        constexpr unsigned Wanted = IFF_UP | IFF_RUNNING;
        if (item->ifa_addr == nullptr || item->ifa_addr->sa_family != AF_INET ||
            (item->ifa_flags & Wanted) != Wanted || (item->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        in_addr address{};
        std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(item->ifa_addr)->sin_addr,
                    sizeof address);
        const std::uint32_t host = ntohl(address.s_addr);
        if ((host >> 24) == 127) {
            continue;
        }
        // An address's label may be an alias ("eth0:1"); routes name the link.
        const std::string link(item->ifa_name, std::strcspn(item->ifa_name, ":"));
        found.push_back({(host >> 16) == 0xA9FE, link != defaultInterface,
                         if_nametoindex(link.c_str()), inet_ntoa(address)});
    }
    freeifaddrs(list);
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.linkLocal, a.otherThanDefault, a.index) <
               std::tie(b.linkLocal, b.otherThanDefault, b.index);
    });
    for (std::size_t i = 0; i < found.size() && i < MaxCount; ++i) {
        addresses.push_back(std::move(found[i].dotted));
    }
    return addresses;
}

}  // namespace

std::vector<std::string> LocalAddressList() {
    std::vector<std::string> resolved = ResolverAddresses();
    if (!resolved.empty() && !IsLoopback(resolved.front())) {
        return resolved;
    }
    std::vector<std::string> interfaces = InterfaceAddresses();
    return interfaces.empty() ? resolved : interfaces;
}

}  // namespace pelnor
