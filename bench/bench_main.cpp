// Pelnor's benchmarks: how close a sweep comes to its floor (the round trips
// of the hosts that answer plus the delay of every silent one), next to
// iputils ping and fping, all in one run inside a lab of network namespaces.
//
//   pelnor_bench --out FILE [--machine TEXT]   the whole run, written as Markdown
//   pelnor_bench --probe-loop PREFIX N         N probes, for counting syscalls
//
// Every figure is a median of repeated runs, and every comparison is made
// within this one run.
#include <sys/utsname.h>
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/lab_guard.h"
#include "bench/support.h"
#include "bench/wine_window.h"
#include "probe/echo_probe.h"
#include "scan/scan.h"
#include "tests/faults/hostile_lab.h"
#include "tests/lab/lab.h"
#include "ui/headless/headless_window.h"
#include "ui/qt/qt_event_port.h"

// Counts every allocation through operator new, to show what the probe path
// and the scan loop allocate.
namespace {
std::atomic<std::uint64_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace {

using namespace pelnor;
using bench::Median;
using bench::NowNs;
using bench::Quantile;

constexpr int Hosts = 255;
// 255 answering addresses on the hosts namespace's loopback, routed there by
// the router, and 255 that the router drops without a word.
const std::string AnsweringPrefix = "10.77.1";
const std::string SilentPrefix = "10.77.2";
constexpr int SilentDelayMs = 20;
constexpr int AnsweringDelayMs = 1000;

constexpr int HeadlessReps = 21;
constexpr int WindowReps = 9;
constexpr int SilentReps = 3;
constexpr int PeerReps = 3;
constexpr int StartReps = 11;
constexpr int RttSamples = 15;

std::vector<std::string> Range(const std::string& prefix) {
    std::vector<std::string> addresses;
    for (int last = 1; last <= Hosts; ++last) {
        addresses.push_back(bench::Address(prefix, last));
    }
    return addresses;
}

std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

std::string Verdict(bool met) {
    return met ? "met" : "**missed**";
}

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "pelnor_bench: %s\n", why.c_str());
    std::exit(1);
}

void Progress(const std::string& what) {
    std::fprintf(stderr, "pelnor_bench: %s\n", what.c_str());
}

// The lab of the sweeps: the fixture's three namespaces plus the two ranges.
std::unique_ptr<lab::Lab> BuildSweepLab() {
    std::string error;
    lab::LabOptions options;
    options.answeringHosts = 1;  // 10.77.0.1 carries the range's addresses
    auto built = lab::Lab::Create(options, &error);
    if (!built) {
        Fail("cannot build the lab: " + error);
    }
    std::string router = "route add " + AnsweringPrefix + ".0/24 via " + lab::HostAddress(1) +
                         "\nroute add blackhole " + SilentPrefix + ".0/24\n";
    std::string hosts;
    for (int last = 1; last <= Hosts; ++last) {
        hosts += "addr add " + bench::Address(AnsweringPrefix, last) + "/32 dev lo\n";
    }
    if (built->ExecIn(lab::Ns::Router, {"ip", "-batch", "-"}, router).exitCode != 0 ||
        built->ExecIn(lab::Ns::Hosts, {"ip", "-batch", "-"}, hosts).exitCode != 0) {
        Fail("cannot add the benchmark's ranges to the lab");
    }
    return built;
}

// The probe as the sweep sees it, timed and with its allocations counted.
class MeasuredEcho final : public EchoPort {
  public:
    EchoOutcome EchoProbe(const Text& hostText, std::int32_t timeoutMs) override {
        const std::uint64_t before = allocations.load(std::memory_order_relaxed);
        const std::int64_t start = NowNs();
        const EchoOutcome outcome = EchoProbeOutcome(hostText, timeoutMs);
        const std::int32_t result = outcome.roundTripMs;
        const std::int64_t end = NowNs();
        probeAllocations += allocations.load(std::memory_order_relaxed) - before;
        ++calls;
        if (result == -1) {
            latenessMs.push_back(static_cast<double>(end - start) / 1e6 - timeoutMs);
        }
        return outcome;
    }

    std::uint64_t probeAllocations = 0;
    std::uint64_t calls = 0;
    std::vector<double> latenessMs;
};

struct SweepRun {
    std::int64_t wallNs = 0;
    int rows = 0;
    int answered = 0;
    std::uint64_t allocations = 0;
};

SweepRun HeadlessSweep(EchoPort& echo, const std::string& prefix, int delayMs) {
    HeadlessWindow window(false);
    window.WriteText(Control::起始地址, bench::Address(prefix, 1));
    window.WriteText(Control::终止地址, bench::Address(prefix, Hosts));
    window.TypeText(Control::延迟, std::to_string(delayMs));
    window.SetChecked(false);
    const ScanPorts ports{window, echo, SystemAddressPort(), QtEventPort()};
    SweepRun run;
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    const std::int64_t start = NowNs();
    RunSweep(ports);
    run.wallNs = NowNs() - start;
    run.allocations = allocations.load(std::memory_order_relaxed) - before;
    for (const HeadlessWindow::HostRow& row : window.Rows()) {
        ++run.rows;
        run.answered += row.icon == 0 ? 1 : 0;
    }
    return run;
}

