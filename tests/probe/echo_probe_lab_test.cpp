// EchoProbe against the namespace lab: real packets, but only inside
// namespaces this test builds.
#include <grp.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "core/text_codec.h"
#include "probe/echo_probe.h"
#include "testbed/lab.h"
#include "testbed/require.h"

namespace pelnor {
namespace {

using lab::HostAddress;
using lab::Lab;
using lab::UnreachableAddress;
using Clock = std::chrono::steady_clock;

static_assert(DefaultEchoTimeoutMs == 10000);

// 10.77.0.1 .. 10.77.0.8 answer; 10.77.0.9 and above are silent.
constexpr int AnsweringHosts = 8;
const std::string LiveHost = HostAddress(1);
const std::string SilentHost = HostAddress(20);

constexpr std::int64_t NobodyId = 65534;

std::int64_t MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// A silent host gives -1 after the timeout: never before it, and not much
// after it even on a loaded machine.
void ExpectSilentFor(std::int32_t timeoutMs) {
    const auto start = Clock::now();
    EXPECT_EQ(EchoProbe(SilentHost, timeoutMs), -1);
    const std::int64_t elapsed = MsSince(start);
    EXPECT_GE(elapsed, timeoutMs);
    EXPECT_LT(elapsed, timeoutMs + 2000);
}

class LabTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!Lab::Available()) {
            lab_ = Lab::Create({AnsweringHosts}, &error_);
        }
    }
    static void TearDownTestSuite() { lab_.reset(); }

    void SetUp() override {
        if (auto why = Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        ASSERT_TRUE(lab_) << error_;
    }

    static std::unique_ptr<Lab> lab_;
    static std::string error_;
};

std::unique_ptr<Lab> LabTest::lab_;
std::string LabTest::error_;

// Root takes a ping socket when ping_group_range admits gid 0, else a raw one.
enum class SocketPath { Datagram, Raw };

void PrintTo(SocketPath path, std::ostream* os) {
    *os << (path == SocketPath::Datagram ? "datagram" : "raw");
}

class BothPaths : public LabTest, public ::testing::WithParamInterface<SocketPath> {
  protected:
    void SetUp() override {
        LabTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        const bool datagram = GetParam() == SocketPath::Datagram;
        ASSERT_TRUE(lab_->SetPingGroupRange(datagram ? 0 : 1, 0));
    }
};

TEST_P(BothPaths, LiveHostAnswersWithASmallTime) {
    auto inScan = lab_->EnterScan();
    const EchoOutcome outcome = EchoProbeOutcome(LiveHost, 2000);
    EXPECT_GE(outcome.roundTripMs, 0);
    EXPECT_LT(outcome.roundTripMs, 1000);
    EXPECT_EQ(outcome.failure, ProbeFailure::None);
}

// On a raw socket the request itself comes back on loopback first. A reply
// within the millisecond reads 0, an answer like any other; a few tries
// leave room for a busy machine.
TEST_P(BothPaths, LoopbackAnswersWithinTheMillisecondAsZero) {
    auto inScan = lab_->EnterScan();
    std::int32_t fastest = 1000;
    for (int attempt = 0; attempt < 5 && fastest != 0; ++attempt) {
        const std::int32_t ms = EchoProbe("127.0.0.1", 2000);
        ASSERT_GE(ms, 0);
        fastest = std::min(fastest, ms);
    }
    EXPECT_EQ(fastest, 0);
}

TEST_P(BothPaths, SilentAddressGivesMinusOneAfterTheTimeout) {
    auto inScan = lab_->EnterScan();
    ExpectSilentFor(300);
}

TEST_P(BothPaths, UnreachableErrorCountsAsAnswer) {
    auto inScan = lab_->EnterScan();
    const auto start = Clock::now();
    const std::int32_t ms = EchoProbe(UnreachableAddress(5), 3000);
    EXPECT_GE(ms, 0);
    EXPECT_LE(ms, MsSince(start));
    EXPECT_LT(ms, 1000);
}

