#include <cstdint>

#include "core/text_codec.h"
#include "core/values.h"
#include "probe/echo_probe.h"
#include "scan/catalogue.h"
#include "scan/scan.h"
#include "scan/scan_steps.h"

namespace pelnor {

void RunPingSeries(const ScanPorts& ports) {
    const detail::ScanRun run;
    if (!run.Entered()) {
        return;
    }
    WindowControls& window = ports.window;

    window.SetDisabled(Control::Ping, 1);
    window.SetDisabled(Control::搜索, 1);
    window.WriteText(Control::在线主机数, catalogue::Cp936(catalogue::Key::Pinging));

    detail::NormaliseNumberBox(window, Control::连通次数,
                               catalogue::Cp936(catalogue::Key::DefaultCount));

    if (CompareTexts(window.ReadText(Control::网络地址), Text{}) == 0) {
        window.WriteText(Control::在线主机数, catalogue::Cp936(catalogue::Key::EmptyHost));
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
        window.WriteText(
            Control::在线主机数,
            JoinTexts({catalogue::Cp936(catalogue::Key::AttemptBefore), IntToText(attempt),
                       catalogue::Cp936(catalogue::Key::AttemptAfter)}));
        ports.events.ProcessPendingEvents();
        // The window has gone: no one waits for this request or the rest.
        if (ports.events.QuitRequested()) {
            break;
        }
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
    }

    if (replies == 0) {
        window.WriteText(Control::在线主机数, lackedPermission
                                                  ? catalogue::Cp936(catalogue::Key::NoIcmp)
                                                  : catalogue::Cp936(catalogue::Key::NotOnline));
    } else {
        const double average =
            IntegerDivide(static_cast<double>(total), {static_cast<double>(replies)});
        window.WriteText(
            Control::在线主机数,
            JoinTexts({catalogue::Cp936(catalogue::Key::DoneBefore), IntToText(replies),
                       catalogue::Cp936(catalogue::Key::DoneAverage), RealToText(average),
                       catalogue::Cp936(catalogue::Key::DoneAfter)}));
    }
    window.WriteProgressPosition(1);
    window.SetDisabled(Control::Ping, 0);
    window.SetDisabled(Control::搜索, 0);
}

}  // namespace pelnor
