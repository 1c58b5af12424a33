// The Windows neighbour table's rows as entries, apart from the system calls
// so that a test can give the rows.
#pragma once

// The neighbour calls' types need these before iphlpapi.h.
// clang-format off
#include <winsock2.h>
#include <windows.h>
#include <ws2ipdef.h>
#include <iphlpapi.h>
// clang-format on

#include <cstdint>
#include <span>

#include "probe/neighbours.h"

namespace pelnor::detail {

// The entry of the first IPv4 row for address (network byte order) that
// knows the host's MAC, else of the first row for it at all. Wine's rows
// carry no ages (LastReachable 0): such a row gives no verdict.
NeighbourEntry NeighbourFromRows(std::span<const MIB_IPNET_ROW2> rows, std::uint32_t address);

}  // namespace pelnor::detail
