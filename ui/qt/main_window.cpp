#include "ui/qt/main_window.h"

#include <qdrawutil.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "scan/scan.h"
#include "ui/qt/about_window.h"
#include "ui/qt/address_box.h"
#include "ui/qt/artwork.h"
#include "ui/qt/control_skin.h"
#include "ui/qt/edit_box.h"
#include "ui/qt/fonts.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/host_list.h"
#include "ui/qt/host_list_menu.h"

namespace pelnor {
namespace {

// No accessible name of its own: Qt then reads the current caption and tells
// assistive tools of each new one. The control's name goes into the
// description.
void NameLabelForAssistiveTools(QLabel& label) {
    label.setAccessibleName(QString());
    label.setAccessibleDescription(label.objectName());
}

QLabel* MakeLabel(const layout::ControlSpec& spec) {
    auto* label = layout::Has(spec, layout::EtchedText) ? new EtchedLabel(FromUtf8(spec.text))
                                                        : new QLabel(FromUtf8(spec.text));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setMargin(0);
    label->setIndent(0);
    if (layout::Has(spec, layout::ThinSunkenEdge)) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    if (!spec.parent.empty()) {
        // Opaque, so that the group box beneath is not repainted with every
        // new caption.
        label->setAutoFillBackground(true);
    }
    return label;
}

EditBox* MakeEdit(const layout::ControlSpec& spec) {
    auto* edit =
        new EditBox(FromUtf8(layout::NameOf(spec)), FromUtf8(spec.accepts), spec.maxLength);
    edit->SetShortIntegerOnLeave(layout::Has(spec, layout::ShortIntegerOnLeave));
    if (layout::Has(spec, layout::CentredText)) {
        edit->setAlignment(Qt::AlignCenter);
    }
    edit->setText(FromUtf8(spec.text));
    return edit;
}

// A one-line edit box is at least as tall as its font plus two edges.
void PlaceEdit(QLineEdit* edit, QRect place) {
    constexpr int EdgeHeight = 2;
    place.setHeight(std::max(place.height(), edit->fontMetrics().height() + 2 * EdgeHeight));
    edit->setGeometry(place);
}

QPushButton* MakeButton(const layout::ControlSpec& spec) {
    auto* button = new QPushButton(FromUtf8(spec.text));
    // The window presses the access keys itself, so that Ctrl or Shift with
    // Alt do nothing.
    button->setShortcut(QKeySequence());
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QWidget* MakeWidget(const layout::ControlSpec& spec) {
    switch (spec.kind) {
        case layout::Kind::Label:
            return MakeLabel(spec);
        case layout::Kind::AddressBox:
            return new AddressBox(FromUtf8(layout::NameOf(spec)));
        case layout::Kind::EditBox:
            return MakeEdit(spec);
        case layout::Kind::GroupBox:
            return new QGroupBox(FromUtf8(spec.text));
        case layout::Kind::HostList:
            return new HostList;
        case layout::Kind::CheckBox: {
            auto* box = new QCheckBox(FromUtf8(spec.text));
            box->setChecked(layout::Has(spec, layout::Checked));
            return box;
        }
        case layout::Kind::ProgressBar:
            return new ProgressBox;
        case layout::Kind::PushButton:
            return MakeButton(spec);
        case layout::Kind::PictureButton: {
            auto* button = new PictureButton;
            button->setFocusPolicy(Qt::ClickFocus);
            return button;
        }
        case layout::Kind::TextBox:
            break;
    }
    return new QWidget;
}

// A key that would put a character into an edit box. With Alt held keys are
// commands, never text.
bool TypesText(const QKeyEvent& key) {
    return !key.text().isEmpty() && key.text().at(0) >= QChar(32);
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
      controls_(this),
      frames_(this) {
    setWindowTitle(FromUtf8(layout::MainWindow.title));
    setObjectName(FromUtf8(layout::MainWindow.name));
    setWindowIcon(ProgramIcon());
    setFixedSize(layout::MainWindow.clientWidth, layout::MainWindow.clientHeight);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    BuildControls();
    qApp->installEventFilter(this);
    InitMainWindow();
    Centre();
}

MainWindow::~MainWindow() {
    listMenu_.reset();
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
}

ScanPorts MainWindow::Ports() {
    return ScanPorts{controls_, echo_, addresses_, events_};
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
        outer = QSize(layout::MainWindow.outerWidth, layout::MainWindow.outerHeight);
    }
    move(desk.left() + (desk.width() - outer.width()) / 2,
         desk.top() + (desk.height() - outer.height()) / 2);
}

void MainWindow::BuildControls() {
    // Created in the order of the rows, which is the focus chain; a parent
    // comes before its children.
    for (const layout::ControlSpec& spec : layout::MainWindow.controls) {
        QWidget* parent = spec.parent.empty() ? this : Named(spec.parent);
        QWidget* widget = MakeWidget(spec);
        widget->setParent(parent);
        widget->setObjectName(FromUtf8(layout::NameOf(spec)));
        if (!spec.font.face.empty()) {
            widget->setFont(SimSunFont(spec.font.pixelHeight));
        }
        // The controls without a caption of their own.
        const bool named = spec.kind == layout::Kind::HostList ||
                           spec.kind == layout::Kind::ProgressBar ||
                           spec.kind == layout::Kind::PictureButton;
        if (named) {
            widget->setAccessibleName(widget->objectName());
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            NameLabelForAssistiveTools(*label);
        }
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            PlaceEdit(edit, PlaceOf(spec));
        } else {
            widget->setGeometry(PlaceOf(spec));
        }
        if (spec.control) {
            widgets_[IndexOf(*spec.control)] = widget;
        }
    }

    connect(WidgetOf<QPushButton>(Control::搜索), &QPushButton::clicked, this,
            [this] { RunLong(RunSweep); });
    connect(WidgetOf<QPushButton>(Control::停止搜索), &QPushButton::clicked, this,
            [] { StopSweep(); });
    connect(WidgetOf<QPushButton>(Control::Ping), &QPushButton::clicked, this,
            [this] { RunLong(RunPingSeries); });
    connect(Named<QAbstractButton>("帮助"), &QAbstractButton::clicked, this,
            [] { OpenAboutWindow(); });
    listMenu_ = std::make_unique<HostListMenu>(*this, *WidgetOf<HostList>(Control::列表));
}

void MainWindow::RunLong(void (*operation)(const ScanPorts&)) {
    // Nested inside the pump of another operation it paints by that one's
    // frames and leaves the end to it.
    const bool outermost = !frames_.Running();
    if (outermost) {
        frames_.Begin();
    }
    const QPointer<MainWindow> alive(this);
    operation(Ports());
    if (outermost && alive != nullptr) {
        frames_.End();
    }
}

void MainWindow::InitMainWindow() {
    auto* help = Named<PictureButton>("帮助");
    help->setPicture(HelpButtonPicture(help->size()));
    EnableControlSkin(layout::MainWindowSkinScheme);
    WidgetOf(Control::停止搜索)->setEnabled(false);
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
    if (held == Qt::AltModifier && PressAccessKey(key->key())) {
        return true;
    }
    return (held & Qt::AltModifier) && TypesText(*key);
}

bool MainWindow::PressAccessKey(int key) {
    const bool letterOrDigit =
        (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    if (!letterOrDigit) {
        return false;
    }
    for (const Control control : AllControls) {
        auto* button = WidgetOf<QAbstractButton>(control);
        if (button == nullptr || layout::AccessKeyOf(layout::SpecOf(control).text) != key) {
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
