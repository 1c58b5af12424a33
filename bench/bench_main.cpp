// Pelnor's benchmarks: how close a sweep comes to its floor (the round trips
// of the hosts that answer plus the delay of every silent one), next to
// iputils ping and fping, all in one run inside a lab of network namespaces.
//
//   pelnor_bench --out FILE [--machine TEXT]   the whole run, written as Markdown
//   pelnor_bench --window-only                 only the sweeps through the real window
//   pelnor_bench --probe-loop PREFIX N         N probes, for counting syscalls
//   pelnor_bench --wine answering|silent|all   the Windows program's sweeps only
//
// Every figure is a median of repeated runs, and every comparison is made
// within this one run.
#include <unistd.h>

#include <QCoreApplication>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/figures.h"
#include "bench/lab_guard.h"
#include "bench/peers.h"
#include "bench/support.h"
#include "bench/wine_window.h"
#include "probe/echo_probe.h"
#include "probe/maker_table.h"
#include "probe/name_lookup.h"
#include "scan/scan.h"
#include "testbed/headless_window.h"
#include "testbed/hostile_lab.h"
#include "testbed/lab.h"
#include "ui/app/session.h"
#include "ui/details/detail_texts.h"
#include "ui/details/host_details.h"
#include "ui/details/name_lookups.h"
#include "ui/qt/qt_event_loop.h"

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
using namespace pelnor::bench;
using bench::Median;
using bench::NowNs;
using bench::Quantile;

