// NeighbourReader against the namespace lab, with two networks directly
// attached to the scan namespace:
//   s0 10.76.0.2 (MAC 02:76:00:00:00:02) ── r0 10.76.0.1, the router, MAC 00:00:0c:12:34:56
//   n0 10.79.0.2                          ── n1 10.79.0.1 in the hosts namespace,
//                                            which drops every echo request
// and 10.77.0.0/24 behind the router; nobody has 10.76.0.10, whose entries
// a test writes.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "probe/echo_probe.h"
#include "probe/neighbours.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "ui/details/host_details.h"

namespace pelnor {
namespace {

using lab::Lab;
using lab::Ns;
using Clock = std::chrono::steady_clock;

constexpr MacAddress RouterMac = {0x00, 0x00, 0x0c, 0x12, 0x34, 0x56};
constexpr MacAddress ScanMac = {0x02, 0x76, 0x00, 0x00, 0x00, 0x02};
constexpr MacAddress StaticMac = {0x00, 0x00, 0x0c, 0xaa, 0xbb, 0xcc};
const std::string Router = lab::RouterAddress;
const std::string Scan = lab::ScanAddress;
const std::string Quiet = "10.79.0.1";  // answers ARP, drops ping
const std::string StaticSilent = "10.76.0.9";
const std::string BehindRouter = lab::HostAddress(1);

std::uint32_t Address(const std::string& dotted) {
    return inet_addr(dotted.c_str());
}

std::string Text(const MacAddress& mac) {
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

class NeighboursLab : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (Lab::Available()) {
            return;
        }
        lab_ = Lab::Create({2}, &error_);
        if (!lab_) {
            return;
        }
        const auto run = [](Ns ns, const std::string& commands) {
            const lab::RunResult result = lab_->ExecIn(ns, {"ip", "-batch", "-"}, commands);
            if (result.exitCode != 0) {
                error_ = "ip -batch failed: " + result.output;
            }
            return result.exitCode == 0;
        };
        const bool built = run(Ns::Router, "link set r0 address " + Text(RouterMac) + "\n") &&
                           run(Ns::Scan, "link set s0 address " + Text(ScanMac) + "\n" +
                                             "link add name n0 type veth peer name n1 netns " +
                                             lab_->NetnsPath(Ns::Hosts) + "\n" +
                                             "addr add 10.79.0.2/24 dev n0\n"
                                             "link set n0 up\n"
                                             "neigh add " +
                                             StaticSilent + " lladdr " + Text(StaticMac) +
                                             " dev s0 nud permanent\n") &&
                           run(Ns::Hosts, "addr add " + Quiet + "/24 dev n1\nlink set n1 up\n") &&
                           lab_->WriteSysctl(Ns::Hosts, "net/ipv4/icmp_echo_ignore_all", "1") &&
                           WaitUntilUp();
        if (!built) {
            lab_.reset();
        }
    }
    static void TearDownTestSuite() { lab_.reset(); }

    // The new link drops what it is given until its queue is there.
    static bool WaitUntilUp() { return lab_->WaitForLink(Ns::Scan, "n0", &error_); }

