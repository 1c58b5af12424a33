// The machine's own IPv4 addresses, found by resolving its host name or, where
// that gives only loopback, from its network interfaces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelnor {

inline constexpr std::int32_t MaxLocalAddresses = 10;
inline constexpr std::int32_t HostNameBufferSize = 256;

// Up to MaxLocalAddresses dotted texts. Where the host name's first address
// lies outside 127.0.0.0/8, the resolver's list in its order, repeats and
// loopback included. Otherwise (Debian maps the name to 127.0.1.1, or the name
// does not resolve) the addresses of the interfaces that are up, running and
// not loopback: the lowest-metric default route's interface first, then the
// others in interface order, link-local addresses last. Only when there are
// none, the resolver's list as it stands, possibly empty.
std::vector<std::string> LocalAddressList();

}  // namespace pelnor
