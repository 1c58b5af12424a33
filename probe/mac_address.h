// A 48-bit IEEE MAC address as the network sends it, first byte first.
#pragma once

#include <array>
#include <cstdint>

namespace pelnor {

using MacAddress = std::array<std::uint8_t, 6>;

// Set by whoever assigned the address locally (virtual machines, containers,
// phones that hide their address); the IEEE registries say nothing about it.
constexpr bool IsLocallyAdministered(const MacAddress& mac) {
    return (mac[0] & 0x02) != 0;
}

}  // namespace pelnor
