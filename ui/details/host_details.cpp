#include "ui/details/host_details.h"

#include <array>
#include <charconv>
#include <cstring>

namespace pelnor::details {
namespace {

// A group address (the first octet's lowest bit set: broadcast, multicast)
// or all zeros is no host's MAC: an entry that carries one, whatever answered
// with it, tells nothing of a host at the address.
NeighbourEntry OfAHost(const NeighbourEntry& entry) {
    const bool group = (entry.mac[0] & 0x01) != 0;
    if (!entry.hasMac || (!group && entry.mac != MacAddress{})) {
        return entry;
    }
    NeighbourEntry none;
    if (entry.state == NeighbourState::Own) {
        none.state = NeighbourState::Own;
    }
    return none;
}

}  // namespace

std::optional<std::uint32_t> AddressOfText(std::string_view text) {
    std::array<std::uint8_t, 4> bytes{};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (std::size_t part = 0; part < bytes.size(); ++part) {
        if (part > 0) {
            if (at == end || *at != '.') {
                return std::nullopt;
            }
            ++at;
        }
        unsigned value = 0;
        const auto [next, error] = std::from_chars(at, end, value);
        if (error != std::errc() || next == at || next - at > 3 || value > 255) {
            return std::nullopt;
        }
        bytes[part] = static_cast<std::uint8_t>(value);
        at = next;
    }
    if (at != end) {
        return std::nullopt;
    }
    std::uint32_t address = 0;
    std::memcpy(&address, bytes.data(), bytes.size());
    return address;
}

SweepDetails::SweepDetails(NeighbourPort& neighbours) : neighbours_(neighbours) {}

void SweepDetails::BeginSweep() {
    if (depth_++ > 0) {
        return;
    }
    hosts_.clear();
    probes_.clear();
    index_.clear();
}

bool SweepDetails::EndSweep() {
    if (depth_ == 0 || --depth_ > 0) {
        return false;
    }
    if (open_) {
        std::vector<std::uint32_t> addresses;
        addresses.reserve(hosts_.size());
        for (const HostDetails& host : hosts_) {
            addresses.push_back(host.address);
        }
        std::vector<NeighbourEntry> entries(hosts_.size());
        neighbours_.ReadAll(addresses, entries);
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < hosts_.size(); ++i) {
            Update(hosts_[i], probes_[i], entries[i], now);
        }
        neighbours_.Close();
        open_ = false;
    }
    return true;
}

void SweepDetails::Update(HostDetails& host, const Probe& probe, const NeighbourEntry& read,
                          Clock::time_point now) {
    const NeighbourEntry entry = OfAHost(read);
    // A later read that no longer has the MAC keeps the one seen before.
    if (entry.hasMac || !host.neighbour.hasMac) {
        host.neighbour = entry;
    }
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - probe.start);
    host.onButSilent =
        host.onButSilent || (!probe.echoAnswered && AnsweredDuringProbe(entry, since.count()));
}

void SweepDetails::AfterProbe(const Text& hostText, Clock::time_point probeStart,
                              bool echoAnswered) {
    const std::optional<std::uint32_t> address = AddressOfText(hostText);
    if (depth_ == 0 || !address) {
        return;
    }
    if (!open_) {
        neighbours_.Open(*address);
        open_ = true;
    }
    const auto [place, added] = index_.try_emplace(*address, hosts_.size());
    if (added) {
        hosts_.push_back(HostDetails{*address, {}, false, {}});
        probes_.push_back({});
    }
    HostDetails& host = hosts_[place->second];
    Probe& probe = probes_[place->second];
    probe = Probe{probeStart, echoAnswered};
    host.onButSilent = false;
    host.echoAnswered = echoAnswered;
    Update(host, probe, neighbours_.Read(*address), Clock::now());
}

const HostDetails* SweepDetails::Find(std::uint32_t address) const {
    const auto found = index_.find(address);
    return found == index_.end() ? nullptr : &hosts_[found->second];
}

const HostDetails* SweepDetails::FindText(std::string_view addressText) const {
    const std::optional<std::uint32_t> address = AddressOfText(addressText);
    return address ? Find(*address) : nullptr;
}

std::size_t SweepDetails::OnButSilentCount() const {
    std::size_t count = 0;
    for (const HostDetails& host : hosts_) {
        count += host.onButSilent ? 1 : 0;
    }
    return count;
}

void SweepDetails::SetName(std::uint32_t address, std::string name) {
    const auto found = index_.find(address);
    if (found != index_.end()) {
        hosts_[found->second].name = std::move(name);
    }
}

EchoOutcome DetailedEchoPort::EchoProbe(const Text& hostText, std::int32_t timeoutMs) {
    const Clock::time_point start = Clock::now();
    const EchoOutcome outcome = inner_.EchoProbe(hostText, timeoutMs);
    details_.AfterProbe(hostText, start, outcome.roundTripMs != -1);
    return outcome;
}

}  // namespace pelnor::details
