// The host list: one row per probed host, the address with an icon in column
// 0 and the echo time in column 1; on request the host's details in columns
// after those, and always its details as the row's tip.
#pragma once

#include <QTableWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/values.h"

namespace pelnor::app {
class Session;
}

namespace pelnor {

class HostList : public QTableWidget {
    Q_OBJECT

  public:
    explicit HostList(QWidget* parent = nullptr);

    void ClearHostList();
    // Appends after the last row; an icon below -1 counts as -1, and an index
    // without a picture shows none. Gives the new row's index.
    std::int32_t AppendHostRow(const Text& title, std::int32_t icon);
    std::int32_t HostRowCount() const;
    // Columns by their order of creation, wherever the user dragged them; a
    // missing row or column changes nothing.
    void SetHostCell(std::int32_t row, std::int32_t column, const Text& text);

    // The icon index a row was given (after the -1 floor).
    std::int32_t RowIcon(std::int32_t row) const;

    // The session whose rows' details the rows show, from now on and for
    // the rows listed; null: none.
    void ShowDetailsFrom(const app::Session* session);
    // The details columns right of the list's own, or none.
    void ShowDetailColumns(bool shown);
    bool DetailColumnsShown() const;
    // Shows the details again, of every row or of these rows.
    void RefreshDetails();
    void RefreshDetails(const std::vector<std::size_t>& rows);

    std::optional<int> SelectedRow() const;

  signals:
    // A right click, the Menu key or Shift+F10; the place on the screen.
    void menuRequested(QPoint where, bool byKeyboard = false);
    // Ctrl+C, in place of the view's copy of the current cell.
    void copyRequested();

  protected:
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    // Below the selected row where it shows, else at the list's top left.
    QPoint KeyboardMenuPlace() const;
    // The width a cell needs to show its text whole.
    int NeededWidth(const QTableWidgetItem& cell) const;
    void ShowDetailsOf(int row);

    const app::Session* session_ = nullptr;
};

}  // namespace pelnor
