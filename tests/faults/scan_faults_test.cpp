// Sends that fail, neighbours that never answer, and long runs: the probe
// gives -1 for the address alone, the sweep goes on, and nothing piles up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text_codec.h"
#include "probe/echo_probe.h"
#include "scan/scan.h"
#include "testbed/headless_window.h"
#include "testbed/hostile_lab.h"
#include "testbed/require.h"
#include "testbed/said.h"
#include "ui/qt/qt_event_loop.h"

namespace pelnor::faults {
namespace {

using Clock = std::chrono::steady_clock;

// Well under the timeouts used here; not a benchmark.
constexpr long AtOnceMs = 300;

long MsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// The scan namespace's own link is 10.76.0.0/24; these take one address of it
// each, or a network of their own, so that sends fail in every way the
// kernel knows.
const char* const FailingRoutes =
    "route add unreachable 10.76.0.3/32\n"
    "route add prohibit 10.76.0.4/32\n"
    "route add blackhole 10.76.0.5/32\n"
    "route add throw 10.76.0.6/32\n"
    "link add fd0 type veth peer name fd1\n"
    "addr add 10.79.0.1/24 dev fd0\n"
    "link set fd0 up\n"
    "route add 10.79.1.0/24 via 10.79.0.2\n"
    "link add fc0 type veth peer name fc1\n"
    "addr add 10.79.2.1/24 dev fc0\n"
    "link set fc0 up\n"
    "link set fd0 down\n";

struct SendCase {
    const char* what;
    const char* address;
    bool atOnce;  // -1 well before the timeout; else -1 after it
};

const std::vector<SendCase> SendCases = {
    {"unreachable route", "10.76.0.3", true},
    {"prohibit route", "10.76.0.4", true},
    {"blackhole route", "10.76.0.5", true},
    {"no route (throw)", "10.76.0.6", true},
    {"no route at all", "10.90.0.1", true},
    {"link broadcast", "10.76.0.255", true},
    {"limited broadcast", "255.255.255.255", true},
    {"route over a link set down", "10.79.1.5", true},
    {"link without carrier", "10.79.2.7", false},
    {"neighbour that never answers ARP", "10.76.0.99", false},
};

class ScanUnderFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = lab::Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        std::string error;
        lab::LabOptions options;
        options.answeringHosts = 2;
        lab_ = lab::Lab::Create(options, &error);
        ASSERT_TRUE(lab_) << error;
        for (const char* line = FailingRoutes; *line != '\0';) {
            const char* end = std::strchr(line, '\n');
            std::vector<std::string> argv{"ip"};
            std::string command(line, end);
            for (std::size_t at = 0; at < command.size();) {
                const std::size_t space = command.find(' ', at);
                argv.push_back(command.substr(at, space - at));
                at = space == std::string::npos ? command.size() : space + 1;
            }
            const auto result = lab_->ExecIn(lab::Ns::Scan, argv);
            ASSERT_EQ(result.exitCode, 0) << command << ": " << result.output;
            line = end + 1;
        }
    }

    std::unique_ptr<lab::Lab> lab_;
};

TEST_F(ScanUnderFaults, FailedSendsGiveMinusOneAtOnce) {
    constexpr std::int32_t TimeoutMs = 1000;
    for (const SocketKind kind : {SocketKind::Ping, SocketKind::Raw}) {
        ASSERT_TRUE(UseSocket(*lab_, kind));
        auto inScan = lab_->EnterScan();
        for (const SendCase& c : SendCases) {
            SCOPED_TRACE(std::string(NameOf(kind)) + ": " + c.what);
            const auto start = Clock::now();
            EXPECT_EQ(EchoProbe(c.address, TimeoutMs), -1);
            const long elapsed = MsSince(start);
            if (c.atOnce) {
                EXPECT_LT(elapsed, AtOnceMs);
            } else {
                EXPECT_GE(elapsed, TimeoutMs);
            }
        }
    }
}

// The kernel gives up on a neighbour after three unanswered ARP requests
// (about 3 s) and reports "host unreachable" for the requests still queued.
// That error quotes the request, so a wait longer than that, such as the ping
// series' 10 s, takes it as the answer, as every ICMP error is taken.
TEST_F(ScanUnderFaults, NeighbourGivenUpByArpAnswersWithAnError) {
    auto inScan = lab_->EnterScan();
    const std::int32_t result = EchoProbe("10.76.0.98", 8000);
    EXPECT_GE(result, 2000);
    EXPECT_LT(result, 8000);
}

// A probe whose times the sweep test reads.
class TimingEcho final : public EchoPort {
  public:
    EchoOutcome EchoProbe(const Text& hostText, std::int32_t timeoutMs) override {
        const auto start = Clock::now();
        const EchoOutcome outcome = SystemEchoPort().EchoProbe(hostText, timeoutMs);
        elapsedMs.push_back(MsSince(start));
        return outcome;
    }
    std::vector<long> elapsedMs;
};

