// The program's window on the real probe, put through one fault scenario and
// reporting what happened, for the window fault tests. Run it inside a lab
// scan namespace: it writes lab addresses into the boxes before it presses
// anything.
//
//   faults_window_driver SCENARIO FIRST LAST
//
// Scenarios: close-sweep, close-series, close-about, about-sweep, alternate.
// Output, one "key=value" a line: probes, probes_at_close (probes when the
// window or the About window was closed), status, idle (1 when 搜索 and Ping
// are enabled and 停止搜索 disabled), about_seen.
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/text_codec.h"
#include "probe/echo_probe.h"
#include "scan/scan.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/start_program.h"

namespace {

using pelnor::Control;

// Counts the probes and runs an action once a given number of them is done.
class ScriptedEcho final : public pelnor::EchoPort {
  public:
    pelnor::EchoOutcome EchoProbe(const pelnor::Text& hostText, std::int32_t timeoutMs) override {
        const pelnor::EchoOutcome result = pelnor::SystemEchoPort().EchoProbe(hostText, timeoutMs);
        ++probes;
        if (probes == actionAfter && action) {
            // Queued, so that it arrives in the next pump as a user's click would.
            QTimer::singleShot(0, qApp, action);
        }
        return result;
    }

    int probes = 0;
    int actionAfter = -1;
    std::function<void()> action;
};

QWidget* AboutWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("关于") && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Never a sweep over anything but the lab.
void ClickSearch(pelnor::MainWindow& window) {
    const pelnor::Text start = window.Controls().ReadText(Control::起始地址);
    if (start.rfind("10.77.", 0) != 0) {
        std::fprintf(stderr, "refusing to sweep %s\n", start.c_str());
        std::abort();
    }
    window.WidgetOf<QPushButton>(Control::搜索)->click();
}

}  // namespace

int main(int argc, char** argv) {
    pelnor::DropEffectiveNetRaw();
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SCENARIO FIRST LAST\n", argv[0]);
        return 2;
    }
    const std::string scenario = argv[1];
    const std::string first = argv[2];
    const std::string last = argv[3];

    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    ScriptedEcho echo;
    int probesAtClose = -1;
    bool aboutSeen = false;
    std::string status;
    bool idle = false;
    int steps = 0;
    std::function<void()> step;

    const auto record = [&](pelnor::MainWindow& window) {
        status = pelnor::TextToUtf8(window.Controls().ReadText(Control::在线主机数));
        idle = window.WidgetOf<QPushButton>(Control::搜索)->isEnabled() &&
               window.WidgetOf<QPushButton>(Control::Ping)->isEnabled() &&
               !window.WidgetOf<QPushButton>(Control::停止搜索)->isEnabled();
    };

    const int result = pelnor::RunMainWindow(
        echo, pelnor::SystemAddressPort(), pelnor::QtEventPort(), [&](pelnor::MainWindow& window) {
            pelnor::WindowControls& controls = window.Controls();
            QPointer<pelnor::MainWindow> alive(&window);
            controls.WriteText(Control::起始地址, first);
            controls.WriteText(Control::终止地址, last);
            controls.WriteText(Control::延迟, "100");
            const auto closeMain = [&window, &echo, &probesAtClose] {
                probesAtClose = echo.probes;
                window.close();
            };
            // The About window's own loop runs nested in the sweep's pump.
            const auto openAbout = [&window] {
                window.Named<QAbstractButton>(pelnor::layout::HelpButton)->click();
            };

            if (scenario == "close-sweep") {
                echo.actionAfter = 2;
                echo.action = closeMain;
                QTimer::singleShot(0, &window, [&window] { ClickSearch(window); });
            } else if (scenario == "close-series") {
                controls.WriteText(Control::网络地址, first);
                controls.WriteText(Control::连通次数, "1000");
                echo.actionAfter = 3;
                echo.action = closeMain;
                QTimer::singleShot(0, &window, [&window] {
                    window.WidgetOf<QPushButton>(Control::Ping)->click();
                });
            } else if (scenario == "close-about" || scenario == "about-sweep") {
                echo.actionAfter = 2;
                echo.action = [&, openAbout, closeMain] {
                    // Once the About window shows, wait a little: no probe
                    // may run meanwhile. Then close it, or the main window.
                    QTimer::singleShot(300, qApp, [&, closeMain] {
                        aboutSeen = AboutWindow() != nullptr;
                        if (scenario == "close-about") {
                            closeMain();
                        } else if (QWidget* about = AboutWindow()) {
                            probesAtClose = echo.probes;
                            about->close();
                        }
                    });
                    openAbout();
                };
                QTimer::singleShot(0, &window, [&window] { ClickSearch(window); });
            } else if (scenario == "alternate") {
                // 搜索 and 停止搜索 by turns, every few milliseconds, each
                // press queued behind the last. A busy machine may run two
                // presses in one pump, so the sweeps are counted, not the presses.
                step = [&, closeMain] {
                    if (window.WidgetOf<QPushButton>(Control::搜索)->isEnabled()) {
                        if (++steps > 30) {
                            record(window);
                            closeMain();
                            return;
                        }
                        QTimer::singleShot(3, qApp, step);
                        ClickSearch(window);
                    } else {
                        QTimer::singleShot(3, qApp, step);
                        if (window.WidgetOf<QPushButton>(Control::停止搜索)->isEnabled()) {
                            window.WidgetOf<QPushButton>(Control::停止搜索)->click();
                        }
                    }
                };
                QTimer::singleShot(0, qApp, step);
            } else {
                std::fprintf(stderr, "unknown scenario %s\n", scenario.c_str());
                std::exit(2);
            }
            if (scenario == "about-sweep") {
                // Closed by hand once the sweep has ended.
                QObject::connect(window.WidgetOf<QPushButton>(Control::搜索), &QPushButton::clicked,
                                 &window, [&window, &record] {
                                     record(window);
                                     QTimer::singleShot(0, &window, [&window] { window.close(); });
                                 });
            }
        });
    std::printf("probes=%d\nprobes_at_close=%d\n", echo.probes, probesAtClose);
    std::printf("status=%s\nidle=%d\nabout_seen=%d\n", status.c_str(), idle ? 1 : 0,
                aboutSeen ? 1 : 0);
    std::fflush(stdout);
    return result;
}
