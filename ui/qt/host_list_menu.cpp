#include "ui/qt/host_list_menu.h"

#include <QEvent>
#include <QPointer>

#include "ui/app/session.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/host_details_view.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"

namespace pelnor {
namespace {

using layout::ListCommand;

std::size_t IndexOf(ListCommand command) {
    return static_cast<std::size_t>(command);
}

// A caption as assistive tools read its item: without the access key's mark.
QString Spoken(QString caption) {
    return caption.remove(QLatin1Char('&'));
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
        QAction* action = nullptr;
        if (item.opensSubmenu) {
            wakeMenu_ = new QMenu(FromUtf8(item.text), menu_);
            wakeMenu_->setAccessibleName(Spoken(wakeMenu_->title()));
            action = menu_->addMenu(wakeMenu_);
        } else {
            action = menu_->addAction(FromUtf8(item.text));
            connect(action, &QAction::triggered, this,
                    [this, command = item.command] { Run(command); });
        }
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

void HostListMenu::Refresh() {
    // Opening refreshes the items; a sweep's rows need not, while it is shut.
    if (!menu_->isVisible() && !opening_) {
        return;
    }
    const app::Session& session = window_.Session();
    for (const layout::MenuItem& item : layout::HostListMenu) {
        QAction* action = ActionOf(item.command);
        action->setEnabled(session.Enabled(item.command));
        if (action->isCheckable()) {
            action->setChecked(session.Checked(item.command));
        }
    }
    RefreshWakeMenu();
}

void HostListMenu::RefreshWakeMenu() {
    wakeMenu_->clear();
    const std::vector<app::WakeTarget> targets = window_.Session().WakeTargets();
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Addresses and MACs hold no access key; the text is shown plain.
        QAction* entry = wakeMenu_->addAction(FromUtf8(targets[i].text));
        connect(entry, &QAction::triggered, this, [this, i] { window_.Session().Wake(i); });
    }
}

void HostListMenu::Run(ListCommand command) {
    // A window closed while the save dialog shows takes the menu with it.
    const QPointer<QMenu> alive(menu_);
    QAction* action = ActionOf(command);
    window_.Session().Run(command);
    if (alive != nullptr && action->isCheckable()) {
        action->setChecked(window_.Session().Checked(command));
    }
}

}  // namespace pelnor
