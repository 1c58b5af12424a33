#include "probe/local_addresses.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pelnor {

std::vector<std::string> LocalAddressList() {
    std::vector<std::string> addresses;
    char name[HostNameBufferSize];
    if (gethostname(name, sizeof name) != 0) {
        return addresses;
    }
    name[sizeof name - 1] = '\0';

    // gethostbyname2_r gives each address once and in the resolver's order;
    // getaddrinfo repeats it per socket type and sorts.
    hostent entry{};
    hostent* result = nullptr;
    int resolverError = 0;
    std::vector<char> buffer(4096);
    int status = 0;
    while ((status = gethostbyname2_r(name, AF_INET, &entry, buffer.data(), buffer.size(), &result,
                                      &resolverError)) == ERANGE &&
           buffer.size() < (1u << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0 || result == nullptr || result->h_addrtype != AF_INET ||
        result->h_length != 4 || result->h_addr_list == nullptr) {
        return addresses;
    }
    for (char** item = result->h_addr_list;
         *item != nullptr && addresses.size() < static_cast<std::size_t>(MaxLocalAddresses);
         ++item) {
        in_addr address{};
        std::memcpy(&address, *item, sizeof address);
        char text[INET_ADDRSTRLEN];
        if (inet_ntop(AF_INET, &address, text, sizeof text) != nullptr) {
            addresses.emplace_back(text);
        }
    }
    return addresses;
}

}  // namespace pelnor
