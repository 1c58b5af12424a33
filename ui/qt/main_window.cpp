#include "ui/qt/main_window.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "scan/scan.h"
#include "ui/qt/about_window.h"
#include "ui/qt/address_box.h"
#include "ui/qt/artwork.h"
#include "ui/qt/control_skin.h"
#include "ui/qt/edit_box.h"
#include "ui/qt/host_list.h"

namespace pelnor {
namespace {

// The outer size that the window's position is worked out from, as a
// 3-pixel border and a 19-pixel title bar add to the client area.
constexpr int OuterWidth = 458;
constexpr int OuterHeight = 355;

QLabel* MakeLabel(QLabel* label, const QString& name, QWidget* parent, QRect place) {
    label->setParent(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    label->setGeometry(place);
    return label;
}

QLabel* MakeLabel(const QString& name, const QString& caption, QWidget* parent, QRect place) {
    return MakeLabel(new QLabel(caption), name, parent, place);
}

// A one-line edit box is at least as tall as its font plus two edges.
void PlaceEdit(QLineEdit* edit, QRect place) {
    constexpr int EdgeHeight = 2;
    place.setHeight(std::max(place.height(), edit->fontMetrics().height() + 2 * EdgeHeight));
    edit->setGeometry(place);
}

QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent, QRect place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // The window presses the access keys itself, so that Ctrl or Shift with
    // Alt do nothing.
    button->setShortcut(QKeySequence());
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(place);
    return button;
}

// The character after a single "&", upper-cased, or 0.
int AccessKeyOf(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) == QChar('&')) {
            if (caption.at(i + 1) != QChar('&')) {
                return caption.at(i + 1).toUpper().unicode();
            }
            ++i;
        }
    }
    return 0;
}

}  // namespace

ProgressBox::ProgressBox(QWidget* parent) : QProgressBar(parent) {
    setOrientation(Qt::Horizontal);
    setTextVisible(false);
    // Every pixel is drawn here, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Show();
}

void ProgressBox::WriteMaximum(std::int32_t maximum) {
    rule_.WriteMaximum(maximum);
    Show();
}

void ProgressBox::WritePosition(std::int32_t position) {
    rule_.WritePosition(position);
    Show();
}

void ProgressBox::paintEvent(QPaintEvent*) {
    // A thin sunken edge around one continuous fill. Drawn here rather than by
    // the style: the sweep repaints the bar after every probe, and the style's
    // rounded, striped bar costs many times more.
    QPainter painter(this);
    const QBrush face = palette().brush(QPalette::Button);
    qDrawShadePanel(&painter, rect(), palette(), true, 1, &face);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const qint64 span = maximum() - minimum();
    const qint64 done = value() - minimum();
    const int width = span > 0 ? static_cast<int>(inside.width() * done / span) : 0;
    painter.fillRect(QRect(inside.topLeft(), QSize(width, inside.height())),
                     palette().brush(QPalette::Highlight));
}

void ProgressBox::Show() {
    // QProgressBar turns an empty range into a busy indicator; a range of one
    // value shows an empty bar instead.
    const int low = rule_.RangeLow();
    const int high = std::max(rule_.RangeHigh(), low + 1);
    // QProgressBar repaints at once on a new value, from the window down; the
    // event pump that follows every step paints the bar with the rest.
    setUpdatesEnabled(false);
    setRange(low, high);
    setValue(rule_.ShownPosition());
    setUpdatesEnabled(true);
}

MainWindow::MainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      echo_(echo),
      addresses_(addresses),
      events_(events),
      controls_(this) {
    setWindowTitle(QStringLiteral("Pelnor"));
    setObjectName(QStringLiteral("Pelnor"));
    setWindowIcon(ProgramIcon());
    setFixedSize(ClientWidth, ClientHeight);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    BuildControls();
    qApp->installEventFilter(this);
    InitMainWindow();
    Centre();
}

MainWindow::~MainWindow() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

ScanPorts MainWindow::Ports() {
    return ScanPorts{controls_, echo_, addresses_, events_};
}

QAbstractButton* MainWindow::HelpButton() const {
    return helpButton_;
}

void MainWindow::Centre() {
    const QScreen* screen = this->screen() != nullptr ? this->screen() : qApp->primaryScreen();
    if (screen == nullptr) {
        return;
    }
    const QRect desk = screen->geometry();
    // Before the window manager has framed the window its frame size is not
    // known; the classic frame stands in for it.
    QSize outer = frameGeometry().size();
    if (!isVisible() || outer == size()) {
        outer = QSize(OuterWidth, OuterHeight);
    }
    move(desk.left() + (desk.width() - outer.width()) / 2,
         desk.top() + (desk.height() - outer.height()) / 2);
}