TEST_P(BothPaths, TimeoutZeroTakesOnlyWhatIsAlreadyThere) {
    auto inScan = lab_->EnterScan();
    for (const std::string& host : {LiveHost, SilentHost}) {
        const auto start = Clock::now();
        const std::int32_t ms = EchoProbe(host, 0);
        EXPECT_LT(MsSince(start), 200) << host;
        EXPECT_GE(ms, -1) << host;
        if (host == SilentHost) {
            EXPECT_EQ(ms, -1);
        }
    }
}

TEST_P(BothPaths, DefaultTimeoutWaitsForAnAnsweringHost) {
    auto inScan = lab_->EnterScan();
    EXPECT_GE(EchoProbe(LiveHost), 0);
}

// Other requests of this process share its identifier on a raw socket: their
// replies and errors reach every raw socket and must not end this wait.
TEST_P(BothPaths, StrayRepliesDoNotEndTheWait) {
    std::atomic<bool> stop{false};
    std::atomic<int> strays{0};
    std::thread noise([&] {
        auto inScan = lab_->EnterScan();
        while (!stop) {
            if (EchoProbe(strays % 2 == 0 ? LiveHost : UnreachableAddress(7), 1000) >= 0) {
                ++strays;
            }
        }
    });
    {
        auto inScan = lab_->EnterScan();
        ExpectSilentFor(500);
    }
    stop = true;
    noise.join();
    EXPECT_GT(strays, 2) << "the noise thread got no answers";
}

INSTANTIATE_TEST_SUITE_P(Sockets, BothPaths,
                         ::testing::Values(SocketPath::Datagram, SocketPath::Raw),
                         [](const auto& info) {
                             return info.param == SocketPath::Datagram ? "Datagram" : "Raw";
                         });

struct AddressForm {
    const char* name;
    const char* text;
    bool answers;
};

void PrintTo(const AddressForm& form, std::ostream* os) {
    *os << form.text;
}

class AddressForms : public LabTest, public ::testing::WithParamInterface<AddressForm> {};

