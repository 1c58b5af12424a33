#include "ui/qt/host_list_menu.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include "core/text_codec.h"
#include "ui/export/host_table.h"
#include "ui/export/save_file.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/host_details_view.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"

namespace pelnor {
namespace {

using layout::ListCommand;

constexpr std::string_view LineEnd = "\n";

std::size_t IndexOf(ListCommand command) {
    return static_cast<std::size_t>(command);
}

// The file the user picks, or the empty text. Qt's own dialog would keep its
// history in the user's QtProject.conf; the program keeps no settings, so
// whatever the dialog stores goes to a folder that is gone afterwards.
QString AskForFile(QWidget* parent, const QString& name) {
    const QTemporaryDir scratch;
    // Without a scratch folder, a path that can be no folder stores nothing.
    const QString settings = scratch.isValid() ? scratch.path() : QStringLiteral("/dev/null");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    QFileDialog dialog(parent, FromUtf8(layout::SaveDialogTitle), QDir::homePath(),
                       FromUtf8(layout::CsvFilterName));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(FromUtf8(layout::CsvExtension).mid(1));
    dialog.selectFile(name);
    const QPointer<QWidget> alive(parent);
    if (dialog.exec() != QDialog::Accepted || alive == nullptr ||
        dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

}  // namespace

HostListMenu::HostListMenu(MainWindow& window, HostList& list)
    : window_(window), list_(list), menu_(new QMenu(&list)) {
    menu_->setObjectName(FromUtf8(layout::HostListMenuName));
    menu_->setAccessibleName(menu_->objectName());
    for (const layout::MenuItem& item : layout::HostListMenu) {
        if (item.startsGroup) {
            menu_->addSeparator();
        }
        QAction* action = menu_->addAction(FromUtf8(item.text));
        connect(action, &QAction::triggered, this,
                [this, command = item.command] { Run(command); });
        actions_[IndexOf(item.command)] = action;
    }
    ActionOf(ListCommand::ShowDetails)->setCheckable(true);
    connect(&window_.Details(), &HostDetailsView::lookingUpChanged, this, &HostListMenu::Refresh);
    connect(&list_, &HostList::menuRequested, this, &HostListMenu::Open);
    connect(&list_, &HostList::copyRequested, this, [this] { Run(ListCommand::CopyRow); });
    // The items follow the list and the operations while the menu shows.
    QAbstractItemModel* rows = list_.model();
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(rows, signal, this, &HostListMenu::Refresh);
    }
    connect(rows, &QAbstractItemModel::modelReset, this, &HostListMenu::Refresh);
    connect(list_.selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HostListMenu::Refresh);
    window_.WidgetOf(Control::搜索)->installEventFilter(this);
}

QAction* HostListMenu::ActionOf(ListCommand command) const {
    return actions_[IndexOf(command)];
}

void HostListMenu::Open(QPoint where, bool byKeyboard) {
    opening_ = true;
    Refresh();
    opening_ = false;
    menu_->popup(where);
    if (!byKeyboard) {
        return;
    }
    for (QAction* action : menu_->actions()) {
        if (!action->isSeparator() && action->isEnabled()) {
            menu_->setActiveAction(action);
            break;
        }
    }
}

bool HostListMenu::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        Refresh();
    }
    return false;
}

bool HostListMenu::Busy() const {
    return !window_.WidgetOf(Control::搜索)->isEnabled();
}

void HostListMenu::Refresh() {
    // Opening refreshes the items; a sweep's rows need not, while it is shut.
    if (!menu_->isVisible() && !opening_) {
        return;
    }
    const bool rows = list_.rowCount() > 0;
    bool answered = false;
    for (int row = 0; row < list_.rowCount() && !answered; ++row) {
        answered = list_.RowIcon(row) == layout::AnsweredIcon;
    }
    ActionOf(ListCommand::CopyRow)->setEnabled(list_.SelectedRow().has_value());
    ActionOf(ListCommand::CopyAll)->setEnabled(rows);
    ActionOf(ListCommand::CopyAnswering)->setEnabled(answered);
    ActionOf(ListCommand::SaveAs)->setEnabled(rows && !Busy());
    ActionOf(ListCommand::ShowDetails)->setChecked(list_.DetailColumnsShown());
    ActionOf(ListCommand::LookUpNames)->setEnabled(CanLookUpNames());
}

bool HostListMenu::CanLookUpNames() const {
    return list_.rowCount() > 0 && !Busy() && !window_.Details().LookingUp();
}

void HostListMenu::Run(ListCommand command) {
    switch (command) {
        case ListCommand::CopyRow:
            if (const std::optional<int> row = list_.SelectedRow()) {
                CopyText(table::RowText(list_.Table(), static_cast<std::size_t>(*row), LineEnd));
            }
            break;
        case ListCommand::CopyAll:
            if (list_.rowCount() > 0) {
                CopyText(table::AllText(list_.Table(), LineEnd));
            }
            break;
        case ListCommand::CopyAnswering: {
            const table::HostTable rows = list_.Table();
            if (table::AnyAnswered(rows)) {
                CopyText(table::AnsweringText(rows, LineEnd));
            }
            break;
        }
        case ListCommand::SaveAs:
            if (list_.rowCount() > 0 && !Busy()) {
                SaveAs();
            }
            break;
        case ListCommand::ShowDetails:
            list_.ShowDetailColumns(!list_.DetailColumnsShown());
            ActionOf(ListCommand::ShowDetails)->setChecked(list_.DetailColumnsShown());
            break;
        case ListCommand::LookUpNames:
            if (CanLookUpNames()) {
                window_.Details().LookUpNames();
            }
            break;
    }
}

void HostListMenu::CopyText(const std::string& utf8) {
    QGuiApplication::clipboard()->setText(FromUtf8(utf8));
}

void HostListMenu::SaveAs() {
    QtWindowControls& controls = window_.Controls();
    const std::string name =
        table::DefaultFileName(TextToUtf8(controls.ReadText(Control::起始地址)),
                               TextToUtf8(controls.ReadText(Control::终止地址)));
    const QString path = AskForFile(&window_, FromUtf8(name));
    if (path.isEmpty()) {
        return;
    }
    const table::HostTable rows = list_.Table();
    const table::SaveOutcome outcome =
        table::SaveWhole(QFile::encodeName(path).toStdString(), table::CsvText(rows));
    const std::string shown = QFileInfo(path).fileName().toUtf8().toStdString();
    window_.Controls().WriteStatusLine(
        FromUtf8(outcome.saved ? table::SavedStatus(shown, rows.rows.size())
                               : table::NotSavedStatus(shown, outcome.reason)));
}

}  // namespace pelnor
