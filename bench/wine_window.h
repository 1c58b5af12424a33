// The Windows program's window under wine, swept inside the benchmark's lab:
// for the record only, since wine's timing is not Windows'.
#pragma once

#include <string>
#include <vector>

#include "testbed/lab.h"

namespace pelnor::bench {

struct WineSweep {
    std::string network;  // the first three parts; the sweep is .1 to .last
    int delayMs = 0;
    int times = 0;
    int last = 255;
};

// The rows whose cost early and late in a sweep are compared, 1 for the first.
inline constexpr int EarlyRows[2] = {10, 30};
inline constexpr int LateRows[2] = {230, 250};

struct WineSweepRuns {
    std::vector<double> ms;       // click of Search to the summary, one per sweep
    std::vector<double> floorMs;  // icmp.dll alone, right before each sweep
    int rows = 0, answered = 0;   // of the last sweep
    // Of the sweeps that reach the late rows, from the echo requests as the
    // hosts received them: the mean gap between two requests over the early
    // and the late rows, in ms, one per sweep.
    std::vector<double> earlyGapMs, lateGapMs;
};

struct WineWindowRun {
    bool measured = false;
    std::string why;                    // when not measured, or when the run failed
    std::vector<WineSweepRuns> sweeps;  // in the order asked
};

// Each sweep against the floor measured right before it, the median over the
// sweeps: the time added per address in ms, and the ratio to the floor.
double OverheadPerAddressMs(const WineSweepRuns& runs, int addresses);
double RatioToFloor(const WineSweepRuns& runs);
// The late rows' gap over the early rows', the median over the sweeps.
double LateToEarly(const WineSweepRuns& runs);

// Starts pelnor.exe under wine on the X display, with every process of a
// prefix of its own in the lab's scan namespace (checked before the first
// probe), and has the Windows build's window driver time the sweeps, each
// after the floor of the same addresses under wine. The echo requests that
// reach the hosts namespace are timed there as they arrive.
WineWindowRun MeasureWineWindow(const lab::Lab& lab, const std::string& display,
                                const std::vector<WineSweep>& sweeps);

}  // namespace pelnor::bench
