// The program itself, with one hook that the user's program lacks: when the
// main window is first shown and first painted, the monotonic time goes to
// standard output ("show NS", "paint NS") and the program quits.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <cstdio>

#include "bench/support.h"
#include "probe/echo_probe.h"
#include "ui/qt/main_window.h"
#include "ui/qt/start_program.h"

namespace {

class FirstShowWatch final : public QObject {
  public:
    explicit FirstShowWatch(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (qobject_cast<pelnor::MainWindow*>(watched) == nullptr) {
            return false;
        }
        if (event->type() == QEvent::Show && !shown_) {
            shown_ = true;
            Print("show");
            // A platform that never paints must not hold the run.
            QTimer::singleShot(3000, QCoreApplication::instance(), &QCoreApplication::quit);
        } else if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            Print("paint");
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        }
        return false;
    }

  private:
    static void Print(const char* what) {
        std::printf("%s %lld\n", what, static_cast<long long>(pelnor::bench::NowNs()));
        std::fflush(stdout);
    }

    bool shown_ = false;
    bool painted_ = false;
};

void InstallFirstShowWatch() {
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(new FirstShowWatch(application));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstShowWatch)

int main(int argc, char** argv) {
    pelnor::DropEffectiveNetRaw();
    return pelnor::StartProgram(argc, argv);
}