TEST_F(ScanUnderFaults, SweepGoesOnPastFailedSends) {
    auto inScan = lab_->EnterScan();
    CreateScanGlobals();
    HeadlessWindow window(false);
    TimingEcho echo;
    const ScanPorts ports{window, echo, SystemAddressPort(), QtEventPort()};
    window.TypeAddress(Control::起始地址, AddressFieldsFromText("10.76.0.1"));
    window.TypeAddress(Control::终止地址, AddressFieldsFromText("10.76.0.7"));
    window.TypeText(Control::延迟, Utf8ToText("1000"));
    window.SetChecked(false);
    RunSweep(ports);
    ReleaseScanGlobals();

    // The router and the scan namespace itself answer; 3 to 6 fail to send;
    // 7 is a neighbour that never answers ARP.
    ASSERT_EQ(window.Rows().size(), 7u);
    for (std::size_t i = 0; i < window.Rows().size(); ++i) {
        SCOPED_TRACE(i + 1);
        const auto& row = window.Rows()[i];
        EXPECT_EQ(row.cells[0], "10.76.0." + std::to_string(i + 1));
        if (i < 2) {
            EXPECT_EQ(row.icon, 0);
        } else {
            EXPECT_EQ(row.icon, 1);
            EXPECT_EQ(row.cells[1], "-1");
        }
        if (i >= 2 && i < 6) {
            EXPECT_LT(echo.elapsedMs[i], AtOnceMs);
        }
    }
    EXPECT_GE(echo.elapsedMs[6], 1000);
    EXPECT_EQ(TextToUtf8(window.TextOf(Control::在线主机数)),
              testing::SweepSummary(texts::DoneSearched, 7));
}

int OpenFds() {
    int count = 0;
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer keeps freed memory in quarantine for a while.
constexpr long RssSlackKb = 32 * 1024;
#else
constexpr long RssSlackKb = 2 * 1024;
#endif

// 20 sweeps of 10.77.0.1 to 10.77.0.255 (253 hosts and the router answer;
// .255 is the hosts link's broadcast and stays silent), then a 500-request
// ping series: open descriptors and resident memory stay where the first run
// left them.
TEST(Endurance, SweepsAndSeriesLeakNothing) {
    if (auto why = lab::Lab::Available()) {
        PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
    }
    std::string error;
    lab::LabOptions options;
    options.answeringHosts = lab::MaxHosts;
    auto lab = lab::Lab::Create(options, &error);
    ASSERT_TRUE(lab) << error;
    auto inScan = lab->EnterScan();
    CreateScanGlobals();
    HeadlessWindow window(false);
    const ScanPorts ports{window, SystemEchoPort(), SystemAddressPort(), QtEventPort()};
    window.SetChecked(false);

    int fdsFirst = 0;
    long rssFirst = 0;
    int answeredLast = 0;
    constexpr int Sweeps = 20;
    for (int sweep = 1; sweep <= Sweeps; ++sweep) {
        window.TypeAddress(Control::起始地址, AddressFieldsFromText("10.77.0.1"));
        window.TypeAddress(Control::终止地址, AddressFieldsFromText("10.77.0.255"));
        window.TypeText(Control::延迟, "20");
        RunSweep(ports);
        answeredLast = 0;
        for (const auto& row : window.Rows()) {
            answeredLast += row.icon == 0 ? 1 : 0;
        }
        if (sweep == 1) {
            fdsFirst = OpenFds();
            rssFirst = ResidentKb();
        }
    }
    const int fdsSweeps = OpenFds();
    const long rssSweeps = ResidentKb();

    window.TypeText(Control::网络地址, "10.77.0.1");
    window.TypeText(Control::连通次数, "500");
    RunPingSeries(ports);
    const std::string series = TextToUtf8(window.TextOf(Control::在线主机数));
    const int fdsSeries = OpenFds();
    const long rssSeries = ResidentKb();
    ReleaseScanGlobals();

    std::printf(
        "ENDURANCE sweeps=%d answered=%d fds_first=%d fds_sweeps=%d fds_series=%d "
        "rss_first_kb=%ld rss_sweeps_kb=%ld rss_series_kb=%ld\n",
        Sweeps, answeredLast, fdsFirst, fdsSweeps, fdsSeries, rssFirst, rssSweeps, rssSeries);
    EXPECT_EQ(window.Rows().size(), 255u);
    EXPECT_EQ(answeredLast, 254);
    EXPECT_TRUE(series.starts_with(testing::PingSummaryStart(500))) << series;
    EXPECT_EQ(fdsSweeps, fdsFirst);
    EXPECT_EQ(fdsSeries, fdsFirst);
    EXPECT_LE(rssSweeps, rssFirst + RssSlackKb);
    EXPECT_LE(rssSeries, rssFirst + RssSlackKb);
}

}  // namespace
}  // namespace pelnor::faults

int main(int argc, char** argv) {
    // The sweep's event pump runs on Qt's event loop.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
