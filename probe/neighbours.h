// What the system's neighbour table (ARP) knows of an address of a directly
// attached network: the host's MAC address, and whether it answered address
// resolution during a probe, which shows that a host that drops ping is on.
// Reading it sends nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "probe/mac_address.h"

namespace pelnor {

enum class NeighbourState : std::uint8_t {
    None,        // no entry: behind a router, or never resolved
    Own,         // one of this machine's addresses; the MAC is its interface's
    Incomplete,  // resolution under way, no answer yet
    Reachable,   // the host confirmed its address recently
    Stale,       // known, but not confirmed recently
    Failed,      // nobody answered resolution
    Static,      // set by hand or without resolution: says nothing of the host
};

struct NeighbourEntry {
    NeighbourState state = NeighbourState::None;
    bool hasMac = false;
    MacAddress mac{};
    // How long before the read the host last confirmed its address, rounded
    // down; -1 when the system does not tell (wine gives no ages).
    std::int64_t confirmedAgeMs = -1;
};

// The coarsest step in which a system gives confirmation ages: Linux counts
// them in clock ticks of 10 ms.
inline constexpr std::int64_t NeighbourAgeStepMs = 10;

// True when the entry shows that the host answered address resolution during
// a probe that began sinceProbeStartMs before the entry was read: reachable,
// and confirmed since then (within one age step).
bool AnsweredDuringProbe(const NeighbourEntry& entry, std::int64_t sinceProbeStartMs);

// Reads single entries of the neighbour table, for the addresses of one sweep.
// Opened once per sweep: it finds the interface and the kind of the route to
// the first address and this machine's own addresses, so that each Read is
// one request and answer (Linux: rtnetlink) that allocates nothing.
class NeighbourReader {
  public:
    // firstAddress: IPv4 in network byte order.
    explicit NeighbourReader(std::uint32_t firstAddress);
    ~NeighbourReader();
    NeighbourReader(const NeighbourReader&) = delete;
    NeighbourReader& operator=(const NeighbourReader&) = delete;

    // The entry for address (network byte order) as it stands now; cheap
    // enough to call again for every row when the sweep ends, for ARP
    // answers slower than the delay. No entry when the reader could not open.
    NeighbourEntry Read(std::uint32_t address);
    // Read for each of addresses into entries (as many), at one moment of the
    // table: on Windows one copy of the whole table for all of them.
    void ReadAll(std::span<const std::uint32_t> addresses, std::span<NeighbourEntry> entries);

  private:
    struct System;
    std::unique_ptr<System> system_;
};

}  // namespace pelnor
