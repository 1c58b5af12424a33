#include "probe/ipv4_lookup_posix.h"

#include <netinet/in.h>

#include <cerrno>

namespace pelnor::detail {

char** Ipv4Lookup::Addresses(const char* name) {
    char* buffer = stack_;
    std::size_t size = sizeof stack_;
    hostent* result = nullptr;
    int resolverError = 0;
    int status = 0;
    while ((status = gethostbyname2_r(name, AF_INET, &entry_, buffer, size, &result,
                                      &resolverError)) == ERANGE &&
           size < MaxBufferSize) {
        heap_.resize(2 * size);
        buffer = heap_.data();
        size = heap_.size();
    }
    if (status != 0 || result == nullptr || result->h_addrtype != AF_INET ||
        result->h_length != 4 || result->h_addr_list == nullptr) {
        return nullptr;
    }
    return result->h_addr_list;
}

}  // namespace pelnor::detail
