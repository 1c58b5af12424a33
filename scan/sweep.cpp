#include <cstdint>
#include <limits>

#include "core/text_codec.h"
#include "core/values.h"
#include "scan/scan.h"
#include "scan/scan_steps.h"

namespace pelnor {

std::int32_t RunFlag = 0;

namespace {

struct SweepTexts {
    Text starting = Utf8ToText("开始搜索……");
    Text connecting = Utf8ToText("连接：");
    Text ellipsis = Utf8ToText("……");
    Text blankStart = Utf8ToText("起始地址为空，不能进行搜索。");
    Text blankEnd = Utf8ToText("终止地址为空，不能进行搜索。");
    Text doneAnswering = Utf8ToText("搜索完成，在线主机数：");
    Text doneSearched = Utf8ToText("搜索完成，此次搜索主机数：");
    Text stoppedAnswering = Utf8ToText("已经停止，在线主机数：");
    Text stoppedSearched = Utf8ToText("已经停止，此次搜索主机数：");
    Text fullStop = Utf8ToText("。");
    Text defaultDelay = "100";
};

const SweepTexts& Texts() {
    static const SweepTexts texts;
    return texts;
}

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
    const SweepTexts& texts = Texts();

    window.ClearHostList();
    window.SetDisabled(Control::搜索, 1);
    window.SetDisabled(Control::Ping, 1);
    window.SetDisabled(Control::停止搜索, 0);
    RunFlag = 1;
    const Text startText = window.ReadText(Control::起始地址);

    detail::NormaliseNumberBox(window, Control::延迟, texts.defaultDelay);
    const std::int32_t delay = TextToInt(window.ReadText(Control::延迟));

    window.WriteText(Control::在线主机数, texts.starting);

    // A blank box gives no parts, and without four parts there is no range.
    const auto noRange = [&](const Text& message) {
        window.WriteText(Control::在线主机数, message);
        EnableIdleButtons(window);
    };
    LoadOctets(startText, StartOctets);
    if (OctetTexts.Count() < 4) {
        noRange(texts.blankStart);
        return;
    }
    const std::int32_t onlyAnswering = window.IsChecked(Control::显示在线主机);
    LoadOctets(window.ReadText(Control::终止地址), EndOctets);
    if (OctetTexts.Count() < 4) {
        noRange(texts.blankEnd);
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
        const Text address = JoinAddress(StartOctets.At(1), StartOctets.At(2), StartOctets.At(3),
                                         static_cast<std::int32_t>(lastPart));
        window.WriteText(Control::在线主机数,
                         JoinTexts({texts.connecting, address, texts.ellipsis}));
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
        // A closed window also ends the sweep, after this probe like a Stop.
    } while (lastPart <= EndOctets.At(4) && RunFlag != 0 && !ports.events.QuitRequested());

    window.WriteProgressPosition(0);
    if (lackedPermission) {
        // Every address read as silent only because nothing could be sent.
        window.WriteText(Control::在线主机数, detail::NoIcmpText());
    } else {
        const bool checked = window.IsChecked(Control::显示在线主机) != 0;
        const Text& prefix = RunFlag != 0
                                 ? (checked ? texts.doneAnswering : texts.doneSearched)
                                 : (checked ? texts.stoppedAnswering : texts.stoppedSearched);
        const std::int32_t rows = window.HostRowCount();
        window.WriteText(Control::在线主机数, JoinTexts({prefix, IntToText(rows), texts.fullStop}));
    }
    EnableIdleButtons(window);
}

void StopSweep() {
    RunFlag = 0;
}

}  // namespace pelnor
