#include "probe/local_addresses.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

#include "probe/ipv4_lookup.h"

namespace pelnor {

std::vector<std::string> LocalAddressList() {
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
    for (char** item = found;
         *item != nullptr && addresses.size() < static_cast<std::size_t>(MaxLocalAddresses);
         ++item) {
        in_addr address{};
        std::memcpy(&address, *item, sizeof address);
        addresses.emplace_back(inet_ntoa(address));
    }
    return addresses;
}

}  // namespace pelnor
