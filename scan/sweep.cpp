// Why the scan logic reads as it does: it keeps its globals (scan_globals.h),
// its arrays counted from 1 (StartOctets.At(1) is the first part), its order
// of window calls and its arithmetic through reals (RealToInt, IntegerDivide)
// on purpose. The program's behaviour is pinned to exactly those: which texts
// the window gets and in which order, where a count wraps or rounds. The scan
// tests hold every call to them, so a tidier form would be a different
// program; change it only together with those tests.
#include <cstdint>
#include <limits>

#include "core/text_codec.h"
#include "core/values.h"
#include "scan/catalogue.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "scan/scan_steps.h"

namespace pelnor {

namespace {

// The box can show 2147483648, which reads back as -2147483648; the probe
// takes no negative timeout, so such a delay waits as long as it can.
std::int32_t ProbeTimeout(std::int32_t delay) {
    return delay < 0 ? std::numeric_limits<std::int32_t>::max() : delay;
}

// The buttons go back to their idle states.
void EnableIdleButtons(WindowControls& window) {
    window.SetDisabled(Control::搜索, 0);
    window.SetDisabled(Control::Ping, 0);
    window.SetDisabled(Control::停止搜索, 1);
}

}  // namespace

void RunSweep(const ScanPorts& ports) {
    const detail::ScanRun run;
    if (!run.Entered()) {
        return;
    }
    WindowControls& window = ports.window;

    window.ClearHostList();
    window.SetDisabled(Control::搜索, 1);
    window.SetDisabled(Control::Ping, 1);
    window.SetDisabled(Control::停止搜索, 0);
    RunFlag = 1;
    const Text startText = window.ReadText(Control::起始地址);

    detail::NormaliseNumberBox(window, Control::延迟,
                               catalogue::Cp936(catalogue::Key::DefaultDelay));
    const std::int32_t delay = TextToInt(window.ReadText(Control::延迟));

    window.WriteText(Control::在线主机数, catalogue::Cp936(catalogue::Key::Starting));

    // LoadOctets leaves the box's parts in OctetTexts; a blank box reads as
    // the empty text, which has none, and without four parts there is no range.
    const auto noRange = [&](const Text& message) {
        window.WriteText(Control::在线主机数, message);
        EnableIdleButtons(window);
    };
    LoadOctets(startText, StartOctets);
    if (!HoldsFourParts(OctetTexts)) {
        noRange(catalogue::Cp936(catalogue::Key::BlankStart));
        return;
    }
    const std::int32_t onlyAnswering = window.IsChecked(Control::显示在线主机);
    LoadOctets(window.ReadText(Control::终止地址), EndOctets);
    if (!HoldsFourParts(OctetTexts)) {
        noRange(catalogue::Cp936(catalogue::Key::BlankEnd));
        return;
    }
    FixEndAddress(window);

    // Wide enough to step past a last part of 2147483647.
    std::int64_t lastPart = StartOctets.At(4);
    // The difference of the last parts, one less than the number of addresses.
    window.WriteProgressMaximum(
        RealToInt(static_cast<double>(EndOctets.At(4)) - static_cast<double>(StartOctets.At(4))));

    bool lackedPermission = false;
    do {
        ports.events.ProcessPendingEvents();
        // The window has gone: nothing more is sent, and the process may end.
        if (ports.events.QuitRequested()) {
            break;
        }
        const Text address = JoinAddress(StartOctets.At(1), StartOctets.At(2), StartOctets.At(3),
                                         static_cast<std::int32_t>(lastPart));
        window.WriteText(Control::在线主机数,
                         JoinTexts({catalogue::Cp936(catalogue::Key::Connecting), address,
                                    catalogue::Cp936(catalogue::Key::Ellipsis)}));
        const EchoOutcome outcome = ports.echo.EchoProbe(address, ProbeTimeout(delay));
        const std::int32_t result = outcome.roundTripMs;
        lackedPermission = lackedPermission || outcome.failure == ProbeFailure::NoPermission;

        const bool answered = result != -1;
        if (answered || onlyAnswering == 0) {
            window.AppendHostRow(address, answered ? 0 : 1);
            const std::int32_t rows = window.HostRowCount();
            window.SetHostCell(RealToInt(static_cast<double>(rows) - 1.0), 1, IntToText(result));
        }
        window.WriteProgressPosition(
            RealToInt(static_cast<double>(window.ReadProgressPosition()) + 1.0));
        lastPart = lastPart + 1;
    } while (lastPart <= EndOctets.At(4) && RunFlag != 0);

    window.WriteProgressPosition(0);
    if (lackedPermission) {
        // Every address read as silent only because nothing could be sent.
        window.WriteText(Control::在线主机数, catalogue::Cp936(catalogue::Key::NoIcmp));
    } else {
        const bool checked = window.IsChecked(Control::显示在线主机) != 0;
        const Text& prefix = RunFlag != 0
                                 ? (checked ? catalogue::Cp936(catalogue::Key::DoneAnswering)
                                            : catalogue::Cp936(catalogue::Key::DoneSearched))
                                 : (checked ? catalogue::Cp936(catalogue::Key::StoppedAnswering)
                                            : catalogue::Cp936(catalogue::Key::StoppedSearched));
        const std::int32_t rows = window.HostRowCount();
        window.WriteText(
            Control::在线主机数,
            JoinTexts({prefix, IntToText(rows), catalogue::Cp936(catalogue::Key::FullStop)}));
    }
    EnableIdleButtons(window);
}

void StopSweep() {
    RunFlag = 0;
}

}  // namespace pelnor
