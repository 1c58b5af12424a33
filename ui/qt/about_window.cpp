#include "ui/qt/about_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <vector>

#include "core/event_pump.h"
#include "ui/layout/layout.h"
#include "ui/qt/artwork.h"
#include "ui/qt/fonts.h"
#include "ui/qt/from_layout.h"

namespace pelnor {
namespace {

class AboutWindow : public QWidget {
  public:
    AboutWindow() : QWidget(nullptr, WindowFlags()) {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false);
        const layout::WindowSpec& spec = layout::AboutWindow;
        setObjectName(FromUtf8(spec.name));
        setWindowTitle(FromUtf8(spec.title));
        setWindowIcon(ProgramIcon());
        setFixedSize(spec.clientWidth, spec.clientHeight);
        setBackgroundRole(QPalette::Button);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);

        const layout::ControlSpec& caption = *layout::Find(spec, "标签1");
        auto* label = new QLabel(FromUtf8(caption.text), this);
        label->setObjectName(FromUtf8(layout::NameOf(caption)));
        label->setAccessibleName(label->text());
        label->setGeometry(PlaceOf(caption));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        const layout::ControlSpec& help = *layout::Find(spec, "编辑框1");
        edit_ = new QPlainTextEdit(this);
        edit_->setObjectName(FromUtf8(layout::NameOf(help)));
        edit_->setAccessibleName(QStringLiteral("帮助信息"));
        edit_->setGeometry(PlaceOf(help));
        edit_->setReadOnly(layout::Has(help, layout::ReadOnly));
        // keyboard selection and the caret stay usable for reading
        edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit_->setFont(SimSunFont(help.font.pixelHeight));
        edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->setFocusPolicy(Qt::StrongFocus);
        edit_->setPalette(EditPalette(edit_->palette()));
        edit_->setPlainText(FromUtf8(help.text));
        edit_->moveCursor(QTextCursor::Start);
        edit_->verticalScrollBar()->setValue(0);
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
            disabled_.push_back({window, window->isEnabled()});
            window->setEnabled(false);
        }
        qApp->installEventFilter(this);
    }

    void BringToFront() {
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
    };

    static Qt::WindowFlags WindowFlags() {
        return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    }

    static QPalette EditPalette(QPalette palette) {
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        return palette;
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

    void RestoreWindows() {
        for (const Remembered& entry : disabled_) {
            if (entry.window != nullptr) {
                entry.window->setEnabled(entry.wasEnabled);
            }
        }
        disabled_.clear();
    }

    QPlainTextEdit* edit_ = nullptr;
    std::vector<Remembered> disabled_;
};

}  // namespace

std::string HelpText() {
    return std::string(layout::Find(layout::AboutWindow, "编辑框1")->text);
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
