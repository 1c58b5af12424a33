// The system's reverse lookup through getnameinfo: /etc/hosts, DNS, and
// whatever else nsswitch.conf names.
#include <netdb.h>
#include <netinet/in.h>
#include <resolv.h>
#include <sys/socket.h>

#include <algorithm>

#include "probe/name_lookup.h"
#include "probe/name_packets.h"

namespace pelnor::detail {
namespace {

// glibc keeps its resolver state per thread. A name server that does not
// answer would hold a lookup for 5 s twice; this thread's lookups wait 1 s,
// once, for each name server (less where resolv.conf asks for less).
void ShortenResolverWaits() {
    thread_local const bool shortened = [] {
        if (res_init() != 0) {
            return false;
        }
        _res.retrans = std::min(_res.retrans, 1);
        _res.retry = std::min(_res.retry, 1);
        return true;
    }();
    static_cast<void>(shortened);
}

}  // namespace

SocketsInUse::SocketsInUse() : started_(true) {}
SocketsInUse::~SocketsInUse() = default;

std::string SystemName(std::uint32_t address) {
    ShortenResolverWaits();
    sockaddr_in host{};
    host.sin_family = AF_INET;
    host.sin_addr.s_addr = address;
    char name[NI_MAXHOST];
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&host), sizeof host, name, sizeof name,
                    nullptr, 0, NI_NAMEREQD) != 0) {
        return {};
    }
    return names::ShowableName(name).value_or(std::string());
}

}  // namespace pelnor::detail
