// The About window: layout and text, closing, the disabled main window, the
// nested loop inside a long operation, and the quit request.
#include "ui/qt/about_window.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>

#include "core/event_pump.h"
#include "ui/layout/version.h"
#include "ui/qt/from_layout.h"

using namespace pelnor;

namespace {

QWidget* AboutWindow() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == QStringLiteral("关于：") && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

QPlainTextEdit* HelpBox(QWidget* about) {
    return about->findChild<QPlainTextEdit*>(QStringLiteral("编辑框1"));
}

// Opens the About window; once it shows, runs whileOpen on it (which ends by
// closing it somehow). Returns whether OpenAboutWindow came back.
bool OpenAndThen(const std::function<void(QWidget*)>& whileOpen) {
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &whileOpen] {
        if (QWidget* about = AboutWindow()) {
            poll.stop();
            QPointer<QWidget> open = about;
            whileOpen(about);
            if (open != nullptr && QTest::currentTestFailed()) {
                open->close();  // a failed check must not leave the loop running
            }
        }
    });
    poll.start();
    OpenAboutWindow();
    return true;
}

// A stand-in for the main window: a button that the scan logic disabled
// and one it left enabled.
struct MainWindow {
    MainWindow() {
        window.setWindowTitle(QStringLiteral("Pelnor"));
        window.resize(200, 100);
        idle = new QPushButton(QStringLiteral("搜索"), &window);
        idle->setGeometry(10, 10, 75, 21);
        busy = new QPushButton(QStringLiteral("停止"), &window);
        busy->setGeometry(100, 10, 75, 21);
        busy->setEnabled(false);
        window.show();
    }
    QWidget window;
    QPushButton* idle;
    QPushButton* busy;
};

}  // namespace

class AboutWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { QTRY_VERIFY(AboutWindow() == nullptr); }

    void layoutAndText() {
        OpenAndThen([](QWidget* about) {
            const Qt::WindowFlags flags = about->windowFlags();
            QVERIFY((flags & Qt::WindowType_Mask) == Qt::Tool);
            QVERIFY(flags & Qt::WindowCloseButtonHint);
            QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowStaysOnTopHint)));
            QCOMPARE(about->parentWidget(), nullptr);
            const layout::WindowSpec& spec = layout::AboutWindow;
            QCOMPARE(about->objectName(), FromUtf8(spec.name));
            QCOMPARE(about->windowTitle(), FromUtf8(spec.title));
            QCOMPARE(about->size(), QSize(spec.clientWidth, spec.clientHeight));
            QCOMPARE(about->minimumSize(), about->maximumSize());
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            QCOMPARE(about->frameGeometry().topLeft(),
                     QPoint((screen.width() - spec.outerWidth) / 2,
                            (screen.height() - spec.outerHeight) / 2));

            const layout::ControlSpec& caption = *layout::Find(spec, "标签1");
            auto* label = about->findChild<QLabel*>(FromUtf8(layout::NameOf(caption)));
            QVERIFY(label != nullptr);
            QCOMPARE(label->text(), FromUtf8(caption.text));
            QCOMPARE(label->geometry(), PlaceOf(caption));

            QPlainTextEdit* box = HelpBox(about);
            QVERIFY(box != nullptr);
            const layout::ControlSpec& help = *layout::Find(spec, "编辑框1");
            QCOMPARE(box->objectName(), FromUtf8(layout::NameOf(help)));
            QCOMPARE(box->geometry(), PlaceOf(help));
            QVERIFY(box->isReadOnly());
            QVERIFY(!box->accessibleName().isEmpty());
            QCOMPARE(box->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            QCOMPARE(box->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            QVERIFY(box->verticalScrollBar()->isVisible());
            QCOMPARE(box->font().pixelSize(), help.font.pixelHeight);
            QCOMPARE(about->focusWidget(), box);
            QVERIFY(!box->textCursor().hasSelection());

            // the box shows the eleven lines of the help text
            const QStringList lines = FromUtf8(help.text).split(QStringLiteral("\r\n"));
            QCOMPARE(lines.size(), 11);
            QCOMPARE(box->document()->blockCount(), 11);
            for (int i = 0; i < 11; ++i) {
                QCOMPARE(box->document()->findBlockByNumber(i).text(), lines.at(i));
            }
            about->close();
        });
    }

    void helpText() {
        const char* const lines[] = {"程序名称：Pelnor",
                                     "版本：v" PELNOR_VERSION,
                                     "完成时间：" PELNOR_RELEASE_YEAR
                                     "年" PELNOR_RELEASE_MONTH_NUMBER "月" PELNOR_RELEASE_DAY_NUMBER
                                     "日",
                                     "功能：查看局域网中哪些主机在线。",
                                     "",
                                     "",
                                     "程序使用说明：",
                                     "1、仅支持区域搜索，即，尾IP为1-255。",
                                     "2、延迟设置，默认为100毫秒。",
                                     "3、“只显示在线主机”，用来在列表中显示局域网在线的主机。",
                                     "4、增加Ping操作。"};
        std::string expected = lines[0];
        for (std::size_t i = 1; i < std::size(lines); ++i) {
            expected += std::string("\r\n") + lines[i];
        }
        QCOMPARE(HelpText(), expected);
    }

    void closingRestoresTheMainWindow_data() {
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<QString>("how");
        QTest::newRow("escape in the box") << true << "escape";
        QTest::newRow("close button") << true << "close";
        QTest::newRow("main window was disabled") << false << "escape";
    }

    void closingRestoresTheMainWindow() {
        QFETCH(bool, enabledBefore);
        QFETCH(QString, how);
        MainWindow main;
        main.window.setEnabled(enabledBefore);
        bool disabledWhileOpen = false;
        bool buttonsKept = false;
        OpenAndThen([&](QWidget* about) {
            disabledWhileOpen = !main.window.isEnabled();
            buttonsKept =
                main.idle->isEnabledTo(&main.window) && !main.busy->isEnabledTo(&main.window);
            if (how == QLatin1String("escape")) {
                QTest::keyClick(HelpBox(about), Qt::Key_Escape);
            } else {
                about->close();
            }
        });
        QVERIFY(disabledWhileOpen);
        QVERIFY(buttonsKept);
        QVERIFY(AboutWindow() == nullptr);
        QCOMPARE(main.window.isEnabled(), enabledBefore);
        // the buttons keep the states that the scan logic gave them
        QVERIFY(main.idle->isEnabledTo(&main.window));
        QVERIFY(!main.busy->isEnabledTo(&main.window));
    }

    void enterAndF1DoNothing() {
        OpenAndThen([](QWidget* about) {
            QPlainTextEdit* box = HelpBox(about);
            const QString before = box->toPlainText();
            for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_F1}) {
                QTest::keyClick(box, key);
                QTest::keyClick(about, key);
            }
            QVERIFY(about->isVisible());
            QCOMPARE(box->toPlainText(), before);
            about->close();
        });
    }

    void clicksOnTheMainWindowBringTheAboutWindowForward() {
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        int clicks = 0;
        connect(main.idle, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        OpenAndThen([&](QWidget* about) {
            QTRY_COMPARE(QApplication::activeWindow(), about);
            main.window.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), about);
            QTest::mouseClick(main.idle, Qt::LeftButton);
            QTRY_COMPARE(QApplication::activeWindow(), about);
            QVERIFY(about->isVisible());
            about->close();
        });
        QCOMPARE(clicks, 0);
        QTest::mouseClick(main.idle, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    void minimisedComesBackWithTheMainWindow_data() {
        QTest::addColumn<bool>("byClick");
        QTest::newRow("main window activated") << false;
        QTest::newRow("main window clicked") << true;
    }

    void minimisedComesBackWithTheMainWindow() {
        // A window manager may offer to minimise it; the disabled main window
        // then brings it back, restored and active.
        QFETCH(bool, byClick);
        MainWindow main;
        QVERIFY(QTest::qWaitForWindowExposed(&main.window));
        bool restored = false;
        OpenAndThen([&](QWidget* about) {
            about->showMinimized();
            QTRY_VERIFY(about->isMinimized());
            if (byClick) {
                QTest::mouseClick(main.idle, Qt::LeftButton);
            } else {
                main.window.activateWindow();
            }
            QTRY_VERIFY(!about->isMinimized() && QApplication::activeWindow() == about);
            restored = true;
            about->close();
        });
        QVERIFY(restored);
    }

    void opensScrolledToTopEachTime() {
        for (int round = 0; round < 2; ++round) {
            OpenAndThen([](QWidget* about) {
                QPlainTextEdit* box = HelpBox(about);
                QCOMPARE(box->verticalScrollBar()->value(), 0);
                QVERIFY(!box->textCursor().hasSelection());
                // leave it scrolled and selected for the next round
                box->selectAll();
                box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
                about->close();
            });
        }
    }

    void holdsALongOperationUntilClosed() {
        // A long loop that pumps events between its steps, as a sweep does;
        // the help button's click arrives inside the first step.
        int steps = 0;
        int stepsWhileOpen = -1;
        QTimer::singleShot(0, [&] {
            OpenAndThen([&](QWidget* about) {
                stepsWhileOpen = steps;
                QTimer::singleShot(30, about, [&, about] {
                    QCOMPARE(steps, stepsWhileOpen);
                    about->close();
                });
            });
        });
        while (steps < 5) {
            ProcessPendingEvents();
            ++steps;
        }
        QCOMPARE(stepsWhileOpen, 0);
        QCOMPARE(steps, 5);
    }

    // Last: a quit request ends every event loop for good.
    void quitEndsTheNestedLoopAndTheMainLoop() {
        MainWindow main;
        bool returned = false;
        QTimer::singleShot(0, [&] {
            OpenAndThen([](QWidget*) { QCoreApplication::quit(); });
            returned = true;
        });
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        guard.start(20000);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(returned);
        QVERIFY(AboutWindow() == nullptr);
        QVERIFY(main.window.isEnabled());
        QVERIFY(QuitRequested());
        // a click still queued behind the quit request opens nothing
        OpenAboutWindow();
        QVERIFY(AboutWindow() == nullptr);
    }
};

QTEST_MAIN(AboutWindowTest)
#include "about_window_test.moc"
