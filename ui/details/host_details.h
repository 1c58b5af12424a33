// What the neighbour table tells of the hosts of a sweep: each probed address's
// MAC address and whether a host that gave no echo reply answered address
// resolution, and the names that a lookup found. Read beside the sweep, not by
// it: the frontend's echo port records each probe, and the window picks a
// host's details up when its row is appended. Toolkit-free, for both frontends.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "probe/neighbours.h"
#include "scan/scan_ports.h"

namespace pelnor::details {

using Clock = std::chrono::steady_clock;

// The system's neighbour table, which tests replace.
class NeighbourPort {
  public:
    virtual ~NeighbourPort() = default;
    // Once per sweep, before its first read: firstAddress (network byte
    // order) picks the route, and so the interface, of the whole sweep.
    virtual void Open(std::uint32_t firstAddress) = 0;
    virtual NeighbourEntry Read(std::uint32_t address) = 0;
    // Read for each address, at one moment of the table.
    virtual void ReadAll(std::span<const std::uint32_t> addresses,
                         std::span<NeighbourEntry> entries) {
        for (std::size_t i = 0; i < addresses.size() && i < entries.size(); ++i) {
            entries[i] = Read(addresses[i]);
        }
    }
    virtual void Close() = 0;
};

// The kernel's table (Linux: rtnetlink; Windows: GetIpNetTable2).
NeighbourPort& SystemNeighbourPort();

struct HostDetails {
    std::uint32_t address = 0;  // network byte order
    NeighbourEntry neighbour;
    // The host answered address resolution for its probe but not the echo.
    bool onButSilent = false;
    std::string name;  // UTF-8; empty until a lookup found one
    // An echo reply came for its probe.
    bool echoAnswered = false;
};

// The dotted address of a row's title, in network byte order; none for any
// other text.
std::optional<std::uint32_t> AddressOfText(std::string_view text);

class SweepDetails {
  public:
    explicit SweepDetails(NeighbourPort& neighbours);

    // Around a sweep; a sweep started inside another's pump (which does not
    // run) changes nothing, so only the outermost pair counts.
    void BeginSweep();
    // Reads the table once more for every probed address, for answers to
    // address resolution slower than the delay. True for the outermost end.
    bool EndSweep();
    bool Recording() const { return depth_ > 0; }

    // After each probe while recording; texts that are no dotted address
    // (a ping series' host names) are passed by.
    void AfterProbe(const Text& hostText, Clock::time_point probeStart, bool echoAnswered);

    const HostDetails* Find(std::uint32_t address) const;
    // Every address probed since the sweep began, in their order.
    std::span<const HostDetails> Hosts() const { return hosts_; }
    const HostDetails* FindText(std::string_view addressText) const;
    // Hosts of the last sweep that answered address resolution, not ping.
    std::size_t OnButSilentCount() const;
    void SetName(std::uint32_t address, std::string name);

  private:
    struct Probe {
        Clock::time_point start;
        bool echoAnswered = false;
    };
    // Where each read entry becomes the host's details, on both systems.
    static void Update(HostDetails& host, const Probe& probe, const NeighbourEntry& read,
                       Clock::time_point now);

    NeighbourPort& neighbours_;
    int depth_ = 0;
    bool open_ = false;
    std::vector<HostDetails> hosts_;
    std::vector<Probe> probes_;
    std::unordered_map<std::uint32_t, std::size_t> index_;
};

// The frontend's echo port: the probe itself, then the neighbour entry of
// the probed address. Everything the sweep sees is the inner port's.
class DetailedEchoPort final : public EchoPort {
  public:
    DetailedEchoPort(EchoPort& inner, SweepDetails& details) : inner_(inner), details_(details) {}
    EchoOutcome EchoProbe(const Text& hostText, std::int32_t timeoutMs) override;

  private:
    EchoPort& inner_;
    SweepDetails& details_;
};

}  // namespace pelnor::details
