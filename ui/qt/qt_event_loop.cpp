// The event pump on the Qt event loop, and the event port that hands it to the
// scan logic.
//
// Quitting: the main window requests the end of the program the way Qt does
// it anyway, by closing its last window or by calling
// QCoreApplication::quit(); both deliver QEvent::Quit, which the pump watches.
// Do not call QCoreApplication::exit() directly: it bypasses that event, so
// QuitRequested() would stay false.
#include "ui/qt/qt_event_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <cstdint>

#include "core/event_pump.h"

namespace pelnor {
namespace {

// Watches every event of the application: counts those delivered, so that the
// pump knows when a round found nothing left, and notes the quit request.
class PumpWatch final : public QObject {
  public:
    explicit PumpWatch(QObject* application) : QObject(application) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Quit && watched == QCoreApplication::instance()) {
            quitting = true;
        }
        // A repeating zero-interval timer fires in every round; counted, it
        // would keep the pump from ever finding the queue empty.
        if (event->type() != QEvent::Timer) {
            ++delivered;
        }
        return false;
    }

    std::uint64_t delivered = 0;
    bool quitting = false;
};

QPointer<PumpWatch> watch;

// One watch per application object; it goes with the application.
PumpWatch* Watch() {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        return nullptr;
    }
    if (watch.isNull() || watch->parent() != application) {
        watch = new PumpWatch(application);
        application->installEventFilter(watch);
    }
    return watch.data();
}

// Installed as soon as the application exists, so that a quit made before the
// first pump is seen too.
void InstallWatch() {
    Watch();
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallWatch)

void ProcessPendingEvents() {
    PumpWatch* const watched = Watch();
    if (watched == nullptr) {
        return;
    }
    // A handler that posts on every event it gets would otherwise hold the
    // caller here for good.
    constexpr int MaxRounds = 1000;
    for (int round = 0; round < MaxRounds && !watched->quitting; ++round) {
        const std::uint64_t before = watched->delivered;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (watched->quitting) {
            return;
        }
        // Events posted by the handlers just run are not all taken by one
        // processEvents call on every event dispatcher.
        QCoreApplication::sendPostedEvents();
        if (watched->delivered == before) {
            return;
        }
    }
}

bool QuitRequested() {
    const PumpWatch* const watched = Watch();
    return watched != nullptr && watched->quitting;
}

namespace {

class QtEvents final : public EventPort {
  public:
    void ProcessPendingEvents() override { pelnor::ProcessPendingEvents(); }
    bool QuitRequested() override { return pelnor::QuitRequested(); }
};

}  // namespace

EventPort& QtEventPort() {
    static QtEvents port;
    return port;
}

}  // namespace pelnor
