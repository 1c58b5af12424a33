#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <memory>
#include <vector>

#include "core/event_pump.h"

namespace pelnor {
namespace {

const QEvent::Type First = static_cast<QEvent::Type>(QEvent::User + 1);
const QEvent::Type Second = static_cast<QEvent::Type>(QEvent::User + 2);
const QEvent::Type Third = static_cast<QEvent::Type>(QEvent::User + 3);

// Records the custom events it gets; First posts Second, Second posts Third.
class Recorder final : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() < QEvent::User) {
            return QObject::event(event);
        }
        seen.push_back(event->type());
        if (event->type() == First) {
            QCoreApplication::postEvent(this, new QEvent(Second));
        } else if (event->type() == Second) {
            QCoreApplication::postEvent(this, new QEvent(Third));
        }
        return true;
    }
    std::vector<QEvent::Type> seen;
};

class EventPump : public ::testing::Test {
  protected:
    EventPump() : application_(argc_, argv_) {}

    int argc_ = 1;
    char name_[16] = "scan_tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_;
};

TEST_F(EventPump, ReturnsAtOnceOnAnEmptyQueue) {
    ProcessPendingEvents();
    ProcessPendingEvents();
    EXPECT_FALSE(QuitRequested());
}

TEST_F(EventPump, HandlesWhatItsHandlersPostInTheSameCall) {
    Recorder recorder;
    bool queuedCall = false;
    QCoreApplication::postEvent(&recorder, new QEvent(First));
    QTimer::singleShot(0, &recorder, [&] { queuedCall = true; });

    ProcessPendingEvents();

    EXPECT_EQ(recorder.seen, (std::vector<QEvent::Type>{First, Second, Third}));
    EXPECT_TRUE(queuedCall);
}

TEST_F(EventPump, ARepeatingZeroTimerDoesNotHoldIt) {
    QTimer busy;
    int fired = 0;
    QObject::connect(&busy, &QTimer::timeout, [&] { ++fired; });
    busy.start(0);

    ProcessPendingEvents();  // returns, though the timer is due again at once

    EXPECT_GE(fired, 1);
}

TEST_F(EventPump, WhenQuittingReturnsAtOnceAndTheMainLoopStillEnds) {
    Recorder recorder;
    bool quittingSeen = false;
    std::vector<QEvent::Type> seenByPump{Third};  // overwritten below
    QTimer::singleShot(0, &recorder, [&] {
        QCoreApplication::quit();
        quittingSeen = QuitRequested();
        QCoreApplication::postEvent(&recorder, new QEvent(First));
        ProcessPendingEvents();
        ProcessPendingEvents();
        seenByPump = recorder.seen;
    });
    // Ends a loop that the quit failed to end, so that the test fails and does not hang.
    QTimer::singleShot(30000, &recorder, [] { QCoreApplication::exit(1); });

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quittingSeen);
    EXPECT_TRUE(seenByPump.empty());
    EXPECT_TRUE(QuitRequested());
}

TEST_F(EventPump, QuitFromAHandlerInsideThePump) {
    Recorder recorder;
    QTimer::singleShot(0, &recorder, [&] {
        QTimer::singleShot(0, &recorder, [] { QCoreApplication::quit(); });
        ProcessPendingEvents();
        EXPECT_TRUE(QuitRequested());
        QCoreApplication::postEvent(&recorder, new QEvent(First));
        ProcessPendingEvents();
        EXPECT_TRUE(recorder.seen.empty());
    });
    QTimer::singleShot(30000, &recorder, [] { QCoreApplication::exit(1); });

    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST_F(EventPump, APostedQuitAsClosingTheLastWindowMakesIt) {
    Recorder recorder;
    bool quitting = false;
    QTimer::singleShot(0, &recorder, [&] {
        QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
        ProcessPendingEvents();
        quitting = QuitRequested();
    });
    QTimer::singleShot(30000, &recorder, [] { QCoreApplication::exit(1); });

    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(quitting);
}

TEST_F(EventPump, ANewApplicationIsNotQuitting) {
    // The earlier tests quit other application objects of this process.
    EXPECT_FALSE(QuitRequested());
    Recorder recorder;
    QCoreApplication::postEvent(&recorder, new QEvent(Second));
    ProcessPendingEvents();
    EXPECT_EQ(recorder.seen, (std::vector<QEvent::Type>{Second, Third}));
}

}  // namespace
}  // namespace pelnor