// The lab of the sweeps: the fixture's three namespaces plus the two ranges,
// and a link of the scanner's own to the hosts namespace for the direct range.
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
    const std::string scan = "link add name d0 type veth peer name d1 netns " +
                             built->NetnsPath(lab::Ns::Hosts) + "\naddr add " + DirectScanAddress +
                             "/16 dev d0\nlink set d0 up\n";
    std::string direct;
    for (int last = 1; last <= Hosts; ++last) {
        direct += "addr add " + bench::Address(DirectPrefix, last) + "/16 dev d1\n";
    }
    direct += "link set d1 up\n";
    if (built->ExecIn(lab::Ns::Router, {"ip", "-batch", "-"}, router).exitCode != 0 ||
        built->ExecIn(lab::Ns::Hosts, {"ip", "-batch", "-"}, hosts).exitCode != 0 ||
        built->ExecIn(lab::Ns::Scan, {"ip", "-batch", "-"}, scan).exitCode != 0 ||
        built->ExecIn(lab::Ns::Hosts, {"ip", "-batch", "-"}, direct).exitCode != 0) {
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

// With details, the sweep is framed as the window frames it: BeginSweep
// before, EndSweep (which reads the table again) after.
SweepRun HeadlessSweep(EchoPort& echo, const std::string& prefix, int delayMs,
                       details::SweepDetails* details = nullptr) {
    HeadlessWindow window(false);
    window.WriteText(Control::起始地址, bench::Address(prefix, 1));
    window.WriteText(Control::终止地址, bench::Address(prefix, Hosts));
    window.TypeText(Control::延迟, std::to_string(delayMs));
    window.SetChecked(false);
    const ScanPorts ports{window, echo, SystemAddressPort(), QtEventPort()};
    SweepRun run;
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    const std::int64_t start = NowNs();
    if (details != nullptr) {
        details->BeginSweep();
    }
    RunSweep(ports);
    if (details != nullptr) {
        const std::int64_t swept = NowNs();
        details->EndSweep();
        // A slow end's read runs on a worker; the sweep counts it whole.
        details->FinishEnd(true);
        run.endSweepNs = NowNs() - swept;
    }
    run.wallNs = NowNs() - start;
    run.allocations = allocations.load(std::memory_order_relaxed) - before;
    for (const HeadlessWindow::HostRow& row : window.Rows()) {
        ++run.rows;
        run.answered += row.icon == 0 ? 1 : 0;
    }
    return run;
}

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

// The direct range's sweep through DetailedEchoPort over the kernel's
// neighbour table, paired with the same sweep on the plain echo port; each
// sweep has its own floor right before it, and the pairs alternate which
// goes first.
DetailsRun MeasureDetails(int reps) {
    const std::vector<std::string> addresses = Range(DirectPrefix);
    details::SweepDetails details(details::SystemNeighbourPort());
    details::DetailedEchoPort detailed(SystemEchoPort(), details);
    DetailsRun result;
    double extraAllocations = 0;
    for (int rep = 0; rep < reps; ++rep) {
        double overheadMs[2] = {};
        std::uint64_t sweepAllocations[2] = {};
        for (int turn = 0; turn < 2; ++turn) {
            const bool withDetails = (turn + rep) % 2 == 0;
            int silent = 0;
            const std::int64_t floor =
                bench::ReferenceSweepNs(addresses, AnsweringDelayMs, &silent);
            const SweepRun run =
                withDetails ? HeadlessSweep(detailed, DirectPrefix, AnsweringDelayMs, &details)
                            : HeadlessSweep(SystemEchoPort(), DirectPrefix, AnsweringDelayMs);
            result.allAnswered = result.allAnswered && silent == 0 && run.answered == Hosts;
            overheadMs[withDetails] = static_cast<double>(run.wallNs - floor) / 1e6;
            sweepAllocations[withDetails] = run.allocations;
            (withDetails ? result.withMs : result.withoutMs)
                .push_back(static_cast<double>(run.wallNs) / 1e6);
            if (withDetails) {
                result.endSweepMs.push_back(static_cast<double>(run.endSweepNs) / 1e6);
            }
        }
        result.perRowMs.push_back((overheadMs[1] - overheadMs[0]) / Hosts);
        extraAllocations =
            static_cast<double>(sweepAllocations[1]) - static_cast<double>(sweepAllocations[0]);
    }
    result.allocationsPerRow = extraAllocations / Hosts;
    for (const std::string& address : addresses) {
        const details::HostDetails* host = details.FindText(address);
        result.withMac += host != nullptr && host->neighbour.hasMac ? 1 : 0;
    }
    return result;
}

// A view that asks for each row's tip and details cells, as the frontends do
// when a row comes; frames that pace nothing.
class AskingView final : public app::SessionView {
  public:
    const app::Session* session = nullptr;
    std::size_t asked = 0;
    void ShowRowDetails(const std::vector<std::size_t>& rows) override {
        for (const std::size_t row : rows) {
            asked += session->TipOfRow(row).size() + session->DetailCellsOfRow(row)[3].size();
        }
    }
    void ShowAllRowDetails() override {
        for (std::size_t row = 0; row < session->Rows().Count(); ++row) {
            ShowRowDetails({row});
        }
    }
    void ShowDetailColumns(bool) override {}
    std::optional<std::size_t> SelectedRow() const override { return std::nullopt; }
    std::optional<app::FileChoice> AskForFile(const std::string&) override { return std::nullopt; }
    void PutOnClipboard(const std::string&) override {}
    void ShowStatus(const std::string&) override {}
    void ShowNote(const std::string&) override {}
    void WakeForNames() override {}
    void LookupChanged() override {}
    void TickAfter(std::chrono::milliseconds) override {}
};
class NoFrames final : public app::FramePacing {
  public:
    bool Running() const override { return running_; }
    void Begin() override { running_ = true; }
    void End() override { running_ = false; }

  private:
    bool running_ = false;
};

// The direct range swept twice through a new session each time, as a window
// does it: the first sweep has nothing to compare with, the second is
// compared with it address by address. Each sweep has its own floor.
SecondSweepRun MeasureSecondSweep(int reps) {
    const std::vector<std::string> addresses = Range(DirectPrefix);
    SecondSweepRun result;
    for (int rep = 0; rep < reps; ++rep) {
        HeadlessWindow window(false);
        AskingView view;
        NoFrames frames;
        app::Session session(window, SystemEchoPort(), SystemAddressPort(), QtEventPort(),
                             details::SystemNeighbourPort(), {}, "\n");
        view.session = &session;
        session.Attach(view, frames);
        session.Controls().WriteText(Control::起始地址, bench::Address(DirectPrefix, 1));
        session.Controls().WriteText(Control::终止地址, bench::Address(DirectPrefix, Hosts));
        window.TypeText(Control::延迟, std::to_string(AnsweringDelayMs));
        window.SetChecked(false);
        double overheadMs[2] = {};
        for (int sweep = 0; sweep < 2; ++sweep) {
            int silent = 0;
            const std::int64_t floor =
                bench::ReferenceSweepNs(addresses, AnsweringDelayMs, &silent);
            const std::int64_t start = NowNs();
            session.Search();
            session.FinishDetails();
            const std::int64_t wall = NowNs() - start;
            overheadMs[sweep] = static_cast<double>(wall - floor) / 1e6;
            (sweep == 0 ? result.firstMs : result.secondMs)
                .push_back(static_cast<double>(wall) / 1e6);
            result.allAnswered = result.allAnswered && silent == 0 &&
                                 session.Rows().Count() == static_cast<std::size_t>(Hosts);
        }
        result.perRowMs.push_back((overheadMs[1] - overheadMs[0]) / Hosts);
        result.compared = result.compared && session.History().Compared();
        result.unchanged = result.unchanged && session.History().Changes().empty();
    }
    return result;
}

// The same sweep with details while NameLookups looks up the names of the 255
// silent addresses with the real LookUpName, started right before it, against
// the sweep alone. Nothing answers there (the scanner has no name server and
// the router drops the queries to the hosts), so every lookup waits out its
// host queries and the lookup runs through the whole sweep.
NamesRun MeasureNamesRunning(int reps) {
    const std::vector<std::string> addresses = Range(DirectPrefix);
    std::vector<std::uint32_t> silent;
    for (const std::string& address : Range(SilentPrefix)) {
        silent.push_back(*details::AddressOfText(address));
    }
    details::SweepDetails details(details::SystemNeighbourPort());
    details::DetailedEchoPort detailed(SystemEchoPort(), details);
    NamesRun result;
    for (int rep = 0; rep < reps; ++rep) {
        for (const bool withLookup : {false, true}) {
            int missed = 0;
            const std::int64_t floor =
                bench::ReferenceSweepNs(addresses, AnsweringDelayMs, &missed);
            details::NameLookups names(details);
            if (withLookup) {
                names.Start(silent, [] {});
            }
            const SweepRun run = HeadlessSweep(detailed, DirectPrefix, AnsweringDelayMs, &details);
            if (withLookup) {
                result.namesDuringSweeps += static_cast<int>(names.Collect().size());
                result.lookupRan = result.lookupRan && names.Running();
                names.Cancel();
            }
            result.allAnswered = result.allAnswered && missed == 0 && run.answered == Hosts;
            (withLookup ? result.withLookupMs : result.aloneMs)
                .push_back(static_cast<double>(run.wallNs - floor) / 1e6 / Hosts);
        }
        // The cancelled lookups' host queries wait out their timeout on their
        // own threads: let them end before the next pair.
        std::this_thread::sleep_for(std::chrono::milliseconds(HostNameQueryTimeoutMs + 250));
    }
    return result;
}

// LookUpMaker over MACs of each registry size, an unknown prefix and a
// locally administered address, with its allocations counted.
MakerRun MeasureMakers() {
    static constexpr MacAddress Prefixes[] = {
        {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56},  // MA-L
        {0x20, 0x85, 0x93, 0xB0, 0x00, 0x00},  // MA-M
        {0x70, 0xB3, 0xD5, 0xF2, 0xF0, 0x00},  // MA-S
        {0x00, 0x50, 0xC2, 0xB1, 0xF0, 0x00},  // IAB
        {0x04, 0x00, 0x00, 0x00, 0x00, 0x00},  // in no registry
        {0x02, 0x00, 0x0C, 0x12, 0x34, 0x56},  // locally administered
    };
    std::vector<MacAddress> macs;
    macs.reserve(MakerLookups);
    for (int i = 0; i < MakerLookups; ++i) {
        MacAddress mac = Prefixes[i % std::size(Prefixes)];
        mac[5] = static_cast<std::uint8_t>(i);  // inside each block
        macs.push_back(mac);
    }
    MakerRun result;
    std::size_t names = 0;
    const std::uint64_t before = allocations.load(std::memory_order_relaxed);
    const std::int64_t start = NowNs();
    for (const MacAddress& mac : macs) {
        const Maker maker = LookUpMaker(mac);
        result.registered += maker.kind == MakerKind::Registered ? 1 : 0;
        names += maker.name.size();
    }
    const std::int64_t end = NowNs();
    result.allocations = allocations.load(std::memory_order_relaxed) - before;
    result.lookups = macs.size();
    result.nsPerLookup = static_cast<double>(end - start) / static_cast<double>(macs.size());
    if (names == 0) {
        Fail("no maker was found");
    }
    return result;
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

// Hosts of the scanner's own link, as on a LAN: each answered host adds an
// entry to the neighbour table that the details read.
WindowRun MeasureWindow(const lab::Lab& lab, const WindowPlatform& platform, int last = Hosts) {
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
    argv.insert(argv.end(), {PELNOR_BENCH_WINDOW, DirectPrefix, std::to_string(WindowReps),
                             std::to_string(last)});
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
            result.allAnswered && sweeps->second[i + 2] == last && sweeps->second[i + 3] == last;
        result.floors.push_back(floor);
        result.walls.push_back(wall);
        result.perRow.push_back((wall - floor) / last);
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

// In the scan namespace: the direct link comes up on its own time.
void AwaitDirectLink() {
    for (int tries = 0; tries < 100 && EchoProbe(bench::Address(DirectPrefix, 1), 100) < 0;
         ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    int silent = 0;
    bench::ReferenceSweepNs(Range(DirectPrefix), AnsweringDelayMs, &silent);
    if (silent != 0) {
        Fail(std::to_string(silent) + " of the lab hosts of the direct link did not answer");
    }
}

// The answering sweeps on the scanner's own link, by the list's length; the
// silent one behind the router, where nothing answers address resolution
// either.
std::vector<bench::WineSweep> WineSweeps(bool answering, bool silent) {
    std::vector<bench::WineSweep> sweeps;
    for (const int rows : LengthRows) {
        if (answering) {
            sweeps.push_back({DirectPrefix, AnsweringDelayMs, WindowReps, rows});
        }
    }
    if (silent) {
        sweeps.push_back({SilentPrefix, SilentDelayMs, SilentReps, Hosts});
    }
    return sweeps;
}

// The lab with both answering ranges checked to answer.
std::unique_ptr<lab::Lab> ReadyLab() {
    if (auto why = lab::Lab::Available()) {
        Fail("no lab here: " + *why);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CreateScanGlobals();

    Progress("building the lab");
    auto lab = BuildSweepLab();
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
        AwaitDirectLink();
    }
    return lab;
}

// Only the sweeps through the real window, for profiling it: the median cost
// per row on each platform that can run here, then offscreen by the list's
// length.
int MeasureWindowsOnly() {
    const auto lab = ReadyLab();
    for (const WindowPlatform& platform : WindowPlatforms()) {
        const WindowRun run = MeasureWindow(*lab, platform);
        if (run.measured) {
            std::printf("%s: %.1f us per row (target %.0f us)\n", platform.name.c_str(),
                        Median(run.perRow) * 1000, platform.targetMs * 1000);
        }
    }
    for (const int rows : LengthRows) {
        const WindowRun run = MeasureWindow(*lab, WindowPlatforms().front(), rows);
        std::printf("%s, %d rows: %.1f us per row\n", run.platform.c_str(), rows,
                    Median(run.perRow) * 1000);
    }
    return 0;
}

Figures Measure(const std::string& self) {
    const auto lab = ReadyLab();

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

    Progress("sweeps with neighbour details");
    DetailsRun detailsRun;
    NamesRun namesRun;
    SecondSweepRun secondSweep;
    {
        auto inScan = lab->EnterScan();
        detailsRun = MeasureDetails(DetailsReps);
        Progress("sweeps while names are looked up");
        namesRun = MeasureNamesRunning(NameReps);
        Progress("a range swept again");
        secondSweep = MeasureSecondSweep(DetailsReps);
    }
    Progress("maker lookups");
    const MakerRun makers = MeasureMakers();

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
    const std::vector<bench::WineSweep> wineSweeps = WineSweeps(true, true);
    const bench::WineWindowRun wine =
        bench::MeasureWineWindow(*lab, display != nullptr ? display : "", wineSweeps);
    std::vector<LengthRow> lengths;
    for (std::size_t i = 0; i < std::size(LengthRows); ++i) {
        Progress("the window by the list's length, " + std::to_string(LengthRows[i]) + " rows");
        LengthRow row{.rows = LengthRows[i]};
        const WindowRun window = MeasureWindow(*lab, WindowPlatforms().front(), LengthRows[i]);
        row.windowMs = Median(window.perRow);
        if (wine.measured) {
            row.wineMs = bench::OverheadPerAddressMs(wine.sweeps[i], LengthRows[i]);
        }
        lengths.push_back(row);
    }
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
        .lengths = lengths,
        .wineVersion = wineVersion,
        .details = detailsRun,
        .names = namesRun,
        .makers = makers,
        .secondSweep = secondSweep,
    };
}

// Only the Windows program's sweeps (answering, silent or all), printed as
// each one's cost against its floor: for working on the Windows window.
int RunWine(const std::string& which) {
    const bool answering = which != "silent", silent = which != "answering";
    const auto lab = ReadyLab();
    const char* display = std::getenv("PELNOR_BENCH_DISPLAY");
    const std::vector<bench::WineSweep> sweeps = WineSweeps(answering, silent);
    const bench::WineWindowRun wine =
        bench::MeasureWineWindow(*lab, display != nullptr ? display : "", sweeps);
    if (!wine.measured) {
        Fail("the Windows program was not measured: " + wine.why);
    }
    for (std::size_t i = 0; i < sweeps.size(); ++i) {
        const bench::WineSweepRuns& runs = wine.sweeps[i];
        std::printf(
            "%s.1-%d delay %d ms: %.3f ms per address over the floor, %.3f x the floor, "
            "late rows %.2f x the early, median floor %.0f ms, sweep %.0f ms, %d rows\n",
            sweeps[i].network.c_str(), sweeps[i].last, sweeps[i].delayMs,
            bench::OverheadPerAddressMs(runs, sweeps[i].last), bench::RatioToFloor(runs),
            bench::LateToEarly(runs), Median(runs.floorMs), Median(runs.ms), runs.rows);
    }
    return 0;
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
    if (args.size() == 1 && args[0] == "--window-only") {
        QCoreApplication application(argc, argv);
        return MeasureWindowsOnly();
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
    if (args.size() == 2 && args[0] == "--wine" &&
        (args[1] == "answering" || args[1] == "silent" || args[1] == "all")) {
        return RunWine(args[1]);
    }
    std::fprintf(stderr,
                 "usage: pelnor_bench --out FILE | --window-only | --probe-loop PREFIX N | "
                 "--wine answering|silent|all\n");
    return 2;
}
