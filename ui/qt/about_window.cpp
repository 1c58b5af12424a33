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
#include "ui/qt/artwork.h"
#include "ui/qt/fonts.h"

namespace pelnor {
namespace {

constexpr int OuterWidth = 380;
constexpr int OuterHeight = 250;
// The client area: the outer size less a 3-pixel border and a 16-pixel
// tool-window title bar.
constexpr int ClientWidth = OuterWidth - 2 * 3;
constexpr int ClientHeight = OuterHeight - 2 * 3 - 16;

class AboutWindow : public QWidget {
  public:
    AboutWindow() : QWidget(nullptr, WindowFlags()) {
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_QuitOnClose, false);
        setObjectName(QStringLiteral("关于"));
        setWindowTitle(QStringLiteral("关于："));
        setWindowIcon(ProgramIcon());
        setFixedSize(ClientWidth, ClientHeight);
        setBackgroundRole(QPalette::Button);
        setAutoFillBackground(true);
        setFocusPolicy(Qt::NoFocus);

        auto* label = new QLabel(QStringLiteral("获取帮助信息："), this);
        label->setObjectName(QStringLiteral("标签1"));
        label->setAccessibleName(label->text());
        label->setGeometry(10, 8, 344, 24);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

        edit_ = new QPlainTextEdit(this);
        edit_->setObjectName(QStringLiteral("编辑框1"));
        edit_->setAccessibleName(QStringLiteral("帮助信息"));
        edit_->setGeometry(8, 32, 352, 176);
        edit_->setReadOnly(true);
        // keyboard selection and the caret stay usable for reading
        edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        edit_->setFont(SimSunFont(14));
        edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit_->setFocusPolicy(Qt::StrongFocus);
        edit_->setPalette(EditPalette(edit_->palette()));
        edit_->setPlainText(QString::fromStdString(HelpText()));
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
    return "程序名称：Pelnor\r\n"
           "版本：v0.1.3\r\n"
           "完成时间：2010年11月1日\r\n"
           "功能：查看局域网中哪些主机在线。\r\n"
           "\r\n"
           "\r\n"
           "程序使用说明：\r\n"
           "1、仅支持区域搜索，即，尾IP为1-255。\r\n"
           "2、延迟设置，默认为100毫秒。\r\n"
           "3、“只显示在线主机”，用来在列表中显示局域网在线的主机。\r\n"
           "4、增加Ping操作。";
}

void OpenAboutWindow() {
    if (QuitRequested()) {
        return;  // a click still queued behind the quit request
    }
    QPointer<AboutWindow> window = new AboutWindow;

    // Centred on the screen by its outer size, frame included.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        window->move(area.x() + (area.width() - OuterWidth) / 2,
                     area.y() + (area.height() - OuterHeight) / 2);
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
