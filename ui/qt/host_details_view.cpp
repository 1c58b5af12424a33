#include "ui/qt/host_details_view.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include "ui/layout/host_list_menu.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/host_list.h"
#include "ui/qt/qt_window_controls.h"

namespace pelnor {

HostDetailsView::HostDetailsView(app::Session& session, HostList& list, QtWindowControls& controls,
                                 QWidget* window)
    : session_(session), list_(list), controls_(controls), window_(window) {
    list_.ShowDetailsFrom(&session_);
    tick_.setSingleShot(true);
    connect(&tick_, &QTimer::timeout, this, [this] { session_.Tick(); });
}

void HostDetailsView::ShowRowDetails(const std::vector<std::size_t>& rows) {
    list_.RefreshDetails(rows);
}

void HostDetailsView::ShowAllRowDetails() {
    list_.RefreshDetails();
}

void HostDetailsView::ShowDetailColumns(bool shown) {
    list_.ShowDetailColumns(shown);
}

std::optional<std::size_t> HostDetailsView::SelectedRow() const {
    const std::optional<int> row = list_.SelectedRow();
    return row ? std::optional<std::size_t>(static_cast<std::size_t>(*row)) : std::nullopt;
}

// Qt's own dialog would keep its history in the user's QtProject.conf; the
// program keeps no settings, so whatever the dialog stores goes to a folder
// that is gone afterwards.
std::optional<app::FileChoice> HostDetailsView::AskForFile(const std::string& name) {
    const QTemporaryDir scratch;
    // Without a scratch folder, a path that can be no folder stores nothing.
    const QString settings = scratch.isValid() ? scratch.path() : QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    QFileDialog dialog(window_, FromUtf8(layout::SaveDialogTitle), QDir::homePath(),
                       FromUtf8(layout::CsvFilterName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(FromUtf8(layout::CsvExtension).mid(1));
    dialog.selectFile(FromUtf8(name));
    const QPointer<QWidget> alive(window_);
    if (dialog.exec() != QDialog::Accepted || alive == nullptr ||
        dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString path = dialog.selectedFiles().constFirst();
    return app::FileChoice{QFile::encodeName(path).toStdString(),
                           QFileInfo(path).fileName().toUtf8().toStdString()};
}

void HostDetailsView::PutOnClipboard(const std::string& text) {
    QGuiApplication::clipboard()->setText(FromUtf8(text));
}

void HostDetailsView::ShowStatus(const std::string& text) {
    controls_.WriteStatusLine(FromUtf8(text));
}

void HostDetailsView::ShowNote(const std::string& note) {
    controls_.WriteStatusNote(FromUtf8(note));
}

void HostDetailsView::WakeForNames() {
    // On a worker: only queues the collection on this object's thread.
    QMetaObject::invokeMethod(this, &HostDetailsView::CollectNames, Qt::QueuedConnection);
}

void HostDetailsView::LookupChanged() {
    emit lookingUpChanged();
}

void HostDetailsView::TickAfter(std::chrono::milliseconds delay) {
    tick_.start(delay);
}

void HostDetailsView::CollectNames() {
    session_.CollectNames();
}

}  // namespace pelnor
