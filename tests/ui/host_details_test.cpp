// The details read beside a sweep: what each probe's neighbour entry says of
// its host, how the window shows it and how copies and files carry it, and
// names looked up in the background. No kernel table and no network.
#include "ui/details/host_details.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "testbed/fake_neighbours.h"
#include "testbed/fake_ports.h"
#include "ui/app/host_rows.h"
#include "ui/details/detail_texts.h"
#include "ui/details/name_lookups.h"

namespace pelnor::details {
namespace {

using testing::AddressOf;
using testing::FakeNeighbours;
using testing::ScriptedEcho;

constexpr MacAddress Cisco{0x00, 0x00, 0x0C, 0x12, 0x34, 0x56};
constexpr MacAddress Local{0x02, 0x42, 0xAC, 0x11, 0x00, 0x02};

NeighbourEntry Entry(NeighbourState state, std::int64_t ageMs, MacAddress mac = Cisco) {
    return NeighbourEntry{state, true, mac, ageMs};
}

// One sweep of the given addresses through the detailed port.
struct Sweep {
    FakeNeighbours neighbours;
    ScriptedEcho echo;
    SweepDetails details{neighbours};
    DetailedEchoPort port{echo, details};

    void Run(std::initializer_list<const char*> addresses) {
        details.BeginSweep();
        for (const char* address : addresses) {
            port.EchoProbe(address, 100);
        }
        details.EndSweep();
    }
};

TEST(AddressOfText, TakesOnlyDottedAddresses) {
    const struct {
        const char* text;
        bool address;
    } cases[] = {
        {"10.0.0.1", true},    {"255.255.255.255", true}, {"0.0.0.0", true},
        {"10.0.0.256", false}, {"10.0.0", false},         {"10.0.0.1.", false},
        {"10.0.0.1 ", false},  {"-1.0.0.1", false},       {"www.example.org", false},
        {"", false},           {"1..2.3", false},         {"0010.0.0.1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AddressOfText(c.text).has_value(), c.address) << c.text;
    }
    const std::uint32_t address = AddressOf("10.1.2.3");
    const auto* bytes = reinterpret_cast<const unsigned char*>(&address);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[3], 3);
}

// Whether a host that gave no echo reply is on: only an entry that its host
// confirmed since its probe began says so.
TEST(SweepDetails, OnButSilentNeedsAFreshConfirmation) {
    const struct {
        const char* what;
        NeighbourEntry entry;
        bool echoAnswered;
        bool onButSilent;
    } cases[] = {
        {"confirmed during the probe", Entry(NeighbourState::Reachable, 0), false, true},
        {"answered the echo as well", Entry(NeighbourState::Reachable, 0), true, false},
        {"confirmed long before", Entry(NeighbourState::Reachable, 3'600'000), false, false},
        {"no age known (wine)", Entry(NeighbourState::Reachable, -1), false, false},
        {"stale", Entry(NeighbourState::Stale, 0), false, false},
        {"static entry", Entry(NeighbourState::Static, 0), false, false},
        {"own address", Entry(NeighbourState::Own, 0), false, false},
        {"no answer to resolution", NeighbourEntry{NeighbourState::Failed}, false, false},
        {"no entry (behind a router)", NeighbourEntry{}, false, false},
    };
    for (const auto& c : cases) {
        Sweep sweep;
        sweep.neighbours.Set(AddressOf("10.0.0.5"), c.entry);
        if (c.echoAnswered) {
            sweep.echo.Answer("10.0.0.5", {1});
        }
        sweep.Run({"10.0.0.5"});
        const HostDetails* host = sweep.details.FindText("10.0.0.5");
        ASSERT_NE(host, nullptr) << c.what;
        EXPECT_EQ(host->onButSilent, c.onButSilent) << c.what;
        EXPECT_EQ(sweep.details.OnButSilentCount(), c.onButSilent ? 1U : 0U) << c.what;
    }
}

TEST(SweepDetails, OneOpenPerSweepAndAReadAfterEachProbeAndAtTheEnd) {
    Sweep sweep;
    sweep.details.BeginSweep();
    sweep.port.EchoProbe("10.0.0.1", 100);
    sweep.port.EchoProbe("10.0.0.2", 100);
    EXPECT_EQ(sweep.neighbours.opened, std::vector<std::uint32_t>{AddressOf("10.0.0.1")});
    EXPECT_EQ(sweep.neighbours.reads, 2);
    // A sweep started inside this one's pump does not run; it must not
    // clear or end this one.
    sweep.details.BeginSweep();
    EXPECT_FALSE(sweep.details.EndSweep());
    EXPECT_NE(sweep.details.FindText("10.0.0.1"), nullptr);
    EXPECT_TRUE(sweep.details.EndSweep());
    EXPECT_EQ(sweep.neighbours.reads, 4);
    EXPECT_EQ(sweep.neighbours.closes, 1);
    EXPECT_FALSE(sweep.details.EndSweep());
}

TEST(SweepDetails, ProbesOutsideASweepAndHostNamesAreNotRead) {
    Sweep sweep;
    sweep.port.EchoProbe("10.0.0.1", 100);
    sweep.details.BeginSweep();
    sweep.port.EchoProbe("www.example.org", 100);
    sweep.details.EndSweep();
    EXPECT_TRUE(sweep.neighbours.opened.empty());
    EXPECT_EQ(sweep.neighbours.reads, 0);
    EXPECT_EQ(sweep.details.FindText("10.0.0.1"), nullptr);
    // The probe's own result reaches the sweep unchanged.
    sweep.echo.Answer("10.0.0.9", {7});
    EXPECT_EQ(sweep.port.EchoProbe("10.0.0.9", 100).roundTripMs, 7);
}

TEST(SweepDetails, TheEndOfTheSweepCatchesLateAnswersAndKeepsWhatItSaw) {
    Sweep sweep;
    sweep.details.BeginSweep();
    sweep.neighbours.Set(AddressOf("10.0.0.1"), NeighbourEntry{NeighbourState::Incomplete});
    sweep.neighbours.Set(AddressOf("10.0.0.2"), Entry(NeighbourState::Reachable, 0));
    sweep.port.EchoProbe("10.0.0.1", 100);
    sweep.port.EchoProbe("10.0.0.2", 100);
    EXPECT_FALSE(sweep.details.FindText("10.0.0.1")->neighbour.hasMac);
    // Resolution of .1 answered after its delay; .2's entry lost its MAC.
    sweep.neighbours.Set(AddressOf("10.0.0.1"), Entry(NeighbourState::Reachable, 0, Local));
    sweep.neighbours.Set(AddressOf("10.0.0.2"), NeighbourEntry{NeighbourState::Failed});
    sweep.details.EndSweep();
    const HostDetails* late = sweep.details.FindText("10.0.0.1");
    EXPECT_TRUE(late->onButSilent);
    EXPECT_EQ(late->neighbour.mac, Local);
    const HostDetails* kept = sweep.details.FindText("10.0.0.2");
    EXPECT_TRUE(kept->onButSilent);
    EXPECT_EQ(kept->neighbour.mac, Cisco);
    EXPECT_EQ(sweep.details.OnButSilentCount(), 2U);
    // The next sweep starts empty.
    sweep.details.BeginSweep();
    EXPECT_EQ(sweep.details.FindText("10.0.0.1"), nullptr);
    EXPECT_EQ(sweep.details.OnButSilentCount(), 0U);
}

// An answer to address resolution that carries a group address (broadcast,
// multicast) or none at all is no host: no MAC and no verdict, on either
// system's table, and a host's MAC seen before stays.
TEST(SweepDetails, GroupAndZeroMacsAreNoHosts) {
    const struct {
        const char* what;
        MacAddress mac;
        bool host;
    } cases[] = {
        {"broadcast", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"IPv4 multicast", {0x01, 0x00, 0x5E, 0x00, 0x00, 0xFB}, false},
        {"IPv6 multicast", {0x33, 0x33, 0x00, 0x00, 0x00, 0x01}, false},
        {"a locally administered group", {0x03, 0x00, 0x00, 0x00, 0x00, 0x01}, false},
        {"all zeros", {0, 0, 0, 0, 0, 0}, false},
        {"a registered host", Cisco, true},
        {"a locally administered host", Local, true},
        {"a host whose octets are odd but the first", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
    };
    for (const auto& c : cases) {
        Sweep sweep;
        sweep.neighbours.Set(AddressOf("10.0.0.5"), Entry(NeighbourState::Reachable, 0, c.mac));
        sweep.Run({"10.0.0.5"});
        const HostDetails* host = sweep.details.FindText("10.0.0.5");
        ASSERT_NE(host, nullptr) << c.what;
        EXPECT_EQ(host->neighbour.hasMac, c.host) << c.what;
        EXPECT_EQ(host->onButSilent, c.host) << c.what;
        EXPECT_EQ(sweep.details.OnButSilentCount(), c.host ? 1U : 0U) << c.what;
        EXPECT_EQ(DetailCells(host)[0], c.host ? MacText(c.mac) : "") << c.what;
        EXPECT_EQ(InfoTip(host).empty(), !c.host) << c.what;
    }

    Sweep later;
    later.neighbours.Set(AddressOf("10.0.0.1"), Entry(NeighbourState::Reachable, 0));
    later.details.BeginSweep();
    later.port.EchoProbe("10.0.0.1", 100);
    later.neighbours.Set(AddressOf("10.0.0.1"),
                         Entry(NeighbourState::Reachable, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    later.details.EndSweep();
    EXPECT_EQ(later.details.FindText("10.0.0.1")->neighbour.mac, Cisco);

    // This machine's own address on a link without a MAC stays its own.
    Sweep own;
    own.neighbours.Set(AddressOf("10.0.0.1"), Entry(NeighbourState::Own, -1, {}));
    own.Run({"10.0.0.1"});
    EXPECT_EQ(own.details.FindText("10.0.0.1")->neighbour.state, NeighbourState::Own);
    EXPECT_FALSE(own.details.FindText("10.0.0.1")->neighbour.hasMac);
}

TEST(DetailTexts, MacAndMaker) {
    EXPECT_EQ(MacText(Cisco), "00:00:0C:12:34:56");
    EXPECT_EQ(MacText({0xFF, 0xAB, 0x00, 0x01, 0x9F, 0xE0}), "FF:AB:00:01:9F:E0");
    EXPECT_EQ(MakerText(Cisco), "Cisco Systems, Inc");
    EXPECT_EQ(MakerText(Local), layout::LocallyAdministered);
    // Universally administered, but in no registry.
    EXPECT_EQ(MakerText({0xFC, 0xFF, 0xFF, 0x00, 0x00, 0x01}), "");
}

TEST(DetailTexts, TipsAndCells) {
    HostDetails silent{AddressOf("10.0.0.2"), Entry(NeighbourState::Reachable, 0), true, ""};
    EXPECT_EQ(InfoTip(&silent), "MAC地址：00:00:0C:12:34:56\n厂商：Cisco Systems, Inc\n" +
                                    std::string(layout::OnButSilent));
    HostDetails own{AddressOf("10.0.0.1"), Entry(NeighbourState::Own, -1, Local), false, "lab-a"};
    EXPECT_EQ(InfoTip(&own), "MAC地址：02:42:AC:11:00:02（本机）\n厂商：" +
                                 std::string(layout::LocallyAdministered) + "\n主机名：lab-a");
    const auto cells = DetailCells(&own);
    EXPECT_EQ(cells[0], "02:42:AC:11:00:02");
    EXPECT_EQ(cells[2], "lab-a");
    HostDetails unknown{AddressOf("10.9.0.1"), NeighbourEntry{}, false, ""};
    EXPECT_EQ(InfoTip(&unknown), "");
    EXPECT_EQ(InfoTip(nullptr), "");
    EXPECT_EQ(DetailCells(nullptr), (std::array<std::string, 4>{}));
    EXPECT_EQ(SilentHostsNote(0), "");
    EXPECT_EQ(SilentHostsNote(3),
              "另有 3 台主机应答了ARP但未应答Ping；取消“只显示在线主机”即可列出它们。");
    EXPECT_EQ(NamesFoundStatus(0), "主机名查询完成，找到 0 个。");
    EXPECT_EQ(NamesFoundStatus(254), "主机名查询完成，找到 254 个。");
}

TEST(DetailTexts, CopiesAndFilesCarryTheDetailsGuardedAgainstFormulas) {
    Sweep sweep;
    sweep.neighbours.Set(AddressOf("10.0.0.1"), Entry(NeighbourState::Reachable, 0));
    sweep.echo.Answer("10.0.0.1", {3});
    sweep.Run({"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4", "10.0.0.5"});
    sweep.details.SetName(AddressOf("10.0.0.1"), "=HYPERLINK(\"x\")");
    sweep.details.SetName(AddressOf("10.0.0.2"), "+cmd");
    sweep.details.SetName(AddressOf("10.0.0.3"), "-1");
    sweep.details.SetName(AddressOf("10.0.0.4"), "@sum");
    sweep.details.SetName(AddressOf("10.0.0.5"), "a=b");
    table::HostTable rows{{"IP地址", "延迟(ms)"},
                          {{"10.0.0.1", "3"},
                           {"10.0.0.2", "-1"},
                           {"10.0.0.3", "-1"},
                           {"10.0.0.4", "-1"},
                           {"10.0.0.5", "-1"}},
                          {true, false, false, false, false}};
    app::AddDetailColumns(rows, sweep.details, HostHistory{});
    EXPECT_EQ(table::AllText(rows, "\n"),
              "IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化\n"
              "10.0.0.1\t3\t00:00:0C:12:34:56\tCisco Systems, Inc\t'=HYPERLINK(\"x\")\t\n"
              "10.0.0.2\t-1\t\t\t'+cmd\t\n10.0.0.3\t-1\t\t\t-1\t\n10.0.0.4\t-1\t\t\t'@sum\t\n"
              "10.0.0.5\t-1\t\t\ta=b\t");
    EXPECT_EQ(table::CsvText(rows),
              "\xEF\xBB\xBFIP地址,延迟(ms),MAC地址,厂商,主机名,变化\r\n"
              "10.0.0.1,3,00:00:0C:12:34:56,\"Cisco Systems, Inc\",\"'=HYPERLINK(\"\"x\"\")\",\r\n"
              "10.0.0.2,-1,,,'+cmd,\r\n10.0.0.3,-1,,,-1,\r\n10.0.0.4,-1,,,'@sum,\r\n"
              "10.0.0.5,-1,,,a=b,\r\n");
}

// Wakes the test's thread as the window's would be woken.
class Waker {
  public:
    void Wake() {
        const std::lock_guard lock(mutex_);
        ++wakes_;
        woken_.notify_all();
    }
    void WaitFor(int wakes) {
        std::unique_lock lock(mutex_);
        woken_.wait(lock, [&] { return wakes_ >= wakes; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable woken_;
    int wakes_ = 0;
};

TEST(NameLookups, NamesFillInAndTheLookupEnds) {
    Sweep sweep;
    sweep.Run({"10.0.0.1", "10.0.0.2"});
    NameLookups names(sweep.details, [](std::uint32_t address, std::stop_token) {
        return address == AddressOf("10.0.0.1") ? std::string("host-a") : std::string();
    });
    Waker waker;
    names.Start({AddressOf("10.0.0.1"), AddressOf("10.0.0.2")}, [&] { waker.Wake(); });
    EXPECT_TRUE(names.Running());
    std::vector<std::uint32_t> shown;
    for (int wakes = 1; names.Running(); ++wakes) {
        waker.WaitFor(wakes);
        for (const std::uint32_t address : names.Collect()) {
            shown.push_back(address);
        }
    }
    EXPECT_EQ(shown.size(), 2U);
    EXPECT_EQ(sweep.details.FindText("10.0.0.1")->name, "host-a");
    EXPECT_EQ(sweep.details.FindText("10.0.0.2")->name, "");
}

TEST(NameLookups, CancelStartsNoLookupAndNothingIsNotRunning) {
    Sweep sweep;
    sweep.Run({"10.0.0.1"});
    std::atomic<int> looked{0};
    NameLookups names(sweep.details, [&](std::uint32_t, std::stop_token stop) {
        ++looked;
        while (!stop.stop_requested()) {
            std::this_thread::yield();
        }
        return std::string("late");
    });
    names.Start({}, [] {});
    EXPECT_FALSE(names.Running());
    names.Start({AddressOf("10.0.0.1")}, [] {});
    names.Cancel();
    EXPECT_FALSE(names.Running());
    EXPECT_TRUE(names.Collect().empty());
    EXPECT_EQ(sweep.details.FindText("10.0.0.1")->name, "");
}

}  // namespace
}  // namespace pelnor::details