struct Overhead {
    double perProbeMs = 0;  // median of (wall - floor) / hosts
    double floorMs = 0;     // median floor of one sweep
    double wallMs = 0;      // median wall time of one sweep
    double sweepAllocations = 0;
    bool allAnswered = true;
};

Overhead HeadlessAnswering(int reps) {
    const std::vector<std::string> addresses = Range(AnsweringPrefix);
    std::vector<double> perProbe, floors, walls;
    Overhead result;
    for (int rep = 0; rep < reps; ++rep) {
        int silent = 0;
        const std::int64_t floor = bench::ReferenceSweepNs(addresses, AnsweringDelayMs, &silent);
        const SweepRun run = HeadlessSweep(SystemEchoPort(), AnsweringPrefix, AnsweringDelayMs);
        result.allAnswered = result.allAnswered && silent == 0 && run.answered == Hosts;
        perProbe.push_back(static_cast<double>(run.wallNs - floor) / 1e6 / Hosts);
        floors.push_back(static_cast<double>(floor) / 1e6);
        walls.push_back(static_cast<double>(run.wallNs) / 1e6);
        result.sweepAllocations = static_cast<double>(run.allocations);
    }
    result.perProbeMs = Median(perProbe);
    result.floorMs = Median(floors);
    result.wallMs = Median(walls);
    return result;
}

// Runs a program inside the lab's scan namespace; the wall time in ms.
double TimedRun(const lab::Lab& lab, const std::vector<std::string>& argv,
                lab::RunResult* result = nullptr) {
    const std::int64_t start = NowNs();
    lab::RunResult run = lab.ExecIn(lab::Ns::Scan, argv);
    const double ms = static_cast<double>(NowNs() - start) / 1e6;
    if (result != nullptr) {
        *result = std::move(run);
    }
    return ms;
}

// A loop of one `ping -c 1 -W` per address.
double PingLoopMs(const lab::Lab& lab, const std::string& prefix, const std::string& wait,
                  int* answered) {
    *answered = 0;
    const std::int64_t start = NowNs();
    for (const std::string& address : Range(prefix)) {
        const lab::RunResult run =
            lab.ExecIn(lab::Ns::Scan, {"ping", "-n", "-q", "-c", "1", "-W", wait, address});
        *answered += run.exitCode == 0 ? 1 : 0;
    }
    return static_cast<double>(NowNs() - start) / 1e6;
}

double FpingMs(const lab::Lab& lab, const std::string& prefix, int timeoutMs,
               const std::string& interval, int* answered) {
    std::vector<std::string> argv{"fping", "-a", "-r", "0", "-t", std::to_string(timeoutMs)};
    if (!interval.empty()) {
        argv.insert(argv.end(), {"-i", interval});
    }
    for (const std::string& address : Range(prefix)) {
        argv.push_back(address);
    }
    lab::RunResult run;
    const double ms = TimedRun(lab, argv, &run);
    *answered = 0;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        *answered += line.rfind(prefix + ".", 0) == 0 ? 1 : 0;
    }
    return ms;
}

struct PeerRow {
    std::string name;
    std::string command;
    double answeringMs = 0;
    double silentMs = 0;
    int answered = 0;
    int silentAnswered = 0;
};

std::map<std::string, std::vector<long long>> ParseLines(const std::string& output) {
    std::map<std::string, std::vector<long long>> values;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        for (long long value = 0; fields >> value;) {
            values[key].push_back(value);
        }
    }
    return values;
}

// Syscalls per probe: strace -c over N probes less the same over none.
std::map<std::string, double> SyscallsPerProbe(const lab::Lab& lab, const std::string& self,
                                               bool* ok) {
    auto count = [&](int probes) {
        std::map<std::string, long> calls;
        char path[] = "/tmp/pelnor-bench-strace-XXXXXX";
        const int fd = mkstemp(path);
        if (fd < 0) {
            return calls;
        }
        close(fd);
        lab.ExecIn(lab::Ns::Scan, {"strace", "-c", "-o", path, self, "--probe-loop",
                                   AnsweringPrefix, std::to_string(probes)});
        std::ifstream table(path);
        for (std::string line; std::getline(table, line);) {
            std::istringstream fields(line);
            std::vector<std::string> words;
            for (std::string word; fields >> word;) {
                words.push_back(word);
            }
            // % time, seconds, usecs/call, calls, [errors,] syscall
            if (words.size() < 5 ||
                words[0].find_first_not_of("0123456789.") != std::string::npos) {
                continue;
            }
            calls[words.back()] = std::stol(words[3]);
        }
        unlink(path);
        return calls;
    };
    const std::map<std::string, long> none = count(0);
    const std::map<std::string, long> many = count(Hosts);
    std::map<std::string, double> perProbe;
    for (const auto& [name, calls] : many) {
        const auto base = none.find(name);
        const long extra = calls - (base == none.end() ? 0 : base->second);
        if (extra > 0 && name != "total") {
            perProbe[name] = static_cast<double>(extra) / Hosts;
        }
    }
    *ok = !many.empty();
    return perProbe;
}

