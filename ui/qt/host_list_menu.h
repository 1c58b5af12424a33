// The host list's context menu and Ctrl+C: the rows to the clipboard or to a
// CSV file, the details columns and the hosts' names on request. It opens
// without a loop of its own, so a running sweep goes on while it shows.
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
    // Opened by a key, its first item that can be chosen is current, as in
    // menus opened by a key elsewhere, so that a screen reader tells of it.
    void Open(QPoint where, bool byKeyboard = false);
    // On the rows listed at this moment.
    void Run(layout::ListCommand command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A sweep or a ping series runs: the Search button is off.
    bool Busy() const;
    // Rows are listed, nothing runs and no lookup does.
    bool CanLookUpNames() const;
    void Refresh();
    void CopyText(const std::string& utf8);
    void SaveAs();

    MainWindow& window_;
    HostList& list_;
    QMenu* menu_;
    std::array<QAction*, layout::HostListMenu.size()> actions_{};
    bool opening_ = false;
};

}  // namespace pelnor
