// The system's wake-up sender in the lab, run by nobody with no capability
// left: it finds the subnet of the route to the host and sends to its
// broadcast, which a listener in the hosts namespace receives; with no route
// the system's reason comes back.
//
//   scan  n0 10.81.0.130/25 ── n1 10.81.0.129/25  hosts
#include <arpa/inet.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "probe/wake_on_lan.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "tests/ui/wake_lab.h"

namespace pelnor {
namespace {

using lab::Ns;

constexpr uid_t Nobody = 65534;
constexpr MacAddress HostMac{0x00, 0x00, 0x0C, 0x81, 0x00, 0x81};

std::uint32_t Address(const char* dotted) {
    in_addr address{};
    inet_pton(AF_INET, dotted, &address);
    return address.s_addr;
}

// Gives up root for good: no groups, nobody's ids, no capabilities.
bool BecomeNobody() {
    return setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, Nobody) == 0 &&
           setresuid(Nobody, Nobody, Nobody) == 0 && geteuid() == Nobody;
}

class WakeLab : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = lab::Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        lab_ = lab::Lab::Create({.answeringHosts = 1}, &error);
        ASSERT_TRUE(lab_) << error;
        lab::RunResult made = lab_->ExecIn(Ns::Scan, {"ip", "-batch", "-"},
                                           "link add name n0 type veth peer name n1 netns " +
                                               lab_->NetnsPath(Ns::Hosts) +
                                               "\naddr add 10.81.0.130/25 dev n0\n"
                                               "link set n0 up\n");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        made = lab_->ExecIn(Ns::Hosts, {"ip", "-batch", "-"},
                            "addr add 10.81.0.129/25 dev n1\nlink set n1 up\n");
        ASSERT_EQ(made.exitCode, 0) << made.output;
        ASSERT_TRUE(lab_->WaitForLink(Ns::Scan, "n0", &error)) << error;
        const lab::Lab::Entered inHosts = lab_->Enter(Ns::Hosts);
        listener_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener_, 0);
        const int on = 1;
        ASSERT_EQ(setsockopt(listener_, IPPROTO_IP, IP_PKTINFO, &on, sizeof on), 0);
        sockaddr_in place{};
        place.sin_family = AF_INET;
        place.sin_port = htons(wake::Port);
        ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&place), sizeof place), 0);
        timeval wait{5, 0};
        ASSERT_EQ(setsockopt(listener_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait), 0);
    }
    void TearDown() override {
        if (listener_ >= 0) {
            close(listener_);
        }
    }

    std::unique_ptr<lab::Lab> lab_;
    int listener_ = -1;
};

TEST_F(WakeLab, NobodySendsToTheBroadcastOfTheRoutesSubnet) {
    // The child reports by its exit code: 0 sent there, 1 not nobody, 2 not
    // sent, 3 sent to another address.
    const int status = lab_->ForkIn(Ns::Scan, [] {
        if (!BecomeNobody()) {
            return 1;
        }
        const wake::SendOutcome outcome =
            wake::SystemWakePort().Send(Address("10.81.0.129"), HostMac);
        if (!outcome.sent) {
            std::fprintf(stderr, "not sent: %s\n", outcome.reason.c_str());
            return 2;
        }
        return outcome.broadcast == Address("10.81.0.255") ? 0 : 3;
    });
    ASSERT_EQ(status, 0);
    const std::optional<wake_lab::Datagram> got = wake_lab::ReceiveDatagram(listener_, 0);
    ASSERT_TRUE(got) << std::strerror(errno);
    ASSERT_EQ(got->bytes.size(), wake::PacketSize);
    const wake::Packet expected = wake::MagicPacket(HostMac);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), got->bytes.begin()));
    // The upper half of 10.81.0.0/24 as a /25: its broadcast is .255, the
    // lower half's would be .127.
    EXPECT_EQ(got->to, "10.81.0.255");
}

TEST_F(WakeLab, NoRouteGivesTheSystemsReason) {
    // The scan namespace has no default route.
    const int status = lab_->ForkIn(Ns::Scan, [] {
        const wake::SendOutcome outcome =
            wake::SystemWakePort().Send(Address("192.0.2.7"), HostMac);
        return !outcome.sent && outcome.reason == std::strerror(ENETUNREACH) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace pelnor
