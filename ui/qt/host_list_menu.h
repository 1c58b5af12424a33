// The host list's context menu and Ctrl+C on Qt: the items as the session
// enables and runs them. It opens without a loop of its own, so a running
// sweep goes on while it shows, and its items follow the list meanwhile.
#pragma once

#include <QMenu>
#include <QObject>
#include <QPoint>
#include <array>

#include "ui/layout/host_list_menu.h"

namespace pelnor {

class HostList;
class MainWindow;

class HostListMenu : public QObject {
  public:
    HostListMenu(MainWindow& window, HostList& list);

    QMenu& Menu() { return *menu_; }
    QAction* ActionOf(layout::ListCommand command) const;
    // The wake item's submenu, its entries those of Session::WakeTargets.
    QMenu& WakeMenu() { return *wakeMenu_; }
    // Opened by a key, its first item that can be chosen is current, as in
    // menus opened by a key elsewhere, so that a screen reader tells of it.
    void Open(QPoint where, bool byKeyboard = false);
    // On the rows listed at this moment.
    void Run(layout::ListCommand command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Refresh();
    void RefreshWakeMenu();

    MainWindow& window_;
    HostList& list_;
    QMenu* menu_;
    QMenu* wakeMenu_ = nullptr;
    std::array<QAction*, layout::HostListMenu.size()> actions_{};
    bool opening_ = false;
};

}  // namespace pelnor