int ProbeLoop(const std::string& prefix, int count) {
    if (!bench::InLabScanNamespace()) {
        std::fprintf(stderr, "pelnor_bench: --probe-loop runs only inside the lab\n");
        return 2;
    }
    int answered = 0;
    for (int i = 0; i < count; ++i) {
        answered += EchoProbe(bench::Address(prefix, i % Hosts + 1), AnsweringDelayMs) >= 0;
    }
    return answered == count ? 0 : 1;
}

struct RttRow {
    int delayMs = 0;
    double pelnorMedian = 0;
    double pingMedian = 0;
    double callMedian = 0;
    int roundedUp = 0;      // results above the call's own elapsed time
    int lostOverOneMs = 0;  // results more than 1 ms below it
    int pingSamples = 0;
    int pelnorSamples = 0;
    double worstDifference = 0;  // |pelnor - truncated ping| over paired samples
};

RttRow MeasureRtt(const lab::Lab& lab, int delayMs) {
    RttRow row;
    row.delayMs = delayMs;
    faults::Responder responder(
        lab, {"--mode", "reply", "--delay-ms", std::to_string(delayMs), "--time-ms", "120000"});
    if (!responder.Ready()) {
        Fail("the responder did not start");
    }
    std::vector<double> pelnor, ping, call;
    for (int i = 0; i < RttSamples; ++i) {
        {
            auto inScan = lab.EnterScan();
            const std::int64_t start = NowNs();
            const std::int32_t result = EchoProbe(faults::Target, 1000);
            const double elapsed = static_cast<double>(NowNs() - start) / 1e6;
            if (result >= 0) {
                pelnor.push_back(result);
                call.push_back(elapsed);
                row.roundedUp += result > elapsed ? 1 : 0;
                row.lostOverOneMs += elapsed - result > 1.0 ? 1 : 0;
            }
        }
        const lab::RunResult run =
            lab.ExecIn(lab::Ns::Scan, {"ping", "-n", "-c", "1", "-W", "1", faults::Target});
        const auto at = run.output.find("time=");
        if (run.exitCode == 0 && at != std::string::npos) {
            ping.push_back(std::stod(run.output.substr(at + 5)));
            if (pelnor.size() == ping.size()) {
                row.worstDifference = std::max(row.worstDifference,
                                               std::fabs(pelnor.back() - std::floor(ping.back())));
            }
        }
    }
    row.pelnorMedian = Median(pelnor);
    row.pingMedian = Median(ping);
    row.callMedian = Median(call);
    row.pingSamples = static_cast<int>(ping.size());
    row.pelnorSamples = static_cast<int>(pelnor.size());
    return row;
}

std::string ReadFirstLine(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        if (line.rfind(key, 0) == 0) {
            const auto colon = line.find(':');
            return colon == std::string::npos
                       ? line
                       : line.substr(line.find_first_not_of(" \t", colon + 1));
        }
    }
    return "unknown";
}

// Where the real window is swept: the offscreen platform, and an X server
// given by bench/run.sh, once plain and once with the accessibility bus.
struct WindowPlatform {
    std::string name;
    double targetMs = 0;
    bool accessible = false;
    // The environment of the window process; empty when it cannot run here.
    std::vector<std::string> environment;
};

std::vector<WindowPlatform> WindowPlatforms() {
    const char* display = std::getenv("PELNOR_BENCH_DISPLAY");
    const char* bus = std::getenv("PELNOR_BENCH_A11Y_BUS");
    std::vector<WindowPlatform> platforms = {
        {"offscreen", 0.1, false, {"QT_QPA_PLATFORM=offscreen"}},
        {"Xvfb", 0.1, false, {}},
        {"Xvfb, accessibility on", 0.25, true, {}}};
    if (display != nullptr && *display != 0) {
        platforms[1].environment = {"QT_QPA_PLATFORM=xcb", std::string("DISPLAY=") + display};
        if (bus != nullptr && *bus != 0) {
            platforms[2].environment = platforms[1].environment;
            platforms[2].environment.insert(platforms[2].environment.end(),
                                            {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
                                             std::string("DBUS_SESSION_BUS_ADDRESS=") + bus});
        }
    }
    return platforms;
}

struct WindowRun {
    std::string platform;
    double targetMs = 0;
    bool measured = false;
    std::vector<double> perRow{}, walls{}, floors{};
    long hwm = -1, rss = -1;
    bool allAnswered = true;
};

