// What the measuring and the page share: the lab's ranges, the repetitions
// and the figures of one run.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/support.h"
#include "bench/wine_window.h"

namespace pelnor::bench {

constexpr int Hosts = 255;
// 255 answering addresses on the hosts namespace's loopback, routed there by
// the router, and 255 that the router drops without a word.
inline const std::string AnsweringPrefix = "10.77.1";
inline const std::string SilentPrefix = "10.77.2";
// 255 answering addresses on a link of the scanner's own, so that each has an
// entry in its neighbour table: the sweeps with neighbour details.
inline const std::string DirectPrefix = "10.79.1";
constexpr int SilentDelayMs = 20;
constexpr int AnsweringDelayMs = 1000;

constexpr int HeadlessReps = 21;
constexpr int WindowReps = 9;
// The answering sweeps of the scanner's own link by the list's length; the
// last one is the Windows program's figure.
inline constexpr int LengthRows[3] = {50, 150, 253};
constexpr int SilentReps = 3;
constexpr int PeerReps = 3;
constexpr int StartReps = 11;
constexpr int RttSamples = 15;
constexpr int DetailsReps = 21;
constexpr int NameReps = 11;
constexpr int MakerLookups = 100000;

// The Hosts addresses prefix.1 to prefix.255.
inline std::vector<std::string> Range(const std::string& prefix) {
    std::vector<std::string> addresses;
    for (int last = 1; last <= Hosts; ++last) {
        addresses.push_back(Address(prefix, last));
    }
    return addresses;
}

// Ends the run with the reason.
[[noreturn]] inline void Fail(const std::string& why) {
    std::fprintf(stderr, "pelnor_bench: %s\n", why.c_str());
    std::exit(1);
}

inline void Progress(const std::string& what) {
    std::fprintf(stderr, "pelnor_bench: %s\n", what.c_str());
}

struct SweepRun {
    std::int64_t wallNs = 0;
    int rows = 0;
    int answered = 0;
    std::uint64_t allocations = 0;
    std::int64_t endSweepNs = 0;  // the neighbour table read again at the end
};

// The answering sweep of the direct link through the neighbour details and
// without them, alternating.
struct DetailsRun {
    std::vector<double> perRowMs;  // ((with - floor) - (without - floor)) / hosts, per pair
    std::vector<double> withMs, withoutMs, endSweepMs;
    double allocationsPerRow = 0;  // with less without
    int withMac = 0;               // rows of the last sweep whose MAC was read
    bool allAnswered = true;
};

// The direct range swept twice by one session: the second sweep compared with
// the first, address by address.
struct SecondSweepRun {
    std::vector<double> perRowMs;  // ((second - floor) - (first - floor)) / hosts, per session
    std::vector<double> firstMs, secondMs;
    bool compared = true;   // the second sweep was compared with the first
    bool unchanged = true;  // and found nothing changed
    bool allAnswered = true;
};

// The sweep with details while names are looked up, against the same sweep
// alone.
struct NamesRun {
    std::vector<double> withLookupMs, aloneMs;  // (sweep - floor) / hosts
    int namesDuringSweeps = 0;                  // results that came while sweeping
    bool lookupRan = true;                      // still running when each sweep ended
    bool allAnswered = true;
};

struct MakerRun {
    std::uint64_t lookups = 0;
    std::uint64_t allocations = 0;
    std::uint64_t registered = 0;
    double nsPerLookup = 0;
};

struct Overhead {
    double perProbeMs = 0;  // median of (wall - floor) / hosts
    double floorMs = 0;     // median floor of one sweep
    double wallMs = 0;      // median wall time of one sweep
    double sweepAllocations = 0;
    bool allAnswered = true;
};

struct PeerRow {
    std::string name;
    std::string command;
    double answeringMs = 0;
    double silentMs = 0;
    int answered = 0;
    int silentAnswered = 0;
};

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

struct WindowRun {
    std::string platform;
    double targetMs = 0;
    bool measured = false;
    std::vector<double> perRow{}, walls{}, floors{};
    long hwm = -1, rss = -1;
    bool allAnswered = true;
};

// The per-row cost of an answering sweep of the scanner's own link by the
// number of rows, for both programs: (sweep - floor) / rows, median; -1 when
// not measured.
struct LengthRow {
    int rows = 0;
    double windowMs = -1;  // the Qt window, offscreen
    double wineMs = -1;    // the Windows program under wine
};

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
    std::vector<LengthRow> lengths;
    std::string wineVersion;
    DetailsRun details;
    NamesRun names;
    MakerRun makers;
    SecondSweepRun secondSweep;
};

// The Markdown page of the figures.
std::string Page(const Figures& f);

}  // namespace pelnor::bench
