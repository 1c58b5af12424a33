#include "ui/details/host_history.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ui/details/detail_texts.h"

namespace pelnor::details {
namespace {

// The dotted order of an address kept in network byte order.
std::uint32_t InAddressOrder(std::uint32_t address) {
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &address, bytes.size());
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | bytes[3];
}

}  // namespace

HostChange CompareResults(std::uint32_t address, const SeenHost& last, const SeenHost& now) {
    HostChange change{address, Change::None, last, now.mac};
    if (now.answered && !last.answered) {
        change.change = Change::New;
    } else if (last.answered && !now.answered) {
        change.change = Change::Gone;
    } else if (now.answered && last.mac && now.mac && *last.mac != *now.mac) {
        change.change = Change::Moved;
    }
    return change;
}

SeenHost SeenOf(const HostDetails& host) {
    SeenHost seen;
    seen.answered = host.echoAnswered;
    if (host.neighbour.hasMac) {
        seen.mac = host.neighbour.mac;
    }
    seen.name = host.name;
    return seen;
}

HostChange HostHistory::Compare(const HostDetails& host) const {
    const auto last = seen_.find(host.address);
    if (last == seen_.end()) {
        return HostChange{host.address, Change::None, {}, {}};
    }
    return CompareResults(host.address, last->second, SeenOf(host));
}

void HostHistory::Record(std::span<const HostDetails> reached) {
    changes_.clear();
    compared_ = false;
    for (const HostDetails& host : reached) {
        SeenHost now = SeenOf(host);
        const auto last = seen_.find(host.address);
        if (last != seen_.end()) {
            compared_ = true;
            HostChange change = CompareResults(host.address, last->second, now);
            // A name found for the same card is still its name.
            if (now.name.empty() && change.change != Change::Moved &&
                (!now.mac || last->second.mac == now.mac)) {
                now.name = last->second.name;
            }
            if (change.change != Change::None) {
                changes_.push_back(std::move(change));
            }
        }
        seen_[host.address] = std::move(now);
    }
    std::sort(changes_.begin(), changes_.end(), [](const HostChange& a, const HostChange& b) {
        return InAddressOrder(a.address) < InAddressOrder(b.address);
    });
}

void HostHistory::BeginSweep() {
    changes_.clear();
    compared_ = false;
}

void HostHistory::SetName(std::uint32_t address, std::string name) {
    const auto found = seen_.find(address);
    if (found != seen_.end()) {
        found->second.name = std::move(name);
    }
}

const HostChange* HostHistory::ChangeOf(std::uint32_t address) const {
    const auto found = std::find_if(changes_.begin(), changes_.end(),
                                    [&](const HostChange& c) { return c.address == address; });
    return found == changes_.end() ? nullptr : &*found;
}

ChangeCounts HostHistory::Counts() const {
    ChangeCounts counts;
    for (const HostChange& change : changes_) {
        counts.added += change.change == Change::New ? 1 : 0;
        counts.gone += change.change == Change::Gone ? 1 : 0;
        counts.moved += change.change == Change::Moved ? 1 : 0;
    }
    return counts;
}

std::vector<GoneHost> HostHistory::GoneHosts() const {
    std::vector<GoneHost> gone;
    for (const HostChange& change : changes_) {
        if (change.change == Change::Gone && change.last.mac) {
            gone.push_back(GoneHost{change.address, *change.last.mac, MakerText(*change.last.mac),
                                    change.last.name});
        }
    }
    return gone;
}

HostChange ChangeAt(const HostHistory& history, const SweepDetails& sweep, std::uint32_t address) {
    if (sweep.Recording()) {
        const HostDetails* host = sweep.Find(address);
        return host == nullptr ? HostChange{address, Change::None, {}, {}} : history.Compare(*host);
    }
    const HostChange* change = history.ChangeOf(address);
    return change == nullptr ? HostChange{address, Change::None, {}, {}} : *change;
}

}  // namespace pelnor::details
