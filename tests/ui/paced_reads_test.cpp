// The neighbour reads of a sweep pace themselves by their own cost: against
// a table whose reads take a chosen time, how many a sweep of 255 makes, that
// the last comes after the last probe, that none holds the window's thread
// for a frame, and that a late read finds the verdict a read after each
// probe would have found. Real time, no network.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testbed/fake_neighbours.h"
#include "ui/details/host_details.h"

namespace pelnor::details {
namespace {

using namespace std::chrono_literals;
using testing::AddressOf;

constexpr MacAddress Mac{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56};

// A table whose every read takes readTime; an entry is reachable for
// reachableFor after its host's last confirmation, stale after it.
class SlowTable final : public NeighbourPort {
  public:
    SlowTable(Clock::duration readTime, Clock::duration reachableFor)
        : readTime_(readTime), reachableFor_(reachableFor) {}

    void Confirm(std::uint32_t address, Clock::time_point at) {
        const std::lock_guard lock(mutex_);
        confirmed_[address] = at;
    }

    void Open(std::uint32_t) override {}
    void Close() override {}
    NeighbourEntry Read(std::uint32_t address) override {
        NeighbourEntry entry;
        ReadAll({&address, 1}, {&entry, 1});
        return entry;
    }
    // One copy of the whole table, as GetIpNetTable2 makes.
    void ReadAll(std::span<const std::uint32_t> addresses,
                 std::span<NeighbourEntry> entries) override {
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(readTime_);
        const std::lock_guard lock(mutex_);
        reads.push_back(start);
        const Clock::time_point now = Clock::now();
        for (std::size_t i = 0; i < addresses.size(); ++i) {
            const auto found = confirmed_.find(addresses[i]);
            if (found == confirmed_.end()) {
                entries[i] = NeighbourEntry{NeighbourState::Failed};
                continue;
            }
            const Clock::duration age = now - found->second;
            entries[i] = NeighbourEntry{
                age < reachableFor_ ? NeighbourState::Reachable : NeighbourState::Stale, true, Mac,
                std::chrono::duration_cast<std::chrono::milliseconds>(age).count()};
        }
    }

    std::vector<Clock::time_point> reads;

  private:
    Clock::duration readTime_;
    Clock::duration reachableFor_;
    std::mutex mutex_;
    std::map<std::uint32_t, Clock::time_point> confirmed_;
};

// How a host of the sweep behaves during its probe.
enum class Host { Answers, SilentConfirmsDuringProbe, ConfirmedLongBefore, Absent };

// Each probe takes probeTime; a host that answers address resolution
// confirms in the middle of it.
class LabEcho final : public EchoPort {
  public:
    LabEcho(SlowTable& table, Clock::duration probeTime) : table_(table), probeTime_(probeTime) {}
    std::map<std::string, Host> hosts;
    Clock::time_point lastProbeEnd;
    Clock::duration longestHold{};

    EchoOutcome EchoProbe(const Text& hostText, std::int32_t) override {
        // What the details did after the previous probe held the thread.
        const Clock::time_point start = Clock::now();
        if (lastProbeEnd != Clock::time_point{}) {
            longestHold = std::max(longestHold, start - lastProbeEnd);
        }
        const std::string& text = hostText;
        const Host host = hosts.contains(text) ? hosts[text] : Host::Absent;
        std::this_thread::sleep_for(probeTime_ / 2);
        if (host == Host::Answers || host == Host::SilentConfirmsDuringProbe) {
            table_.Confirm(AddressOf(text.c_str()), Clock::now());
        }
        std::this_thread::sleep_for(probeTime_ / 2);
        lastProbeEnd = Clock::now();
        return EchoOutcome{host == Host::Answers ? 1 : -1};
    }

  private:
    SlowTable& table_;
    Clock::duration probeTime_;
};

std::string Nth(int i) {
    return "10.0.0." + std::to_string(i);
}

struct PacedSweep {
    SlowTable table;
    LabEcho echo;
    SweepDetails details{table};
    DetailedEchoPort port{echo, details};
    std::set<std::uint32_t> told;

    PacedSweep(Clock::duration readTime, Clock::duration reachableFor, Clock::duration probeTime)
        : table(readTime, reachableFor), echo(table, probeTime) {
        details.OnRead([this](const std::vector<std::uint32_t>& addresses) {
            told.insert(addresses.begin(), addresses.end());
        });
    }

    // Returns how long the probes took. After them the end's read is looked
    // for about once a frame, as the window's tick does, until it came.
    Clock::duration Run(int count) {
        details.BeginSweep();
        table.reads.clear();
        told.clear();
        echo.lastProbeEnd = {};
        echo.longestHold = {};
        endLooks = 0;
        const Clock::time_point start = Clock::now();
        for (int i = 1; i <= count; ++i) {
            port.EchoProbe(Nth(i), 100);
        }
        const Clock::duration probing = Clock::now() - start;
        const auto held = [&](const auto& step) {
            const Clock::time_point before = Clock::now();
            const bool done = step();
            echo.longestHold = std::max(echo.longestHold, Clock::now() - before);
            return done;
        };
        held([&] { return details.EndSweep(); });
        while (!held([&] { return details.FinishEnd(false); })) {
            ++endLooks;
            std::this_thread::sleep_for(1ms);
        }
        return probing;
    }