void MainWindow::BuildControls() {
    // Created in the order of the Tab cycle, which is the focus chain.
    MakeLabel(QStringLiteral("提示1"), QStringLiteral("起始地址："), this, {8, 10, 56, 24});
    startBox_ = new AddressBox(QStringLiteral("起始地址"), this);
    startBox_->setGeometry(67, 11, 100, 20);
    MakeLabel(QStringLiteral("揭示2"), QStringLiteral("终止地址："), this, {173, 9, 56, 24});
    endBox_ = new AddressBox(QStringLiteral("终止地址"), this);
    endBox_->setGeometry(231, 10, 100, 20);
    MakeLabel(QStringLiteral("标签1"), QStringLiteral("延迟(ms)："), this, {338, 8, 56, 24});
    delayBox_ = new EditBox(QStringLiteral("延迟"), QStringLiteral("-0123456789"), 5, this);
    delayBox_->SetShortIntegerOnLeave(true);
    delayBox_->setText(QStringLiteral("100"));
    PlaceEdit(delayBox_, {400, 9, 40, 20});

    panel_ = new QGroupBox(QStringLiteral("操作面板"), this);
    panel_->setObjectName(QStringLiteral("面板"));
    panel_->setGeometry(8, 40, 440, 208);
    list_ = new HostList(panel_);
    list_->setObjectName(QStringLiteral("列表"));
    list_->setAccessibleName(QStringLiteral("列表"));
    list_->setGeometry(15, 23, 409, 121);
    onlyAnswering_ = new QCheckBox(QStringLiteral("只显示在线主机"), panel_);
    onlyAnswering_->setObjectName(QStringLiteral("显示在线主机"));
    onlyAnswering_->setChecked(true);
    onlyAnswering_->setGeometry(16, 150, 112, 24);
    status_ = MakeLabel(QStringLiteral("在线主机数"), QStringLiteral("Tavrix"), panel_,
                        {144, 149, 232, 24});
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setLineWidth(1);
    // Opaque, so that the group box beneath is not repainted with every status text.
    status_->setAutoFillBackground(true);
    status_->setAccessibleName(QStringLiteral("在线主机数"));
    progress_ = new ProgressBox(panel_);
    progress_->setObjectName(QStringLiteral("进度"));
    progress_->setAccessibleName(QStringLiteral("进度"));
    progress_->setGeometry(8, 181, 424, 17);

    hostBox_ = new EditBox(QStringLiteral("网络地址"), QString(), 100, this);
    hostBox_->setText(QStringLiteral("www.example.com"));
    PlaceEdit(hostBox_, {8, 257, 280, 20});
    MakeLabel(QStringLiteral("次数信息"), QStringLiteral("次数："), this, {298, 257, 35, 24});
    countBox_ = new EditBox(QStringLiteral("连通次数"), QStringLiteral("-0123456789"), 2, this);
    countBox_->setAlignment(Qt::AlignCenter);
    countBox_->setText(QStringLiteral("3"));
    PlaceEdit(countBox_, {334, 257, 24, 20});
    pingButton_ =
        MakeButton(QStringLiteral("Ping"), QStringLiteral("Ping(&P)"), this, {368, 257, 75, 21});
    version_ = new EtchedLabel(QStringLiteral("外部版本:v0.1.3 内部版本:2010.11.01.17"));
    MakeLabel(version_, QStringLiteral("版本"), this, {8, 289, 232, 24});
    version_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    version_->setLineWidth(1);
    searchButton_ =
        MakeButton(QStringLiteral("搜索"), QStringLiteral("搜索(&S)"), this, {244, 291, 75, 21});
    stopButton_ = MakeButton(QStringLiteral("停止搜索"), QStringLiteral("停止(&E)"), this,
                             {327, 291, 75, 21});
    helpButton_ = new PictureButton(this);
    helpButton_->setObjectName(QStringLiteral("帮助"));
    helpButton_->setAccessibleName(QStringLiteral("帮助"));
    helpButton_->setFocusPolicy(Qt::ClickFocus);
    helpButton_->setGeometry(408, 287, 32, 32);

    connect(searchButton_, &QPushButton::clicked, this, [this] { RunSweep(Ports()); });
    connect(stopButton_, &QPushButton::clicked, this, [] { StopSweep(); });
    connect(pingButton_, &QPushButton::clicked, this, [this] { RunPingSeries(Ports()); });
    connect(helpButton_, &QAbstractButton::clicked, this, [] { OpenAboutWindow(); });
}

void MainWindow::InitMainWindow() {
    helpButton_->setPicture(HelpButtonPicture(helpButton_->size()));
    EnableControlSkin(1);
    stopButton_->setEnabled(false);
    SetDefaultRange(Ports());
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running sweep ends after its current probe; a ping series ends once
    // the quit request is seen.
    StopSweep();
    closed_ = true;
    event->accept();
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that no control took: the background, a label, the group box
    // and the progress bar.
    if (event->button() == Qt::LeftButton) {
        emit moveRequested();
        if (QWindow* handle = windowHandle()) {
            handle->startSystemMove();
        }
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto* target = static_cast<QWidget*>(watched);
    if (target->window() != this) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier |
                                                           Qt::ShiftModifier | Qt::MetaModifier);
    return held == Qt::AltModifier && PressAccessKey(key->key());
}

bool MainWindow::PressAccessKey(int key) {
    const bool letterOrDigit =
        (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (!letterOrDigit) {
        return false;
    }
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             pingButton_, searchButton_, stopButton_, onlyAnswering_}) {
        if (AccessKeyOf(button->text()) != key) {
            continue;
        }
        if (button->isEnabled() && button->isVisible()) {
            // click() toggles a check box as well.
            button->click();
        }
        return true;
    }
    return false;
}

}  // namespace pelnor