// 10.77.0.8 answers and 10.77.0.10 is silent, so a part read as decimal
// instead of octal shows.
TEST_P(AddressForms, FollowInetAddrRules) {
    auto inScan = lab_->EnterScan();
    const std::int32_t ms = EchoProbe(GetParam().text, 500);
    if (GetParam().answers) {
        EXPECT_GE(ms, 0);
    } else {
        EXPECT_EQ(ms, -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, AddressForms,
                         ::testing::Values(AddressForm{"OctalPart", "10.77.0.010", true},
                                           AddressForm{"Hexadecimal", "0xa.0x4d.0.0x8", true},
                                           AddressForm{"ThreeParts", "10.77.8", true},
                                           AddressForm{"TwoParts", "10.5046280", true},
                                           AddressForm{"OneNumber", "172818440", true},
                                           AddressForm{"DecimalTen", "10.77.0.10", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class NoRequest : public LabTest, public ::testing::WithParamInterface<const char*> {};

// Neither a name without an address nor a dotted text that inet_addr rejects
// sends anything; the long timeout shows that nothing waits for it either.
TEST_P(NoRequest, UnresolvableTextSendsNoPacket) {
    auto inScan = lab_->EnterScan();
    const std::uint64_t before = lab_->ScanTxPackets();
    const auto start = Clock::now();
    const EchoOutcome outcome = EchoProbeOutcome(GetParam(), 10000);
    EXPECT_EQ(outcome.roundTripMs, -1);
    EXPECT_LT(MsSince(start), 5000);
    EXPECT_EQ(lab_->ScanTxPackets(), before);
    EXPECT_EQ(outcome.failure, ProbeFailure::None);

    // The counter does see a probe.
    EXPECT_GE(EchoProbe(LiveHost, 2000), 0);
    EXPECT_GT(lab_->ScanTxPackets(), before);
}

INSTANTIATE_TEST_SUITE_P(Texts, NoRequest,
                         ::testing::Values("no-such-host.invalid", "10.77.0.300", ""),
                         [](const auto& info) {
                             const std::string text = info.param;
                             return text.empty()     ? std::string("Empty")
                                    : text[0] == '1' ? std::string("PartAbove255")
                                                     : std::string("UnknownName");
                         });

struct ResolvedName {
    const char* name;
    std::string hostsFile;
    std::string hostText;  // in the program's code page
    bool answers;
    const char* locale = "C";  // the child's, for everything
};

// 测试主机 as the resolver looks it up: its international (IDN) form.
const std::string ChineseName = Utf8ToText("测试主机");
const std::string ChineseNameIdn = "xn--tiq422dcjers9a";

void PrintTo(const ResolvedName& row, std::ostream* os) {
    *os << row.hostText;
}

class NameResolution : public LabTest, public ::testing::WithParamInterface<ResolvedName> {};

// With a hosts file of the test's own. LiveHost answers and SilentHost does
// not, so the result shows which address was probed.
TEST_P(NameResolution, ProbesTheFirstAddressOfTheName) {
    const ResolvedName& row = GetParam();
    const int status = lab_->ForkIn(lab::Ns::Scan, [&] {
        if (!lab::UseOwnHostsFile(row.hostsFile)) {
            return 10;
        }
        if (std::setlocale(LC_ALL, row.locale) == nullptr) {
            return 12;
        }
        const std::int32_t ms = EchoProbe(row.hostText, row.answers ? 2000 : 300);
        return (ms >= 0) == row.answers ? 0 : 11;
    });
    if (status == 10) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsRoot,
                          "cannot give a child its own mount namespace and hosts file here");
    }
    EXPECT_EQ(status, 0) << "11: the other address was probed; 12: no locale " << row.locale;
}

INSTANTIATE_TEST_SUITE_P(
    Names, NameResolution,
    ::testing::Values(
        ResolvedName{"FirstAnswers", LiveHost + " multi\n" + SilentHost + " multi\n", "multi",
                     true},
        ResolvedName{"FirstSilent", SilentHost + " multi\n" + LiveHost + " multi\n", "multi",
                     false},
        // inet_addr rejects it (a part above 255, five parts), so it is a name.
        ResolvedName{"RejectedDottedText", LiveHost + " 10.77.0.300.test\n", "10.77.0.300.test",
                     true},
        // A name beyond ASCII, whatever the locale; its own bytes
        // are never looked up.
        ResolvedName{"ChineseNameInTheCLocale", LiveHost + " " + ChineseNameIdn + "\n", ChineseName,
                     true},
        ResolvedName{"ChineseNameInAUtf8Locale", LiveHost + " " + ChineseNameIdn + "\n",
                     ChineseName, true, "C.UTF-8"},
        ResolvedName{"ChineseNameByItsOwnBytes", LiveHost + " " + ChineseName + "\n", ChineseName,
                     false},
        ResolvedName{"ChineseNameNotInTheHostsFile", LiveHost + " lab-host\n", ChineseName, false}),
    [](const auto& info) { return std::string(info.param.name); });

class SendFails : public LabTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SendFails, ReturnsAtOnce) {
    auto inScan = lab_->EnterScan();
    const auto start = Clock::now();
    const EchoOutcome outcome = EchoProbeOutcome(GetParam(), 5000);
    EXPECT_EQ(outcome.roundTripMs, -1);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(outcome.failure, ProbeFailure::None);
}

INSTANTIATE_TEST_SUITE_P(Targets, SendFails,
                         ::testing::Values("255.255.255.255", "10.76.0.255", "10.99.0.1"),
                         [](const auto& info) {
                             const std::string text = info.param;
                             return text == "10.99.0.1" ? std::string("NoRoute")
                                    : text[0] == '2'    ? std::string("Broadcast")
                                                        : std::string("SubnetBroadcast");
                         });

// Child processes that give up root, so that the test process keeps it.
bool DropToNobody(bool keepCapabilities) {
    if (keepCapabilities && prctl(PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0) {
        return false;
    }
    const gid_t gid = static_cast<gid_t>(NobodyId);
    const uid_t uid = static_cast<uid_t>(NobodyId);
    return setgroups(0, nullptr) == 0 && setresgid(gid, gid, gid) == 0 &&
           setresuid(uid, uid, uid) == 0;
}

bool GetCapabilities(__user_cap_data_struct (&data)[2]) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return syscall(SYS_capget, &header, data) == 0;
}

constexpr std::uint32_t NetRawBit = 1u << CAP_NET_RAW;

TEST_F(LabTest, UnprivilegedProcessUsesThePingSocket) {
    ASSERT_TRUE(lab_->SetPingGroupRange(NobodyId, NobodyId));
    const int status = lab_->ForkIn(lab::Ns::Scan, [] {
        if (!DropToNobody(false)) {
            return 10;
        }
        const EchoOutcome outcome = EchoProbeOutcome(LiveHost, 2000);
        if (outcome.roundTripMs < 0 || outcome.failure != ProbeFailure::None) {
            return 11;
        }
        if (EchoProbe(UnreachableAddress(3), 2000) < 0) {
            return 12;  // the error queue
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << "10: drop failed, 11: no reply, 12: no unreachable error";
}

TEST_F(LabTest, NoIcmpSocketAtAllIsReported) {
    ASSERT_TRUE(lab_->SetPingGroupRange(1, 0));
    const int status = lab_->ForkIn(lab::Ns::Scan, [] {
        if (!DropToNobody(false)) {
            return 10;
        }
        const EchoOutcome refused = EchoProbeOutcome(LiveHost, 500);
        if (refused.roundTripMs != -1 || refused.failure != ProbeFailure::NoPermission) {
            return 11;
        }
        // A name without an address fails before any socket is asked for.
        const EchoOutcome unresolved = EchoProbeOutcome("no-such-host.invalid", 500);
        if (unresolved.roundTripMs != -1 || unresolved.failure != ProbeFailure::None) {
            return 13;
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << "10: drop failed, 11: not NoPermission, 13: not an ordinary failure";
}

// Like a ping binary with a file capability: CAP_NET_RAW permitted only.
TEST_F(LabTest, PermittedNetRawIsRaisedOnlyForTheSocket) {
    ASSERT_TRUE(lab_->SetPingGroupRange(1, 0));
    const int status = lab_->ForkIn(lab::Ns::Scan, [] {
        if (!DropToNobody(true)) {
            return 10;
        }
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        data[0].permitted = NetRawBit;
        if (syscall(SYS_capset, &header, data) != 0) {
            return 11;
        }
        const EchoOutcome outcome = EchoProbeOutcome(LiveHost, 2000);
        if (outcome.roundTripMs < 0 || outcome.failure != ProbeFailure::None) {
            return 12;
        }
        __user_cap_data_struct after[2]{};
        if (!GetCapabilities(after) || (after[0].effective & NetRawBit) != 0 ||
            (after[0].permitted & NetRawBit) == 0) {
            return 13;
        }
        return 0;
    });
    EXPECT_EQ(status, 0) << "10: drop failed, 11: capset failed, 12: no reply, "
                            "13: capability left effective";
}

}  // namespace
}  // namespace pelnor

namespace pelnor {
namespace {

// The fixture itself, as sweeps will use it: every address of a full subnet
// answers, and the unreachable route answers every probe without rate limit.
TEST(LabFixture, FullSubnetAndUnreachableRouteAnswerEveryProbe) {
    if (auto why = Lab::Available()) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
    }
    std::string error;
    const auto full = Lab::Create({lab::MaxHosts}, &error);
    ASSERT_TRUE(full) << error;
    auto inScan = full->EnterScan();
    for (int last : {1, 128, lab::MaxHosts}) {
        EXPECT_GE(EchoProbe(HostAddress(last), 2000), 0) << last;
    }
    int answered = 0;
    for (int last = 1; last <= 40; ++last) {
        answered += EchoProbe(UnreachableAddress(last), 2000) >= 0 ? 1 : 0;
    }
    EXPECT_EQ(answered, 40);
}

// A fresh lab: errors of the other unreachable subnet use up this route's allowance.
TEST(LabFixture, UnreachableRouteAnswers) {
    if (auto why = Lab::Available()) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
    }
    std::string error;
    const auto fresh = Lab::Create({}, &error);
    ASSERT_TRUE(fresh) << error;
    auto inScan = fresh->EnterScan();
    const std::int32_t ms = EchoProbe(lab::UnreachableRouteAddress(5), 3000);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 1000);
}

}  // namespace
}  // namespace pelnor
