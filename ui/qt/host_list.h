// The host list: one row per probed host, the address with an icon in column
// 0 and the echo time in column 1.
#pragma once

#include <QTableWidget>
#include <cstdint>

#include "core/values.h"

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

  protected:
    bool viewportEvent(QEvent* event) override;
};

}  // namespace pelnor
