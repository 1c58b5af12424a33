// The machine's own IPv4 addresses, found by resolving its host name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelnor {

inline constexpr std::int32_t MaxLocalAddresses = 10;
inline constexpr std::int32_t HostNameBufferSize = 256;

// Up to MaxLocalAddresses dotted texts in the resolver's order, repeats and
// loopback included; the empty list when the name cannot be read or resolved.
std::vector<std::string> LocalAddressList();

}  // namespace pelnor
