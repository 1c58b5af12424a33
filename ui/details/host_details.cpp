#include "ui/details/host_details.h"

#include <algorithm>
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

SweepDetails::~SweepDetails() {
    // A window closed inside a sweep's pump or before its end's read came:
    // the worker's read still ends.
    if (running_ && running_->worker.joinable()) {
        running_->worker.join();
    }
    if (open_) {
        neighbours_.Close();
    }
}

void SweepDetails::BeginSweep() {
    if (depth_++ > 0) {
        return;
    }
    FinishEnd(true);
    hosts_.clear();
    probes_.clear();
    index_.clear();
    unread_.clear();
    isUnread_.clear();
    nextRead_ = {};
}

bool SweepDetails::EndSweep() {
    if (depth_ == 0 || --depth_ > 0) {
        return false;
    }
    if (open_) {
        ending_ = true;
        endStarted_ = false;
        FinishEnd(false);
    }
    return true;
}

std::unique_ptr<SweepDetails::Read> SweepDetails::ReadOfAll() const {
    auto read = std::make_unique<Read>();
    read->hosts.reserve(hosts_.size());
    for (std::size_t i = 0; i < hosts_.size(); ++i) {
        read->hosts.push_back(i);
    }
    return read;
}

bool SweepDetails::FinishEnd(bool wait) {
    if (!ending_) {
        return true;
    }
    if (!endStarted_) {
        // A paced read still on the worker comes first: the table is read
        // by one at a time, and applied in their order.
        Collect(wait);
        if (running_) {
            return false;
        }
        endStarted_ = true;
        // Once more for every probed address, for answers to address
        // resolution slower than the delay.
        std::unique_ptr<Read> last = ReadOfAll();
        if (TypicalCost() < SlowRead) {
            ReadNow(*last);
            Apply(*last);
            EndRead();
            return true;
        }
        StartWorker(std::move(last));
    }
    if (!wait && !running_->done.load(std::memory_order_acquire)) {
        return false;
    }
    running_->worker.join();
    const std::unique_ptr<Read> last = std::move(running_);
    Apply(*last);
    EndRead();
    return true;
}

void SweepDetails::EndRead() {
    unread_.clear();
    std::fill(isUnread_.begin(), isUnread_.end(), false);
    neighbours_.Close();
    open_ = false;
    ending_ = false;
}

void SweepDetails::ReadNow(Read& read) {
    read.addresses.clear();
    for (const std::size_t host : read.hosts) {
        read.addresses.push_back(hosts_[host].address);
    }
    read.entries.assign(read.hosts.size(), NeighbourEntry{});
    const Clock::time_point start = Clock::now();
    neighbours_.ReadAll(read.addresses, read.entries);
    read.at = Clock::now();
    read.cost = read.at - start;
}

void SweepDetails::Apply(const Read& read) {
    for (std::size_t i = 0; i < read.hosts.size(); ++i) {
        const std::size_t host = read.hosts[i];
        Update(hosts_[host], probes_[host], read.entries[i], read.at);
    }
    costBefore_ = lastCost_;
    lastCost_ = read.cost;
    const Clock::duration cost = TypicalCost();
    nextRead_ =
        cost < CheapRead ? read.at : read.at + std::min(LongestReadSpacing, ReadSpacing * cost);
}

void SweepDetails::StartPacedRead() {
    for (const std::size_t host : unread_) {
        isUnread_[host] = false;
    }
    if (TypicalCost() < SlowRead) {
        // The same buffers read after read: a read after every probe
        // allocates nothing.
        quick_.hosts.swap(unread_);
        unread_.clear();
        ReadNow(quick_);
        Apply(quick_);
        if (onRead_) {
            onRead_(quick_.addresses);
        }
        return;
    }
    auto read = std::make_unique<Read>();
    read->hosts.swap(unread_);
    StartWorker(std::move(read));
}

void SweepDetails::StartWorker(std::unique_ptr<Read> read) {
    // The addresses are taken here: the worker touches only its own read.
    read->addresses.clear();
    for (const std::size_t host : read->hosts) {
        read->addresses.push_back(hosts_[host].address);
    }
    read->entries.assign(read->hosts.size(), NeighbourEntry{});
    Read& mine = *read;
    NeighbourPort& port = neighbours_;
    read->worker = std::thread([&mine, &port] {
        const Clock::time_point start = Clock::now();
        port.ReadAll(mine.addresses, mine.entries);
        mine.at = Clock::now();
        mine.cost = mine.at - start;
        mine.done.store(true, std::memory_order_release);
    });
    running_ = std::move(read);
}

void SweepDetails::Collect(bool wait) {
    if (!running_ || (!wait && !running_->done.load(std::memory_order_acquire))) {
        return;
    }
    running_->worker.join();
    const std::unique_ptr<Read> read = std::move(running_);
    Apply(*read);
    if (onRead_) {
        onRead_(read->addresses);
    }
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
    const std::size_t index = place->second;
    probes_[index] = Probe{probeStart, echoAnswered};
    hosts_[index].onButSilent = false;
    hosts_[index].echoAnswered = echoAnswered;
    if (added) {
        isUnread_.push_back(false);
    }
    if (!isUnread_[index]) {
        isUnread_[index] = true;
        unread_.push_back(index);
    }
    Collect(false);
    if (!running_ && Clock::now() >= nextRead_) {
        StartPacedRead();
    }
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
