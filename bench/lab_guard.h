// The benchmark's children send ICMP; they refuse to run anywhere but in the
// lab's scan namespace, whose only IPv4 addresses are loopback and the lab's.
#pragma once

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstring>

namespace pelnor::bench {

// The scanner's end of the link that the benchmark adds to the lab (/16).
inline constexpr const char* DirectScanAddress = "10.79.0.254";

inline bool InLabScanNamespace() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        return false;
    }
    in_addr lab{}, direct{};
    inet_pton(AF_INET, "10.76.0.2", &lab);
    inet_pton(AF_INET, DirectScanAddress, &direct);
    bool sawLab = false;
    bool sawOther = false;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        in_addr address{};
        std::memcpy(&address, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr,
                    sizeof address);
        if (address.s_addr == lab.s_addr) {
            sawLab = true;
        } else if (address.s_addr != direct.s_addr && (ntohl(address.s_addr) >> 24) != 127) {
            sawOther = true;
        }
    }
    freeifaddrs(list);
    return sawLab && !sawOther;
}

}  // namespace pelnor::bench