    // How often the window's thread came back while the end's read ran.
    int endLooks = 0;
};

TEST(PacedReads, ReadsTakeATenthOfTheSweepAndTheLastFollowsTheLastProbe) {
    constexpr Clock::duration probeTime = 2ms;
    const struct {
        const char* what;
        Clock::duration readTime;
        std::size_t fewestPaced;
        // The end's read on the worker, while the window's thread goes on;
        // none: either, by how loaded the machine is.
        std::optional<bool> endAside;
    } cases[] = {
        // As cheap as Linux's: still a read after every probe (a stall of the
        // machine may merge a few).
        {"1 us", 1us, 245, false},
        {"1 ms", 1ms, 2, std::nullopt},
        // Slower than a frame: on the worker, picked up by a later probe.
        {"100 ms", 100ms, 1, true},
    };
    for (const auto& c : cases) {
        PacedSweep sweep(c.readTime, 30s, probeTime);
        for (int i = 1; i <= 255; ++i) {
            sweep.echo.hosts[Nth(i)] = Host::Answers;
        }
        // The first sweep tells the reads' cost; the second is measured.
        sweep.Run(255);
        const Clock::duration probing = sweep.Run(255);
        ASSERT_GE(sweep.table.reads.size(), 2U) << c.what;
        const std::size_t paced = sweep.table.reads.size() - 1;
        EXPECT_GE(paced, c.fewestPaced) << c.what;
        EXPECT_LE(paced, 255U) << c.what;
        // After a read of cost c the next comes 10·c later at the soonest.
        const auto spacing = ReadSpacing * c.readTime;
        EXPECT_LE(paced, 1 + static_cast<std::size_t>(probing / spacing)) << c.what;
        EXPECT_GE(sweep.table.reads.back(), sweep.echo.lastProbeEnd) << c.what;
        EXPECT_LT(sweep.echo.longestHold, 16ms) << c.what;
        if (c.endAside) {
            EXPECT_EQ(sweep.endLooks > 0, *c.endAside) << c.what;
        }
        EXPECT_FALSE(sweep.details.Ending()) << c.what;
        // Every host's MAC, and rows between two reads told by the next.
        for (int i = 1; i <= 255; ++i) {
            const HostDetails* host = sweep.details.FindText(Nth(i));
            ASSERT_NE(host, nullptr) << c.what;
            EXPECT_TRUE(host->neighbour.hasMac) << c.what << " " << Nth(i);
        }
        EXPECT_TRUE(sweep.told.contains(AddressOf("10.0.0.1"))) << c.what;
    }
}

// A read that comes long after its probe still tells whether the host
// confirmed its address during that probe, by the confirmation's age; an
// entry gone stale by then tells nothing.
TEST(PacedReads, ALateReadFindsTheVerdictOfAReadAfterEachProbe) {
    const std::map<std::string, Host> hosts = {
        {Nth(1), Host::Answers},
        {Nth(2), Host::SilentConfirmsDuringProbe},
        {Nth(3), Host::ConfirmedLongBefore},
        {Nth(4), Host::Absent},
        {Nth(5), Host::SilentConfirmsDuringProbe},
        {Nth(6), Host::Answers},
    };
    const auto verdicts = [&](Clock::duration readTime, Clock::duration reachableFor) {
        PacedSweep sweep(readTime, reachableFor, 5ms);
        sweep.echo.hosts = hosts;
        sweep.table.Confirm(AddressOf(Nth(3).c_str()), Clock::now() - 2s);
        sweep.Run(6);
        sweep.table.Confirm(AddressOf(Nth(3).c_str()), Clock::now() - 2s);
        sweep.Run(6);
        std::map<std::string, bool> found;
        for (const auto& [text, host] : hosts) {
            const HostDetails* details = sweep.details.FindText(text);
            found[text] = details != nullptr && details->onButSilent;
        }
        return found;
    };
    const std::map<std::string, bool> afterEachProbe = verdicts(1us, 30s);
    EXPECT_EQ(afterEachProbe, (std::map<std::string, bool>{{Nth(1), false},
                                                           {Nth(2), true},
                                                           {Nth(3), false},
                                                           {Nth(4), false},
                                                           {Nth(5), true},
                                                           {Nth(6), false}}));
    // 100 ms reads: one on the worker, then only the sweep's end.
    EXPECT_EQ(verdicts(100ms, 30s), afterEachProbe);
    // Entries stale by the late read: no verdict, not "on but silent".
    const std::map<std::string, bool> stale = verdicts(100ms, 20ms);
    for (const auto& [text, silent] : stale) {
        EXPECT_FALSE(silent) << text;
    }
}

}  // namespace
}  // namespace pelnor::details
