// The page of one run's figures, in Markdown.
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bench/figures.h"
#include "bench/lab_guard.h"
#include "probe/name_lookup.h"

namespace pelnor::bench {
namespace {

std::string Fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// The processors the run may use, as nproc counts them (taskset limits them),
// and those online when fewer.
std::string Processors() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    cpu_set_t set;
    CPU_ZERO(&set);
    const long usable = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : online;
    return std::to_string(usable) +
           (usable < online ? " (of " + std::to_string(online) + " online)" : "");
}

std::string Verdict(bool met) {
    return met ? "met" : "**missed**";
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

// The Windows program's row of the figures table: what it adds per row over
// the floor of wine's own echo path, measured by the driver right before each
// sweep.
constexpr double WineAnsweringTargetMs = 2.0;
constexpr double WineSilentTargetRatio = 1.05;

constexpr double WineLateToEarlyTarget = 1.2;

std::string WineRow(const Figures& f) {
    const int rows = LengthRows[std::size(LengthRows) - 1];
    std::ostringstream row;
    row << "| Windows program under wine, Xvfb | `pelnor.exe` of the windows preset under "
        << (f.wineVersion.empty() ? "wine" : f.wineVersion)
        << " inside the lab: the answering sweep of " << DirectPrefix << ".1 to ." << rows
        << " on the scanner's own link (one neighbour entry per answered host, as on a LAN), delay "
        << AnsweringDelayMs << " ms, " << WindowReps << " sweeps, and the silent sweep (delay "
        << SilentDelayMs << " ms, " << SilentReps
        << " sweeps), each from the click of 搜索 (`BM_CLICK`) until 搜索 is enabled again, "
           "which the Windows build's window driver reads every 10 ms from wine's server, and "
           "then, when the last row answered, until its MAC shows (the table read at the "
           "sweep's end included, which a large table leaves to a worker after the summary); "
           "right before each sweep the driver sends "
           "the same requests through icmp.dll alone (one handle, no window), the floor under "
           "wine: (sweep − floor) / rows and sweep / floor; the rows "
        << LateRows[0] << "–" << LateRows[1] << " against the rows " << EarlyRows[0] << "–"
        << EarlyRows[1]
        << ": the mean gap between two echo requests as the hosts' namespace received them; "
           "medians over the sweeps | ";
    const std::string target = "≤ " + Fixed(WineAnsweringTargetMs, 0) +
                               " ms per row (answering), rows " + std::to_string(LateRows[0]) +
                               "–" + std::to_string(LateRows[1]) + " ≤ " +
                               Fixed(WineLateToEarlyTarget, 1) + " × rows " +
                               std::to_string(EarlyRows[0]) + "–" + std::to_string(EarlyRows[1]) +
                               ", ≤ " + Fixed(WineSilentTargetRatio, 2) + " × the floor (silent)";
    if (!f.wine.measured) {
        row << "not measured: " << f.wine.why.substr(0, f.wine.why.find('\n')) << " | " << target
            << " | not measured |\n";
        return row.str();
    }
    const bench::WineSweepRuns& answering = f.wine.sweeps[std::size(LengthRows) - 1];
    const bench::WineSweepRuns& silent = f.wine.sweeps[std::size(LengthRows)];
    const double perRowMs = bench::OverheadPerAddressMs(answering, rows);
    const double lateToEarly = bench::LateToEarly(answering);
    const double ratio = bench::RatioToFloor(silent);
    row << "answering: " << Fixed(perRowMs, 2) << " ms per row over the floor (sweep "
        << Fixed(Median(answering.ms), 1) << " ms, floor " << Fixed(Median(answering.floorMs), 1)
        << " ms), " << answering.answered << " of " << answering.rows << " answered; rows "
        << LateRows[0] << "–" << LateRows[1] << ": " << Fixed(lateToEarly, 2) << " × rows "
        << EarlyRows[0] << "–" << EarlyRows[1] << " (" << Fixed(Median(answering.lateGapMs), 2)
        << " against " << Fixed(Median(answering.earlyGapMs), 2)
        << " ms between requests); silent: " << Fixed(ratio, 3) << " × the floor (sweep "
        << Fixed(Median(silent.ms), 1) << " ms, floor " << Fixed(Median(silent.floorMs), 1)
        << " ms), " << silent.answered << " of " << silent.rows << " answered | " << target << " | "
        << Verdict(perRowMs <= WineAnsweringTargetMs && lateToEarly > 0 &&
                   lateToEarly <= WineLateToEarlyTarget && ratio <= WineSilentTargetRatio &&
                   answering.answered == rows && silent.answered == 0)
        << " |\n";
    return row.str();
}

// The per-row cost by the list's length, both programs.
std::string LengthTable(const Figures& f) {
    std::ostringstream table;
    table << "## Per-row cost by the list's length\n\n"
          << "The answering sweep of " << DirectPrefix << ".1 to .N on the scanner's own link "
          << "(delay " << AnsweringDelayMs << " ms, " << WindowReps
          << " sweeps each), with the neighbour details read as the window reads them: "
             "(sweep − floor) / N, the median. The Qt window on the offscreen platform, its "
             "floor the minimal prober; the Windows program under wine on Xvfb, its floor "
             "icmp.dll alone. A cost flat in the list's length keeps the same figure on each "
             "line.\n\n"
          << "| rows | Qt window | Windows program under wine |\n| --- | --- | --- |\n";
    const auto cell = [](double ms) {
        return ms < 0 ? std::string("not measured") : Fixed(ms, 3) + " ms";
    };
    for (const LengthRow& row : f.lengths) {
        table << "| " << row.rows << " | " << cell(row.windowMs) << " | " << cell(row.wineMs)
              << " |\n";
    }
    return table.str() + "\n";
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

// The rows of the sweeps with neighbour details and with names being looked
// up, and of the maker lookup, next to the headless figures above them.
constexpr double DetailsTargetMs = 0.05;

std::string DetailRows(const Figures& f) {
    const DetailsRun& d = f.details;
    const double perRowMs = Median(d.perRowMs);
    std::ostringstream rows;
    rows << "| per-row overhead, neighbour details | the answering sweep of the headless window "
            "over 255 hosts of a link of the scanner's own ("
         << DirectPrefix << ".1 to " << DirectPrefix << ".255, one neighbour entry each), delay "
         << AnsweringDelayMs
         << " ms, through `details::DetailedEchoPort` over the kernel's neighbour table "
            "(`SystemNeighbourPort()`, one `RTM_GETNEIGH` after each probe) with "
            "`BeginSweep`/`EndSweep` around it, against the same sweep on the plain echo "
            "port; each sweep with its own floor, "
         << DetailsReps
         << " pairs alternating which goes first: ((with − floor) − (without − floor)) / 255 | "
         << Fixed(perRowMs * 1000, 1) << " µs per row (sweep " << Fixed(Median(d.withMs), 2)
         << " ms with, " << Fixed(Median(d.withoutMs), 2)
         << " ms without; the table read again at the end " << Fixed(Median(d.endSweepMs), 2)
         << " ms; " << Fixed(d.allocationsPerRow, 1) << " allocations per row more); " << d.withMac
         << " of " << Hosts << " rows with their MAC | ≤ " << Fixed(DetailsTargetMs, 2) << " ms | "
         << Verdict(perRowMs <= DetailsTargetMs && d.allAnswered && d.withMac == Hosts) << " |\n";

    const SecondSweepRun& s = f.secondSweep;
    const double againMs = Median(s.perRowMs);
    rows << "| per-row cost, a range swept again | the same range swept twice by one "
            "`app::Session` over the headless window, its view asking for each row's tip and "
            "details cells as the frontends do; the second sweep is compared with the first "
            "address by address (`details::HostHistory`); each sweep with its own floor, "
         << DetailsReps << " sessions: ((second − floor) − (first − floor)) / 255 | "
         << Fixed(againMs * 1000, 1) << " µs per row (first sweep " << Fixed(Median(s.firstMs), 2)
         << " ms, second " << Fixed(Median(s.secondMs), 2) << " ms) | within ±0.01 ms | "
         << Verdict(std::fabs(againMs) <= 0.01 && s.compared && s.unchanged && s.allAnswered)
         << " |\n";

    const NamesRun& n = f.names;
    const double withMs = Median(n.withLookupMs);
    const double aloneMs = Median(n.aloneMs);
    const double noiseMs = Quantile(n.aloneMs, 0.75) - Quantile(n.aloneMs, 0.25);
    rows << "| per-row overhead, names being looked up | the same sweep with details while "
            "`details::NameLookups` looks up the names of "
         << Hosts << " addresses (" << SilentPrefix
         << ".x, where nothing answers: no name server, and the host queries wait out their "
         << HostNameQueryTimeoutMs
         << " ms) with the real `LookUpName`, started right before the sweep and still "
            "running when it ends, against the same sweep alone, "
         << NameReps << " of each: (sweep − floor) / 255 | " << Fixed(withMs * 1000, 1)
         << " µs per row with the lookup, " << Fixed(aloneMs * 1000, 1)
         << " µs alone: a difference of " << Fixed((withMs - aloneMs) * 1000, 1)
         << " µs; the noise (interquartile range alone) " << Fixed(noiseMs * 1000, 1)
         << " µs | unchanged within noise | "
         << Verdict(std::fabs(withMs - aloneMs) <= noiseMs && n.lookupRan && n.allAnswered &&
                    n.namesDuringSweeps == 0)
         << " |\n";

    const MakerRun& m = f.makers;
    const double perLookup = static_cast<double>(m.allocations) /
                             static_cast<double>(std::max<std::uint64_t>(1, m.lookups));
    rows << "| maker lookup | `LookUpMaker` over " << m.lookups
         << " MACs in turn of MA-L, MA-M, MA-S and IAB blocks, a prefix in no registry and a "
            "locally administered address ("
         << m.registered << " registered), allocations counted by the replaced `operator new` | "
         << "allocations per lookup: " << Fixed(perLookup, 0) << " (" << m.allocations
         << " in all); " << Fixed(m.nsPerLookup, 0) << " ns per lookup | no allocation | "
         << Verdict(m.allocations == 0 && m.lookups > 0) << " |\n";
    return rows.str();
}

}  // namespace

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
         << "| processors (nproc) | " << Processors() << " |\n"
         << "| CPU | " << ReadFirstLine("/proc/cpuinfo", "model name") << " |\n"
         << "| kernel | " << system.sysname << " " << system.release << " " << system.machine
         << " |\n"
         << "| Qt | " << qVersion() << " (offscreen platform; the window also on Xvfb) |\n"
         << "| wine | " << (f.wineVersion.empty() ? "not installed" : f.wineVersion)
         << " (the Windows program, on the same Xvfb) |\n\n"
         << "## The lab\n\n"
         << "All traffic stays inside network namespaces that the run builds itself with the "
            "lab fixture that the tests share (`testbed/lab.h`): the scanner's namespace, a router "
            "and a hosts namespace. "
         << AnsweringPrefix << ".1 to " << AnsweringPrefix << ".255 are 255 answering addresses "
         << "of the hosts namespace; the router drops everything for " << SilentPrefix
         << ".0/24 without a word (a blackhole route), so those 255 addresses are silent. "
         << "For the neighbour details the run adds a link of the scanner's own to the hosts "
            "namespace, "
         << DirectScanAddress << "/16 on the scanner's side and " << DirectPrefix << ".1 to "
         << DirectPrefix
         << ".255 on the other, so that those 255 answering hosts have entries in the scanner's "
            "neighbour table (hosts behind the router have none). "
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
         << DetailRows(f) << WindowRows(f) << WineRow(f);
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

    page << LengthTable(f);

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
        const double answeringMs = Median(f.wine.sweeps[std::size(LengthRows) - 1].ms);
        const double silentMs = Median(f.wine.sweeps[std::size(LengthRows)].ms);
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
         << "The tests' hostile responder (`testbed/responder.cpp`) answers each request after a "
            "fixed delay in a lab of its own whose kernel stays silent. Pelnor's probe and iputils "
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

}  // namespace pelnor::bench
