// What changed at each address since the last sweep that reached it, within
// one run: the latest result of every probed address is kept, in memory
// only, and a sweep's results are compared with those of the same addresses.
// Keyed by the whole address, so each /24 is compared with its own last
// sweep, and a sweep of another /24 (or the first) finds nothing to compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "probe/mac_address.h"
#include "ui/details/host_details.h"

namespace pelnor::details {

enum class Change { None, New, Gone, Moved };

// A host that answered the last time and no longer does, as it was then.
struct GoneHost {
    std::uint32_t address;  // network byte order
    MacAddress mac;
    std::string maker;
    std::string name;
};

// One address's latest result.
struct SeenHost {
    bool answered = false;
    std::optional<MacAddress> mac;
    std::string name;  // UTF-8; empty when none was looked up
};

// An address whose result differs from the last time's.
struct HostChange {
    std::uint32_t address = 0;  // network byte order
    Change change = Change::None;
    // The last time's result; for Gone and Moved what the tip names.
    SeenHost last;
    // This time's MAC, for Moved.
    std::optional<MacAddress> mac;
};

struct ChangeCounts {
    std::size_t added = 0;
    std::size_t gone = 0;
    std::size_t moved = 0;
};

// new: answers now and did not the last time; gone: answered and does not
// now; moved: answers both times with a MAC known both times and different;
// anything else, an unknown MAC included, is no change.
HostChange CompareResults(std::uint32_t address, const SeenHost& last, const SeenHost& now);
// What a sweep's record of an address says.
SeenHost SeenOf(const HostDetails& host);

class HostHistory {
  public:
    // The change of an address probed now, against its last result before
    // this sweep: what a row shows while its sweep runs.
    HostChange Compare(const HostDetails& host) const;
    // A sweep has ended, at its end or stopped: compares every address it
    // reached with the last result, then keeps its results in their place.
    // Addresses it did not reach keep theirs.
    void Record(std::span<const HostDetails> reached);
    // A sweep begins: the last comparison is over.
    void BeginSweep();
    // A name was looked up for an address of the last sweep.
    void SetName(std::uint32_t address, std::string name);

    // Of the last Record: whether any address was compared at all, and the
    // change of an address (Change::None for any not listed).
    bool Compared() const { return compared_; }
    const HostChange* ChangeOf(std::uint32_t address) const;
    // The changes in address order.
    const std::vector<HostChange>& Changes() const { return changes_; }
    ChangeCounts Counts() const;
    // The gone hosts of the last comparison whose MAC is known.
    std::vector<GoneHost> GoneHosts() const;

  private:
    std::unordered_map<std::uint32_t, SeenHost> seen_;
    std::vector<HostChange> changes_;
    bool compared_ = false;
};

// The change an address shows: while a sweep runs, its probe against the
// last result before it; after, the last comparison's.
HostChange ChangeAt(const HostHistory& history, const SweepDetails& sweep, std::uint32_t address);

}  // namespace pelnor::details
