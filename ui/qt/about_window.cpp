#include "ui/qt/about_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "core/event_pump.h"
#include "scan/texts.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/layout.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/window_builder.h"

namespace pelnor {
namespace {

class AboutWindow : public QWidget {
  public:
    AboutWindow() : QWidget(nullptr, WindowFlags()) {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false);
        setFocusPolicy(Qt::NoFocus);
        BuildWindow(*this, layout::AboutWindow,
                    [this](const layout::ControlSpec&, QWidget* widget) {
                        if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
                            edit_ = text;
                        }
                    });
        edit_->setAccessibleName(FromUtf8(catalogue::Utf8(catalogue::Key::AboutTextName)));
        edit_->installEventFilter(this);
        edit_->setFocus();
    }

    ~AboutWindow() override {
        RestoreWindows();
        qApp->removeEventFilter(this);
    }

    // Disables the other visible windows without a parent; their earlier
    // states come back when this window closes.
    void DisableOtherWindows() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window == this || window->parentWidget() != nullptr || !window->isVisible()) {
                continue;
            }
            disabled_.push_back({window, window->isEnabled(), window->focusWidget()});
            window->setEnabled(false);
        }
        qApp->installEventFilter(this);
    }

    void BringToFront() {
        // A window manager may have let the user minimise it.
        if (isMinimized()) {
            setWindowState(windowState() & ~Qt::WindowMinimized);
        }
        raise();
        activateWindow();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (watched == edit_ && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                    close();
                    return true;
                }
                break;
            case QEvent::MouseButtonPress:
                if (BelongsToDisabledWindow(watched)) {
                    BringToFront();
                    return true;
                }
                break;
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::Wheel:
                return BelongsToDisabledWindow(watched);
            case QEvent::WindowActivate:
                if (BelongsToDisabledWindow(watched)) {
                    BringToFront();
                }
                break;
            case QEvent::Close:
                // The user's close request to a window that takes no input
                // now: this window comes first.
                if (event->spontaneous() && IsDisabledWindow(watched)) {
                    event->ignore();
                    BringToFront();
                    return true;
                }
                break;
            default:
                break;
        }
        return QWidget::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        // Enter and F1 do nothing, and nothing else either
        event->accept();
    }

    // Also the presses on the label, which passes them on.
    void mousePressEvent(QMouseEvent* event) override { StartMove(event); }

    void closeEvent(QCloseEvent* event) override {
        // the others come back before this window goes, so that one of
        // them can take the activation
        RestoreWindows();
        event->accept();
    }

  private:
    struct Remembered {
        QPointer<QWidget> window;
        bool wasEnabled;
        QPointer<QWidget> focus;
    };

    static Qt::WindowFlags WindowFlags() {
        return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    }

    void StartMove(QMouseEvent* event) {
        if (event->button() == Qt::LeftButton && windowHandle() != nullptr) {
            windowHandle()->startSystemMove();
        }
    }

    bool BelongsToDisabledWindow(QObject* watched) const {
        const QWidget* widget =
            watched->isWidgetType() ? static_cast<QWidget*>(watched)->window() : nullptr;
        const auto* handle = qobject_cast<QWindow*>(watched);
        for (const Remembered& entry : disabled_) {
            if (entry.window == nullptr) {
                continue;
            }
            if (entry.window == widget ||
                (handle != nullptr && entry.window->windowHandle() == handle)) {
                return true;
            }
        }
        return false;
    }

    bool IsDisabledWindow(const QObject* watched) const {
        return std::any_of(disabled_.begin(), disabled_.end(), [watched](const Remembered& entry) {
            return entry.window != nullptr && entry.window == watched;
        });
    }

    void RestoreWindows() {
        for (const Remembered& entry : disabled_) {
            if (entry.window == nullptr) {
                continue;
            }
            entry.window->setEnabled(entry.wasEnabled);
            // Enabling it again would give the focus to its first control;
            // it goes back where it was, and shows once the window is active.
            if (entry.focus != nullptr && entry.focus->isEnabled()) {
                entry.focus->setFocus(Qt::OtherFocusReason);
            }
        }
        disabled_.clear();
    }

    QPlainTextEdit* edit_ = nullptr;
    std::vector<Remembered> disabled_;
};

}  // namespace

std::string HelpText() {
    return std::string(layout::InChosen(layout::Find(layout::AboutWindow, "编辑框1")->text));
}

void OpenAboutWindow() {
    if (QuitRequested()) {
        return;  // a click still queued behind the quit request
    }
    QPointer<AboutWindow> window = new AboutWindow;

    // Centred on the screen by its outer size, frame included.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window->move(area.x() + (area.width() - layout::AboutWindow.outerWidth) / 2,
                     area.y() + (area.height() - layout::AboutWindow.outerHeight) / 2);
    }
    window->show();
    window->DisableOtherWindows();
    window->BringToFront();

    QEventLoop loop;
    QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    // A quit request ends every event loop of the thread, this one included;
    // a loop started after it returns at once.
    loop.exec();

    if (window != nullptr) {
        delete window;  // the program is quitting: leave nothing behind
    }
}

}  // namespace pelnor