WindowRun MeasureWindow(const lab::Lab& lab, const WindowPlatform& platform) {
    WindowRun result{.platform = platform.name, .targetMs = platform.targetMs};
    if (platform.environment.empty()) {
        return result;
    }
    // The window sees only the platform's variables of these, whatever the
    // caller's environment holds.
    std::vector<std::string> argv = {"/usr/bin/env",
                                     "-u",
                                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                                     "-u",
                                     "DBUS_SESSION_BUS_ADDRESS",
                                     "-u",
                                     "DISPLAY"};
    argv.insert(argv.end(), platform.environment.begin(), platform.environment.end());
    // PELNOR_BENCH_WINDOW_WRAP runs the window under a profiler, e.g.
    // "perf record -g -o /tmp/window.perf".
    if (const char* wrap = std::getenv("PELNOR_BENCH_WINDOW_WRAP")) {
        std::istringstream words(wrap);
        for (std::string word; words >> word;) {
            argv.push_back(word);
        }
    }
    argv.insert(argv.end(), {PELNOR_BENCH_WINDOW, AnsweringPrefix, std::to_string(WindowReps)});
    const lab::RunResult run = lab.ExecIn(lab::Ns::Scan, argv);
    const auto values = ParseLines(run.output);
    const auto sweeps = values.find("sweep");
    if (run.exitCode != 0 || sweeps == values.end() || values.count("hwm_kib") == 0) {
        Fail("the window benchmark failed on " + platform.name + ":\n" + run.output);
    }
    for (std::size_t i = 0; i + 4 <= sweeps->second.size(); i += 4) {
        const double floor = static_cast<double>(sweeps->second[i]) / 1e6;
        const double wall = static_cast<double>(sweeps->second[i + 1]) / 1e6;
        result.allAnswered =
            result.allAnswered && sweeps->second[i + 2] == Hosts && sweeps->second[i + 3] == Hosts;
        result.floors.push_back(floor);
        result.walls.push_back(wall);
        result.perRow.push_back((wall - floor) / Hosts);
    }
    const bool accessible = values.count("accessible") != 0 && values.at("accessible").front() == 1;
    if (accessible != platform.accessible) {
        Fail("the window's accessibility on " + platform.name + " was " +
             (accessible ? "on" : "off") + ":\n" + run.output);
    }
    result.hwm = static_cast<long>(values.at("hwm_kib").front());
    result.rss = static_cast<long>(values.at("rss_kib").front());
    result.measured = true;
    return result;
}

struct Figures {
    Overhead headless, headlessRaw;
    SweepRun counted;
    std::uint64_t probeAllocations = 0;
    std::vector<double> silentRatios, lateness;
    int silentRows = 0, silentAnswered = 0;
    double silentWallMs = 0;
    double referenceSilentRatio = 0;
    std::vector<PeerRow> peers;
    // The offscreen platform first.
    std::vector<WindowRun> windows;
    std::vector<double> toShow, toPaint;
    bool straced = false;
    std::map<std::string, double> syscalls;
    std::vector<RttRow> rtts;
    // The answering sweep, then the silent one.
    bench::WineWindowRun wine;
    std::string wineVersion;
};

// The Windows program's row of the figures table: what it adds per row over
// the floor of wine's own echo path, measured by the driver right before each
// sweep.
constexpr double WineAnsweringTargetMs = 2.0;
constexpr double WineSilentTargetRatio = 1.05;

std::string WineRow(const Figures& f) {
    std::ostringstream row;
    row << "| Windows program under wine, Xvfb | `pelnor.exe` of the windows preset under "
        << (f.wineVersion.empty() ? "wine" : f.wineVersion)
        << " inside the lab: the same answering sweep (delay " << AnsweringDelayMs << " ms, "
        << WindowReps << " sweeps) and silent sweep (delay " << SilentDelayMs << " ms, "
        << SilentReps
        << " sweeps), each from the click of 搜索 (`BM_CLICK`) until 搜索 is enabled again, "
           "which the Windows build's window driver reads every 10 ms from wine's server; "
           "right before each sweep the driver sends the same 255 requests through icmp.dll "
           "alone (one handle, no window), the floor under wine: (sweep − floor) / 255 and "
           "sweep / floor, median over the sweeps | ";
    const std::string target = "≤ " + Fixed(WineAnsweringTargetMs, 0) +
                               " ms per row (answering), ≤ " + Fixed(WineSilentTargetRatio, 2) +
                               " × the floor (silent)";
    if (!f.wine.measured) {
        row << "not measured: " << f.wine.why.substr(0, f.wine.why.find('\n')) << " | " << target
            << " | not measured |\n";
        return row.str();
    }
    const bench::WineSweepRuns& answering = f.wine.sweeps[0];
    const bench::WineSweepRuns& silent = f.wine.sweeps[1];
    const double perRowMs = bench::OverheadPerAddressMs(answering, Hosts);
    const double ratio = bench::RatioToFloor(silent);
    row << "answering: " << Fixed(perRowMs, 2) << " ms per row over the floor (sweep "
        << Fixed(Median(answering.ms), 1) << " ms, floor " << Fixed(Median(answering.floorMs), 1)
        << " ms), " << answering.answered << " of " << answering.rows
        << " answered; silent: " << Fixed(ratio, 3) << " × the floor (sweep "
        << Fixed(Median(silent.ms), 1) << " ms, floor " << Fixed(Median(silent.floorMs), 1)
        << " ms), " << silent.answered << " of " << silent.rows << " answered | " << target << " | "
        << Verdict(perRowMs <= WineAnsweringTargetMs && ratio <= WineSilentTargetRatio &&
                   answering.answered == Hosts && silent.answered == 0)
        << " |\n";
    return row.str();
}

// The window's rows of the figures table, next to the headless figure above them.
std::string WindowRows(const Figures& f) {
    std::ostringstream rows;
    for (const WindowRun& window : f.windows) {
        rows << "| per-row overhead, real window, " << window.platform
             << " | the same sweep through the real main window, started by clicking 搜索, "
             << WindowReps << " sweeps | ";
        if (!window.measured) {
            rows << "not measured: bench/run.sh gives the X server | ≤ "
                 << Fixed(window.targetMs, 2) << " ms | |\n";
            continue;
        }
        const double perRowMs = Median(window.perRow);
        rows << Fixed(perRowMs * 1000, 1) << " µs per row (sweep " << Fixed(Median(window.walls), 2)
             << " ms, floor " << Fixed(Median(window.floors), 2) << " ms) | ≤ "
             << Fixed(window.targetMs, 2) << " ms | "
             << Verdict(perRowMs <= window.targetMs && window.allAnswered) << " |\n";
    }
    return rows.str();
}