    void SetUp() override {
        if (auto why = Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        ASSERT_TRUE(lab_) << error_;
        // Each test resolves afresh: no entry from an earlier test answers for it
        // (static entries stay).
        for (const char* link : {"s0", "n0"}) {
            lab_->ExecIn(Ns::Scan, {"ip", "neigh", "flush", "dev", link});
        }
    }

    static std::unique_ptr<Lab> lab_;
    static std::string error_;
};

std::unique_ptr<Lab> NeighboursLab::lab_;
std::string NeighboursLab::error_;

std::int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

TEST_F(NeighboursLab, AnsweringHostShowsItsMacAfterAnEcho) {
    auto inScan = lab_->EnterScan();
    NeighbourReader reader(Address(Router));
    EXPECT_EQ(reader.Read(Address(Router)).state, NeighbourState::None);
    const auto start = Clock::now();
    ASSERT_GE(EchoProbe(Router, 2000), 0);
    const NeighbourEntry entry = reader.Read(Address(Router));
    EXPECT_EQ(entry.state, NeighbourState::Reachable);
    ASSERT_TRUE(entry.hasMac);
    EXPECT_EQ(entry.mac, RouterMac);
    EXPECT_TRUE(AnsweredDuringProbe(entry, MsSince(start)));
}

// Reachable and confirmed since the probe started: on, though it drops ping.
// A second probe finds the entry unchanged, confirmed before it: no evidence.
TEST_F(NeighboursLab, HostThatDropsPingAnsweredArpDuringItsProbe) {
    auto inScan = lab_->EnterScan();
    NeighbourReader reader(Address(Quiet));
    auto start = Clock::now();
    EXPECT_EQ(EchoProbe(Quiet, 300), -1);
    NeighbourEntry entry = reader.Read(Address(Quiet));
    EXPECT_EQ(entry.state, NeighbourState::Reachable);
    EXPECT_TRUE(entry.hasMac);
    EXPECT_GE(entry.confirmedAgeMs, 0);
    EXPECT_TRUE(AnsweredDuringProbe(entry, MsSince(start)));

    start = Clock::now();
    EXPECT_EQ(EchoProbe(Quiet, 300), -1);
    entry = reader.Read(Address(Quiet));
    EXPECT_EQ(entry.state, NeighbourState::Reachable);
    EXPECT_GE(entry.confirmedAgeMs, 300);
    EXPECT_FALSE(AnsweredDuringProbe(entry, MsSince(start)));
}

TEST_F(NeighboursLab, StaticEntryOfASilentAddressIsNoEvidence) {
    auto inScan = lab_->EnterScan();
    NeighbourReader reader(Address(Router));
    const auto start = Clock::now();
    EXPECT_EQ(EchoProbe(StaticSilent, 200), -1);
    const NeighbourEntry entry = reader.Read(Address(StaticSilent));
    EXPECT_EQ(entry.state, NeighbourState::Static);
    EXPECT_TRUE(entry.hasMac);
    EXPECT_EQ(entry.mac, StaticMac);
    EXPECT_EQ(entry.confirmedAgeMs, -1);
    EXPECT_FALSE(AnsweredDuringProbe(entry, MsSince(start)));
}

TEST_F(NeighboursLab, AddressBehindTheRouterHasNoEntry) {
    auto inScan = lab_->EnterScan();
    NeighbourReader reader(Address(BehindRouter));
    EchoProbe(BehindRouter, 300);
    const NeighbourEntry entry = reader.Read(Address(BehindRouter));
    EXPECT_EQ(entry.state, NeighbourState::None);
    EXPECT_FALSE(entry.hasMac);
    // The router itself, on the way, was resolved: its entry is on s0, which
    // this reader does not read.
    EXPECT_EQ(reader.Read(Address(Router)).state, NeighbourState::None);
}

// This machine's row, whether the range starts below it or at it.
TEST_F(NeighboursLab, OwnAddressShowsItsInterfacesMac) {
    auto inScan = lab_->EnterScan();
    for (const std::string& first : {Router, Scan}) {
        NeighbourReader reader(Address(first));
        const NeighbourEntry own = reader.Read(Address(Scan));
        EXPECT_EQ(own.state, NeighbourState::Own) << first;
        EXPECT_TRUE(own.hasMac) << first;
        EXPECT_EQ(own.mac, ScanMac) << first;
        ASSERT_GE(EchoProbe(Router, 2000), 0);
        EXPECT_EQ(reader.Read(Address(Router)).mac, RouterMac) << first;
    }
    NeighbourReader loopback(Address("127.0.0.1"));
    const NeighbourEntry own = loopback.Read(Address("127.0.0.1"));
    EXPECT_EQ(own.state, NeighbourState::Own);
    EXPECT_FALSE(own.hasMac);
}

// Stands for a probe that a host answers by resolution with the MAC given:
// the kernel's table gets that entry, confirmed during the probe.
class ResolvedDuringProbe final : public EchoPort {
  public:
    ResolvedDuringProbe(const Lab& lab, std::string mac) : lab_(lab), mac_(std::move(mac)) {}
    EchoOutcome EchoProbe(const std::string& hostText, std::int32_t) override {
        const lab::RunResult result = lab_.ExecIn(
            Ns::Scan,
            {"ip", "neigh", "replace", hostText, "lladdr", mac_, "dev", "s0", "nud", "reachable"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return {};
    }

  private:
    const Lab& lab_;
    std::string mac_;
};

// The table holds what resolution gave, a group address too; the host's
// details take none of it: no MAC, no "on, but does not answer ping".
TEST_F(NeighboursLab, GroupOrZeroMacInTheTableIsNoHost) {
    auto inScan = lab_->EnterScan();
    const std::string address = "10.76.0.10";
    for (const std::string mac :
         {"ff:ff:ff:ff:ff:ff", "01:00:5e:00:00:fb", "33:33:00:00:00:01", "00:00:00:00:00:00"}) {
        ResolvedDuringProbe resolved(*lab_, mac);
        details::SweepDetails details(details::SystemNeighbourPort());
        details::DetailedEchoPort port(resolved, details);
        details.BeginSweep();
        port.EchoProbe(address, 100);
        NeighbourReader reader(Address(address));
        const NeighbourEntry entry = reader.Read(Address(address));
        EXPECT_EQ(entry.state, NeighbourState::Reachable) << mac;
        EXPECT_TRUE(entry.hasMac) << mac;
        EXPECT_EQ(Text(entry.mac), mac);
        details.EndSweep();
        details.FinishEnd(true);
        const details::HostDetails* host = details.FindText(address);
        ASSERT_NE(host, nullptr) << mac;
        EXPECT_FALSE(host->neighbour.hasMac) << mac;
        EXPECT_FALSE(host->onButSilent) << mac;
        EXPECT_EQ(details.OnButSilentCount(), 0u) << mac;
    }
}

}  // namespace
}  // namespace pelnor
