// What the neighbour table tells of the hosts of a sweep: each probed address's
// MAC address and whether a host that gave no echo reply answered address
// resolution, and the names that a lookup found. Read beside the sweep, not by
// it: the frontend's echo port records each probe, and the window picks a
// host's details up when its row is appended. Toolkit-free, for both frontends.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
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

// Reads of the table pace themselves by their own cost: after a read that
// took c the next comes no sooner than ReadSpacing·c later, so that they take
// about a tenth of a sweep at most; a read as cheap as Linux's still follows
// every probe. Each read covers the addresses probed since the one before.
inline constexpr int ReadSpacing = 10;
// Longer than this, the reads of a sweep run on a worker thread and the next
// probe picks their result up, so that none holds the window's thread for a
// frame (a whole-table copy under wine grows with the table).
inline constexpr Clock::duration SlowRead = std::chrono::milliseconds(4);
// Cheaper than this (Linux's reads take about 10 us), a read follows every
// probe: a spacing this short is the scheduler's noise.
inline constexpr Clock::duration CheapRead = std::chrono::microseconds(20);
// The spacing stays well below the time a confirmation stays reachable
// (15-45 s on Windows): a later read no longer tells a verdict.
inline constexpr Clock::duration LongestReadSpacing = std::chrono::seconds(5);

class SweepDetails {
  public:
    explicit SweepDetails(NeighbourPort& neighbours);
    ~SweepDetails();
    SweepDetails(const SweepDetails&) = delete;
    SweepDetails& operator=(const SweepDetails&) = delete;

    // Told of the addresses whose details a read during the sweep changed
    // (rows appended since the read before fill in from it).
    void OnRead(std::function<void(const std::vector<std::uint32_t>&)> read) {
        onRead_ = std::move(read);
    }

    // Around a sweep; a sweep started inside another's pump (which does not
    // run) changes nothing, so only the outermost pair counts. A sweep's end
    // still reading is finished first.
    void BeginSweep();
    // Reads the table once more for every probed address, for answers to
    // address resolution slower than the delay. True for the outermost end.
    // A read as slow as the paced ones that run on the worker runs there too:
    // the details are final once FinishEnd says so.
    bool EndSweep();
    bool Recording() const { return depth_ > 0; }
    // The end's read is still to be applied.
    bool Ending() const { return ending_; }
    // Applies the end's read once it is done, or waits for it; true when the
    // details are final. Without wait it holds the thread no longer than a
    // read that runs on it.
    bool FinishEnd(bool wait);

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
    // A read of some hosts' entries, on the window's thread or a worker.
    struct Read {
        std::vector<std::size_t> hosts;
        std::vector<std::uint32_t> addresses;
        std::vector<NeighbourEntry> entries;
        Clock::time_point at;
        Clock::duration cost{};
        std::atomic<bool> done = false;
        std::thread worker;
    };
    // Where each read entry becomes the host's details, on both systems.
    static void Update(HostDetails& host, const Probe& probe, const NeighbourEntry& read,
                       Clock::time_point now);
    void ReadNow(Read& read);
    void StartPacedRead();
    void StartWorker(std::unique_ptr<Read> read);
    std::unique_ptr<Read> ReadOfAll() const;
    void EndRead();
    // The worker's read, once it is done (or waiting for it).
    void Collect(bool wait);
    void Apply(const Read& read);

    NeighbourPort& neighbours_;
    int depth_ = 0;
    bool open_ = false;
    // Between EndSweep and the end's read applied; once the read has
    // started, running_ is that read.
    bool ending_ = false;
    bool endStarted_ = false;
    std::vector<HostDetails> hosts_;
    std::vector<Probe> probes_;
    std::unordered_map<std::uint32_t, std::size_t> index_;
    // Hosts probed since the last read began, in probe order.
    std::vector<std::size_t> unread_;
    std::vector<bool> isUnread_;
    Clock::time_point nextRead_{};
    // The cost of the last two reads, kept from sweep to sweep (they choose
    // the thread of a sweep's first read): the smaller counts, so that one
    // read that the system held up does not stop the next.
    Clock::duration TypicalCost() const { return std::min(lastCost_, costBefore_); }
    Clock::duration lastCost_{};
    Clock::duration costBefore_{};
    Read quick_;
    std::unique_ptr<Read> running_;
    std::function<void(const std::vector<std::uint32_t>&)> onRead_;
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
