// Name resolution for IPv4, shared by the probe and the local address list.
#pragma once

#include <netdb.h>

#include <cstddef>
#include <vector>

namespace pelnor::detail {

// gethostbyname2_r keeps the resolver's order and lists each address once;
// getaddrinfo would sort them and repeat each per socket type. The answer
// lives in this object: a stack buffer, and the heap only for names with very
// many addresses or aliases.
class Ipv4Lookup {
  public:
    // The name's addresses, 4 bytes each in network byte order, ending with a
    // null entry; nullptr when the name does not resolve.
    char** Addresses(const char* name);

  private:
    static constexpr std::size_t StackBufferSize = 8192;
    static constexpr std::size_t MaxBufferSize = std::size_t{1} << 20;

    hostent entry_{};
    char stack_[StackBufferSize];
    std::vector<char> heap_;
};

}  // namespace pelnor::detail
