// Test driver: the program's window on the system ports, told what to do by
// its arguments. It writes lab addresses (or a host name, in UTF-8) into the
// boxes, starts a sweep ("sweep") or a ping series ("ping") or nothing
// ("idle", which prints the status line and the boxes), and closes the window
// after the given milliseconds, or, for "stdin", as a window manager does when
// a line arrives on its standard input. It prints each probe and how many went
// to a host, the status line when the run has ended, the scan globals as the
// program left them, and whether the exit routine released them.
#include <unistd.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text_codec.h"
#include "probe/echo_probe.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/start_program.h"

namespace {

class CountingEcho : public pelnor::EchoPort {
  public:
    pelnor::EchoOutcome EchoProbe(const pelnor::Text& hostText, std::int32_t timeoutMs) override {
        // Once the window is gone its boxes read empty, and an empty host
        // name fails before anything is sent.
        if (!hostText.empty()) {
            ++probes;
        }
        const pelnor::EchoOutcome outcome = pelnor::SystemEchoPort().EchoProbe(hostText, timeoutMs);
        std::printf("probe %s %d -> %d\n", hostText.c_str(), timeoutMs, outcome.roundTripMs);
        return outcome;
    }
    int probes = 0;
};

std::string Joined(const pelnor::TextArray& texts) {
    std::string joined;
    for (std::int32_t i = 1; i <= texts.Count(); ++i) {
        joined += (i > 1 ? "." : "") + texts.At(i);
    }
    return joined;
}

std::string Joined(const pelnor::OctetArray& octets) {
    std::string joined;
    for (std::int32_t i = 1; i <= 4; ++i) {
        joined += (i > 1 ? "." : "") + std::to_string(octets.At(i));
    }
    return joined;
}

// Registered before the program's own exit routine, so it runs after it.
void ReportRelease() {
    const bool released = pelnor::OctetTexts.Count() == 0 &&
                          pelnor::StartOctets == pelnor::OctetArray{} &&
                          pelnor::EndOctets == pelnor::OctetArray{};
    std::printf("%s\n", released ? "scan globals released" : "scan globals left behind");
}

}  // namespace

int main(int argc, char** argv) {
    pelnor::DropEffectiveNetRaw();
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s sweep|ping FIRST LAST CLOSE_MS|stdin [DELAY]\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const pelnor::Text first = pelnor::Utf8ToText(argv[2]);
    const std::string last = argv[3];
    const bool closeOnInput = std::string(argv[4]) == "stdin";
    const int closeAfterMs = closeOnInput ? 0 : std::stoi(argv[4]);
    const std::string delay = argc == 6 ? argv[5] : "300";

    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    std::atexit(ReportRelease);
    CountingEcho echo;
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(false);
    const int result = pelnor::RunMainWindow(
        echo, pelnor::SystemAddressPort(), pelnor::QtEventPort(), [&](pelnor::MainWindow& window) {
            pelnor::WindowControls& controls = window.Controls();
            QPushButton* start = window.WidgetOf<QPushButton>(pelnor::Control::搜索);
            if (mode == "idle") {
                // What the default range showed, in the program's own bytes.
                std::printf("shown %s %s %s\n",
                            controls.ReadText(pelnor::Control::在线主机数).c_str(),
                            controls.ReadText(pelnor::Control::起始地址).c_str(),
                            controls.ReadText(pelnor::Control::终止地址).c_str());
                start = nullptr;
            } else if (mode == "sweep") {
                controls.WriteText(pelnor::Control::起始地址, first);
                controls.WriteText(pelnor::Control::终止地址, last);
                controls.WriteText(pelnor::Control::延迟, delay);
            } else {
                controls.WriteText(pelnor::Control::网络地址, first);
                controls.WriteText(pelnor::Control::连通次数, last);
                start = window.WidgetOf<QPushButton>(pelnor::Control::Ping);
            }
            if (start != nullptr) {
                QTimer::singleShot(0, start, [start, &controls] {
                    start->click();
                    std::printf(
                        "status %s\n",
                        pelnor::TextToUtf8(controls.ReadText(pelnor::Control::在线主机数)).c_str());
                    std::fflush(stdout);
                });
            }
            if (!closeOnInput) {
                QTimer::singleShot(closeAfterMs, &window, [&window] { window.close(); });
                return;
            }
            // The close that a window manager's close button brings: an event
            // for the window's platform window, not a call of close().
            QObject::connect(&input, &QSocketNotifier::activated, &window, [&window, &input] {
                char line[64];
                if (read(STDIN_FILENO, line, sizeof line) <= 0) {
                    input.setEnabled(false);
                }
                QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
            });
            input.setEnabled(true);
        });
    std::printf("probes %d\n", echo.probes);
    const std::string globals = Joined(pelnor::OctetTexts) + " " + Joined(pelnor::StartOctets) +
                                " " + Joined(pelnor::EndOctets);
    std::printf("globals %s\n", globals.c_str());
    if (mode == "idle") {
        // Nothing ran but the default range: the first local address, its
        // first three parts with 1, and an untouched end. Without a local
        // address only the empty address list is left.
        const pelnor::TextArray local = pelnor::SystemAddressPort().LocalAddressList();
        std::string expected = " 0.0.0.0 0.0.0.0";
        if (local.Count() > 0) {
            const pelnor::Text first = local.At(1);
            expected = first + " " + first.substr(0, first.rfind('.') + 1) + "1 0.0.0.0";
        }
        std::printf("%s\n", globals == expected ? "globals as the default range left them"
                                                : ("globals expected " + expected).c_str());
    }
    std::fflush(stdout);
    return result;
}
