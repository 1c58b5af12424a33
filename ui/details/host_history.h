// What earlier sweeps of the run found at each address, for the changes
// that a later sweep of the same range shows.
#pragma once

#include <cstdint>
#include <string>

#include "probe/mac_address.h"

namespace pelnor::details {

// A host that answered the last time and does not now, as it was then.
struct GoneHost {
    std::uint32_t address;  // network byte order
    MacAddress mac;
    std::string maker;
    std::string name;
};

}  // namespace pelnor::details
