// The maker of a network card, from the IEEE registries MA-L, MA-M, MA-S and
// IAB, built into the program from Debian's ieee-data.
#pragma once

#include <string_view>

#include "probe/mac_address.h"

namespace pelnor {

enum class MakerKind {
    Registered,           // name holds the registered organisation
    LocallyAdministered,  // no maker: the address was assigned locally
    Unknown,              // no registry has the address's prefix
};

struct Maker {
    MakerKind kind = MakerKind::Unknown;
    std::string_view name;  // UTF-8, valid for the program's life; empty unless Registered
};

// The longest registered prefix wins (36, then 28, then 24 bits). Allocates
// nothing.
Maker LookUpMaker(const MacAddress& mac);

}  // namespace pelnor
