#include <cstdint>

#include "core/text_codec.h"
#include "core/values.h"
#include "probe/echo_probe.h"
#include "scan/scan.h"
#include "scan/scan_steps.h"

namespace pelnor {
namespace {

struct PingTexts {
    Text pinging = Utf8ToText("正在进行Ping操作……");
    Text emptyAddress = Utf8ToText("网络地址为空，不能进行Ping操作。");
    Text attemptBefore = Utf8ToText("正在进行Ping操作，当前第");
    Text attemptAfter = Utf8ToText("次。");
    Text notOnline = Utf8ToText("-_-||  网络主机当前不在线。");
    Text doneBefore = Utf8ToText("完成Ping操作：共");
    Text doneAverage = Utf8ToText("次，平均：");
    Text doneAfter = Utf8ToText("ms。");
    Text defaultCount = "3";
};

const PingTexts& Texts() {
    static const PingTexts texts;
    return texts;
}

}  // namespace

void RunPingSeries(const ScanPorts& ports) {
    const detail::ScanRun run;
    if (!run.Entered()) {
        return;
    }
    WindowControls& window = ports.window;
    const PingTexts& texts = Texts();

    window.SetDisabled(Control::Ping, 1);
    window.SetDisabled(Control::搜索, 1);
    window.WriteText(Control::在线主机数, texts.pinging);

    detail::NormaliseNumberBox(window, Control::连通次数, texts.defaultCount);

    if (CompareTexts(window.ReadText(Control::网络地址), Text{}) == 0) {
        window.WriteText(Control::在线主机数, texts.emptyAddress);
        window.SetDisabled(Control::Ping, 0);
        window.SetDisabled(Control::搜索, 0);
        return;
    }

    const std::int32_t count = TextToInt(window.ReadText(Control::连通次数));
    window.WriteProgressPosition(1);
    window.WriteProgressMaximum(count);

    std::int32_t total = 0;
    std::int32_t replies = 0;
    bool lackedPermission = false;
    for (std::int32_t attempt = detail::NextAttempt(0, count); attempt != 0;
         attempt = detail::NextAttempt(attempt, count)) {
        window.WriteText(Control::在线主机数,
                         JoinTexts({texts.attemptBefore, IntToText(attempt), texts.attemptAfter}));
        ports.events.ProcessPendingEvents();
        // Read for every request: the user may change the host meanwhile.
        const EchoOutcome outcome =
            ports.echo.EchoProbe(window.ReadText(Control::网络地址), DefaultEchoTimeoutMs);
        const std::int32_t result = outcome.roundTripMs;
        lackedPermission = lackedPermission || outcome.failure == ProbeFailure::NoPermission;
        if (result != -1) {
            total = RealToInt(static_cast<double>(total) + static_cast<double>(result));
            replies = replies + 1;
        }
        window.WriteProgressPosition(
            RealToInt(static_cast<double>(window.ReadProgressPosition()) + 1.0));
        // The window has gone: no one waits for the remaining requests.
        if (ports.events.QuitRequested()) {
            break;
        }
    }

    if (replies == 0) {
        window.WriteText(Control::在线主机数,
                         lackedPermission ? detail::NoIcmpText() : texts.notOnline);
    } else {
        const double average =
            IntegerDivide(static_cast<double>(total), {static_cast<double>(replies)});
        window.WriteText(Control::在线主机数,
                         JoinTexts({texts.doneBefore, IntToText(replies), texts.doneAverage,
                                    RealToText(average), texts.doneAfter}));
    }
    window.WriteProgressPosition(1);
    window.SetDisabled(Control::Ping, 0);
    window.SetDisabled(Control::搜索, 0);
}

}  // namespace pelnor
