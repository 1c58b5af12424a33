#include "ui/qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "scan/scan.h"
#include "ui/layout/chosen_texts.h"
#include "ui/qt/about_window.h"
#include "ui/qt/artwork.h"
#include "ui/qt/control_skin.h"
#include "ui/qt/host_details_view.h"
#include "ui/qt/host_list.h"
#include "ui/qt/host_list_menu.h"
#include "ui/qt/window_builder.h"

namespace pelnor {
namespace {

// A key that would put a character into an edit box. With Alt held keys are
// commands, never text.
bool TypesText(const QKeyEvent& key) {
    return !key.text().isEmpty() && key.text().at(0) >= QChar(32);
}

}  // namespace

MainWindow::MainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events,
                       details::NeighbourPort& neighbours, NameLookupRunner::Lookup lookup)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint),
      controls_(this, widgets_, frames_),
      frames_(this),
      session_(std::make_unique<app::Session>(controls_, echo, addresses, events, neighbours,
                                              std::move(lookup), "\n")) {
    BuildControls();
    frames_.BeforeEachPaint([this] { controls_.ShowCutCaption(); });
    details_ = std::make_unique<HostDetailsView>(*session_, *WidgetOf<HostList>(Control::列表),
                                                 controls_, this);
    session_->Attach(*details_, frames_);
    listMenu_ = std::make_unique<HostListMenu>(*this, *WidgetOf<HostList>(Control::列表));
    qApp->installEventFilter(this);
    InitMainWindow();
    Centre();
}

MainWindow::~MainWindow() {
    listMenu_.reset();
    WidgetOf<HostList>(Control::列表)->ShowDetailsFrom(nullptr);
    session_.reset();
    details_.reset();
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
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
    BuildWindow(*this, layout::MainWindow,
                [this](const layout::ControlSpec& spec, QWidget* widget) {
                    if (spec.control) {
                        widgets_[IndexOf(*spec.control)] = widget;
                    }
                });

    connect(WidgetOf<QPushButton>(Control::搜索), &QPushButton::clicked, this,
            [this] { session_->Search(); });
    connect(WidgetOf<QPushButton>(Control::停止搜索), &QPushButton::clicked, this,
            [] { StopSweep(); });
    connect(WidgetOf<QPushButton>(Control::Ping), &QPushButton::clicked, this,
            [this] { session_->PingSeries(); });
    connect(Named<QAbstractButton>(layout::HelpButton), &QAbstractButton::clicked, this,
            [] { OpenAboutWindow(); });
}

void MainWindow::InitMainWindow() {
    auto* help = Named<PictureButton>(layout::HelpButton);
    help->setPicture(HelpButtonPicture(help->size()));
    EnableControlSkin(layout::MainWindowSkinScheme);
    WidgetOf(Control::停止搜索)->setEnabled(false);
    session_->SetDefaultRange();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A running sweep ends after its current probe; a ping series ends once
    // the quit request is seen; no name lookup starts once the window goes.
    session_->Close();
    StopSweep();
    controls_.WindowClosed();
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
        if (button == nullptr ||
            layout::AccessKeyOf(layout::InChosen(layout::SpecOf(control).text)) != key) {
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