Figures Measure(const std::string& self) {
    if (auto why = lab::Lab::Available()) {
        Fail("no lab here: " + *why);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CreateScanGlobals();

    Progress("building the lab");
    const auto lab = BuildSweepLab();
    // ICMP datagram sockets for everyone in the lab, as on most desktops.
    if (!lab->SetPingGroupRange(0, 2147483647)) {
        Fail("cannot set ping_group_range in the lab");
    }
    {
        auto inScan = lab->EnterScan();
        int silent = 0;
        bench::ReferenceSweepNs(Range(AnsweringPrefix), AnsweringDelayMs, &silent);
        if (silent != 0) {
            Fail(std::to_string(silent) + " of the answering lab hosts did not answer");
        }
    }

    Progress("headless sweeps of answering hosts");
    Overhead headless, headlessRaw;
    SweepRun counted;
    std::uint64_t probeAllocations = 0;
    {
        auto inScan = lab->EnterScan();
        headless = HeadlessAnswering(HeadlessReps);
        MeasuredEcho measured;
        counted = HeadlessSweep(measured, AnsweringPrefix, AnsweringDelayMs);
        probeAllocations = measured.probeAllocations;
    }
    lab->SetPingGroupRange(1, 0);
    {
        auto inScan = lab->EnterScan();
        headlessRaw = HeadlessAnswering(HeadlessReps);
    }
    lab->SetPingGroupRange(0, 2147483647);

    Progress("silent sweeps");
    std::vector<double> silentRatios, lateness;
    int silentRows = 0, silentAnswered = 0;
    double silentWallMs = 0;
    double referenceSilentRatio = 0;
    {
        auto inScan = lab->EnterScan();
        std::vector<double> walls;
        for (int rep = 0; rep < SilentReps; ++rep) {
            MeasuredEcho measured;
            const SweepRun run = HeadlessSweep(measured, SilentPrefix, SilentDelayMs);
            silentRows = run.rows;
            silentAnswered += run.answered;
            walls.push_back(static_cast<double>(run.wallNs) / 1e6);
            silentRatios.push_back(static_cast<double>(run.wallNs) / 1e6 / (Hosts * SilentDelayMs));
            lateness.insert(lateness.end(), measured.latenessMs.begin(), measured.latenessMs.end());
        }
        silentWallMs = Median(walls);
        // The same wait by the minimal prober: what this machine's timers allow.
        std::vector<double> reference;
        for (int rep = 0; rep < SilentReps; ++rep) {
            int silent = 0;
            const std::int64_t start = NowNs();
            bench::ReferenceSweepNs(Range(SilentPrefix), SilentDelayMs, &silent);
            reference.push_back(static_cast<double>(NowNs() - start) / 1e6 /
                                (Hosts * SilentDelayMs));
        }
        referenceSilentRatio = Median(reference);
    }

    Progress("peers");
    std::vector<PeerRow> peers;
    {
        PeerRow loop{"iputils ping, one process per address",
                     "`ping -n -q -c 1 -W 1` (answering), `-W 0.02` (silent)"};
        std::vector<double> answering, silent;
        for (int rep = 0; rep < PeerReps; ++rep) {
            answering.push_back(PingLoopMs(*lab, AnsweringPrefix, "1", &loop.answered));
            silent.push_back(PingLoopMs(*lab, SilentPrefix, "0.02", &loop.silentAnswered));
        }
        loop.answeringMs = Median(answering);
        loop.silentMs = Median(silent);
        peers.push_back(loop);
    }
    for (const std::string interval : {"", "1"}) {
        PeerRow row{interval.empty() ? "fping, its default 10 ms between requests"
                                     : "fping, 1 ms between requests",
                    "`fping -a -r 0 -t 1000" + (interval.empty() ? "" : " -i " + interval) +
                        "` (answering), `-t 20` (silent), all 255 addresses"};
        std::vector<double> answering, silent;
        for (int rep = 0; rep < PeerReps; ++rep) {
            answering.push_back(
                FpingMs(*lab, AnsweringPrefix, AnsweringDelayMs, interval, &row.answered));
            silent.push_back(
                FpingMs(*lab, SilentPrefix, SilentDelayMs, interval, &row.silentAnswered));
        }
        row.answeringMs = Median(answering);
        row.silentMs = Median(silent);
        peers.push_back(row);
    }

    std::vector<WindowRun> windows;
    for (const WindowPlatform& platform : WindowPlatforms()) {
        Progress("sweeps through the real window, " + platform.name);
        windows.push_back(MeasureWindow(*lab, platform));
    }

    Progress("sweeps through the Windows program under wine");
    const char* display = std::getenv("PELNOR_BENCH_DISPLAY");
    const bench::WineWindowRun wine =
        bench::MeasureWineWindow(*lab, display != nullptr ? display : "",
                                 {{AnsweringPrefix, AnsweringDelayMs, WindowReps},
                                  {SilentPrefix, SilentDelayMs, SilentReps}});
    if (!wine.measured) {
        Progress("the Windows program was not measured: " + wine.why);
    }
    std::string wineVersion;
    if (FILE* version = popen("wine --version 2>/dev/null", "r")) {
        char text[128] = {};
        if (std::fgets(text, sizeof text, version) != nullptr) {
            wineVersion = text;
            wineVersion.erase(wineVersion.find_last_not_of("\r\n") + 1);
        }
        pclose(version);
    }

    Progress("start-up");
    std::vector<double> toShow, toPaint;
    for (int rep = 0; rep < StartReps; ++rep) {
        const std::int64_t start = NowNs();
        const lab::RunResult run = lab->ExecIn(lab::Ns::Scan, {PELNOR_BENCH_START});
        const auto values = ParseLines(run.output);
        if (values.count("show") == 0) {
            Fail("the start-up benchmark showed no window:\n" + run.output);
        }
        toShow.push_back(static_cast<double>(values.at("show").front() - start) / 1e6);
        if (values.count("paint") != 0) {
            toPaint.push_back(static_cast<double>(values.at("paint").front() - start) / 1e6);
        }
    }

    Progress("syscalls per probe");
    bool straced = false;
    const std::map<std::string, double> syscalls = SyscallsPerProbe(*lab, self, &straced);

    Progress("round-trip accuracy against iputils ping");
    std::vector<RttRow> rtts;
    {
        std::string error;
        auto hostile = faults::CreateHostileLab(&error);
        if (!hostile) {
            Fail("cannot build the responder's lab: " + error);
        }
        hostile->SetPingGroupRange(0, 2147483647);
        for (int delay : {10, 37}) {
            rtts.push_back(MeasureRtt(*hostile, delay));
        }
    }

    return Figures{
        .headless = headless,
        .headlessRaw = headlessRaw,
        .counted = counted,
        .probeAllocations = probeAllocations,
        .silentRatios = silentRatios,
        .lateness = lateness,
        .silentRows = silentRows,
        .silentAnswered = silentAnswered,
        .silentWallMs = silentWallMs,
        .referenceSilentRatio = referenceSilentRatio,
        .peers = peers,
        .windows = windows,
        .toShow = toShow,
        .toPaint = toPaint,
        .straced = straced,
        .syscalls = syscalls,
        .rtts = rtts,
        .wine = wine,
        .wineVersion = wineVersion,
    };
}

// The page of the figures.
std::string Page(const Figures& f) {
    // The page.
    utsname system{};
    uname(&system);
    const double silentRatio = Median(f.silentRatios);
    const double lateP50 = Quantile(f.lateness, 0.5);
    const double lateP99 = Quantile(f.lateness, 0.99);
    const double lateMin = Quantile(f.lateness, 0);
    const double lateMax = Quantile(f.lateness, 1);
    double lateMean = 0;
    for (double late : f.lateness) {
        lateMean += late / static_cast<double>(f.lateness.size());
    }
    const double showMs = Median(f.toShow);
    const double paintMs = Median(f.toPaint);
    bool rttMet = true;
    for (const RttRow& row : f.rtts) {
        rttMet = rttMet && row.roundedUp == 0 && row.lostOverOneMs == 0 &&
                 row.pelnorMedian <= row.pingMedian && row.pingMedian - row.pelnorMedian < 1.0 &&
                 row.pelnorSamples == RttSamples && row.pingSamples == RttSamples;
    }
    const WindowRun& offscreen = f.windows.front();
    const double hwmMiB = static_cast<double>(offscreen.hwm) / 1024;
    const std::uint64_t probeCalls = Hosts;

    std::ostringstream page;
    page << "# Benchmarks\n\n"
         << "Written by `bench/run.sh` from one run; every figure below comes from that run. "
            "The sweep is sequential, so its floor is fixed: the round trips of the hosts that "
            "answer plus the delay of every silent one. The figures say how much Pelnor adds to "
            "that floor. Each is the median of repeated runs, and every comparison is a ratio "
            "or a difference taken within the run, never against a stored absolute time.\n\n"
         << "## Machine\n\n"
         << "| | |\n| --- | --- |\n"
         << "| processors (nproc) | " << sysconf(_SC_NPROCESSORS_ONLN) << " |\n"
         << "| CPU | " << ReadFirstLine("/proc/cpuinfo", "model name") << " |\n"
         << "| kernel | " << system.sysname << " " << system.release << " " << system.machine
         << " |\n"
         << "| Qt | " << qVersion() << " (offscreen platform; the window also on Xvfb) |\n"
         << "| wine | " << (f.wineVersion.empty() ? "not installed" : f.wineVersion)
         << " (the Windows program, on the same Xvfb) |\n\n"
         << "## The lab\n\n"
         << "All traffic stays inside network namespaces that the run builds itself with the "
            "tests' lab fixture (`tests/lab`): the scanner's namespace, a router and a hosts "
            "namespace. "
         << AnsweringPrefix << ".1 to " << AnsweringPrefix << ".255 are 255 answering addresses "
         << "of the hosts namespace; the router drops everything for " << SilentPrefix
         << ".0/24 without a word (a blackhole route), so those 255 addresses are silent. "
            "The scanner's namespace admits ICMP datagram (\"ping\") sockets, the socket a "
            "desktop user's Pelnor takes; one line below measures the raw socket as well. "
            "Under wine the echo requests leave from wine's service process "
            "(`winedevice.exe`): the Windows program runs in a wine prefix of the run's own "
            "whose wineserver is ended first and started again inside the scanner's "
            "namespace, and the run checks that every process of the prefix lives there "
            "before the first probe.\n\n"
         << "The floor of an answering sweep is measured in the same process right before "
            "each sweep: one ICMP datagram socket, opened once, sends one request to each of "
            "the 255 hosts in turn and waits for its reply; the sum of those round trips is "
            "the floor.\n\n"
         << "## Figures\n\n"
         << "| figure | how | result | target | |\n| --- | --- | --- | --- | --- |\n"
         << "| per-probe overhead, headless | 255 answering hosts, real probe and scan logic, "
            "headless window, delay "
         << AnsweringDelayMs << " ms: (time − floor) / 255, " << HeadlessReps << " sweeps | "
         << Fixed(f.headless.perProbeMs * 1000, 1) << " µs per probe (sweep "
         << Fixed(f.headless.wallMs, 2) << " ms, floor " << Fixed(f.headless.floorMs, 2)
         << " ms) | ≤ 0.2 ms | " << Verdict(f.headless.perProbeMs <= 0.2 && f.headless.allAnswered)
         << " |\n"
         << "| per-probe overhead, headless, raw socket | the same with ping sockets refused, "
            "so the probe opens a raw ICMP socket | "
         << Fixed(f.headlessRaw.perProbeMs * 1000, 1) << " µs per probe (sweep "
         << Fixed(f.headlessRaw.wallMs, 2) << " ms, floor " << Fixed(f.headlessRaw.floorMs, 2)
         << " ms) | ≤ 0.2 ms | "
         << Verdict(f.headlessRaw.perProbeMs <= 0.2 && f.headlessRaw.allAnswered) << " |\n"
         << WindowRows(f) << WineRow(f);
    page << "| silent sweep | 255 silent addresses at a delay of " << SilentDelayMs
         << " ms: wall time / (255 × " << SilentDelayMs << " ms), " << SilentReps << " sweeps | "
         << Fixed(silentRatio, 4) << " (sweep " << Fixed(f.silentWallMs, 1)
         << " ms; the minimal prober " << Fixed(f.referenceSilentRatio, 4) << ") | ≤ 1.02 | "
         << Verdict(silentRatio <= 1.02 && f.silentAnswered == 0 && f.silentRows == Hosts) << " |\n"
         << "| timeout accuracy | return time minus deadline of each silent probe, measured "
            "around the call, "
         << f.lateness.size() << " probes | p50 " << Fixed(lateP50 * 1000, 0) << " µs, p99 "
         << Fixed(lateP99 * 1000, 0) << " µs late; earliest " << Fixed(lateMin * 1000, 0)
         << " µs, latest " << Fixed(lateMax * 1000, 0) << " µs, mean " << Fixed(lateMean * 1000, 0)
         << " µs | never early, p99 ≤ 2 ms late | " << Verdict(lateMin >= 0 && lateP99 <= 2.0)
         << " |\n"
         << "| RTT accuracy | a responder that answers after a fixed delay; Pelnor's result "
            "against iputils ping's time for the same host, "
         << RttSamples << " of each | ";
    for (const RttRow& row : f.rtts) {
        page << row.delayMs << " ms: Pelnor " << Fixed(row.pelnorMedian, 0) << ", ping "
             << Fixed(row.pingMedian, 1) << "; ";
    }
    page << "details below | within 1 ms, truncated, never rounded up | " << Verdict(rttMet)
         << " |\n"
         << "| start-up | from fork and exec to the main window's first show event "
            "(offscreen), "
         << StartReps << " starts | " << Fixed(showMs, 1) << " ms (first paint "
         << Fixed(paintMs, 1) << " ms) | ≤ 300 ms | " << Verdict(showMs <= 300) << " |\n"
         << "| memory | peak resident size (VmHWM) of the window process after its " << WindowReps
         << " sweeps of 255 rows (offscreen) | " << Fixed(hwmMiB, 1) << " MiB (resident at the end "
         << Fixed(static_cast<double>(offscreen.rss) / 1024, 1) << " MiB) | ≤ 60 MB | "
         << Verdict(offscreen.hwm > 0 && offscreen.hwm * 1024.0 <= 60e6) << " |\n\n";

    page << "## Peers\n\n"
         << "The same answering and silent sweeps, in the same run. A ratio above 1 means "
            "slower than Pelnor; the floor of the silent sweep is 255 × "
         << SilentDelayMs << " ms.\n\n"
         << "| peer | command | answering sweep | vs Pelnor | silent sweep | vs Pelnor | vs "
            "floor |\n| --- | --- | --- | --- | --- | --- | --- |\n"
         << "| Pelnor, headless | `RunSweep` | " << Fixed(f.headless.wallMs, 1) << " ms | 1 | "
         << Fixed(f.silentWallMs, 1) << " ms | 1 | " << Fixed(silentRatio, 3) << " |\n";
    for (const WindowRun& window : f.windows) {
        page << "| Pelnor, real window, " << window.platform << " | clicks 搜索 | "
             << Fixed(Median(window.walls), 1) << " ms | "
             << Fixed(Median(window.walls) / f.headless.wallMs, 2) << " | | | |\n";
    }
    if (f.wine.measured) {
        const double answeringMs = Median(f.wine.sweeps[0].ms);
        const double silentMs = Median(f.wine.sweeps[1].ms);
        page << "| Pelnor for Windows, under wine, Xvfb | clicks 搜索 | " << Fixed(answeringMs, 1)
             << " ms | " << Fixed(answeringMs / f.headless.wallMs, 1) << " | " << Fixed(silentMs, 1)
             << " ms | " << Fixed(silentMs / f.silentWallMs, 2) << " | "
             << Fixed(silentMs / (Hosts * SilentDelayMs), 3) << " |\n";
    }
    for (const PeerRow& peer : f.peers) {
        page << "| " << peer.name << " | " << peer.command << " | " << Fixed(peer.answeringMs, 1)
             << " ms (" << peer.answered << " answered) | "
             << Fixed(peer.answeringMs / f.headless.wallMs, 1) << " | " << Fixed(peer.silentMs, 1)
             << " ms | " << Fixed(peer.silentMs / f.silentWallMs, 2) << " | "
             << Fixed(peer.silentMs / (Hosts * SilentDelayMs), 3) << " |\n";
    }
    page << "\nping pays for one process per address; fping sends to all addresses at once, "
            "one request every interval, and waits for the stragglers at the end, so its "
            "silent sweep is no sequential one and is bounded by its interval, not by the "
            "delay.\n\n";

    page << "## The probe path\n\n"
         << "- Allocations: " << f.probeAllocations << " through `operator new` in " << probeCalls
         << " calls of `EchoProbe` (counted by a replaced global `operator new` in the "
            "benchmark), and "
         << f.counted.allocations << " in the whole headless sweep of " << Hosts
         << " addresses, that is " << Fixed(static_cast<double>(f.counted.allocations) / Hosts, 1)
         << " per address, all of them in the scan loop's texts (address, status line, "
            "result) outside the probe.\n";
    if (f.straced) {
        page << "- System calls per probe (`strace -c` over " << Hosts
             << " probes less the same program with none): ";
        bool first = true;
        for (const auto& [name, perProbe] : f.syscalls) {
            page << (first ? "" : ", ") << "`" << name << "` " << Fixed(perProbe, 2);
            first = false;
        }
        const bool resolver = f.syscalls.count("openat") != 0 || f.syscalls.count("connect") != 0 ||
                              f.syscalls.count("read") != 0;
        page << ". "
             << (resolver ? "**Files or connections appear per probe: a name lookup may run.**"
                          : "No file is opened and nothing is connected per probe: a dotted "
                            "address goes to `inet_aton` and never to the resolver.")
             << "\n";
    } else {
        page << "- System calls per probe: strace is not installed, not counted.\n";
    }
    page << "\n## Round-trip accuracy\n\n"
         << "The tests' hostile responder (`tests/faults`) answers each request after a fixed "
            "delay in a lab of its own whose kernel stays silent. Pelnor's probe and iputils "
            "`ping -c 1` alternate on the same host. \"Call\" is the time around Pelnor's call "
            "itself: a result is truncated when it is the whole milliseconds of that time, "
            "never above it and never a whole millisecond below.\n\n"
         << "| delay | Pelnor (median) | ping (median) | call (median) | results above the "
            "call's time | results over 1 ms below it | worst pair vs truncated ping |\n"
         << "| --- | --- | --- | --- | --- | --- | --- |\n";
    for (const RttRow& row : f.rtts) {
        page << "| " << row.delayMs << " ms | " << Fixed(row.pelnorMedian, 0) << " ms | "
             << Fixed(row.pingMedian, 2) << " ms | " << Fixed(row.callMedian, 3) << " ms | "
             << row.roundedUp << " | " << row.lostOverOneMs << " | "
             << Fixed(row.worstDifference, 0) << " ms |\n";
    }
    std::ifstream notes(std::string(PELNOR_BENCH_NOTES));
    if (notes) {
        page << "\n" << notes.rdbuf();
    }

    return page.str();
}

int Run(const std::string& outPath, const std::string& self) {
    const std::string page = Page(Measure(self));
    std::ofstream out(outPath);
    out << page;
    if (!out) {
        Fail("cannot write " + outPath);
    }
    std::fputs(page.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    DropEffectiveNetRaw();
    std::fesetround(FE_TONEAREST);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--probe-loop") {
        return ProbeLoop(args[1], std::atoi(args[2].c_str()));
    }
    if (args.size() == 2 && args[0] == "--out") {
        QCoreApplication application(argc, argv);
        char self[4096];
        const ssize_t size = readlink("/proc/self/exe", self, sizeof self - 1);
        if (size <= 0) {
            Fail("cannot find this program");
        }
        return Run(args[1], std::string(self, static_cast<std::size_t>(size)));
    }
    std::fprintf(stderr, "usage: pelnor_bench --out FILE | --probe-loop PREFIX N\n");
    return 2;
}
