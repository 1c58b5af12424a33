#include "ui/app/host_rows.h"

#include <algorithm>
#include <functional>

#include "core/text_codec.h"
#include "ui/details/detail_texts.h"
#include "ui/layout/chosen_texts.h"

namespace pelnor::app {
namespace {

// The details cells of each row of the table, after its own.
void AppendDetailCells(table::HostTable& table, const details::SweepDetails& details,
                       const details::HostHistory& history,
                       const std::function<std::optional<std::uint32_t>(std::size_t)>& addressOf) {
    table.firstOutsideColumn = table.headers.size();
    table.headers.insert(table.headers.end(), layout::DetailHeaders.begin(),
                         layout::DetailHeaders.end());
    for (std::size_t row = 0; row < table.rows.size(); ++row) {
        const std::optional<std::uint32_t> address = addressOf(row);
        const details::HostChange change =
            address ? details::ChangeAt(history, details, *address) : details::HostChange{};
        const auto cells =
            details::DetailCells(address ? details.Find(*address) : nullptr, &change);
        table.rows[row].insert(table.rows[row].end(), cells.begin(), cells.end());
    }
}

}  // namespace

void HostRows::Append(const Text& title, std::int32_t icon) {
    HostRow row;
    row.address = details::AddressOfText(title);
    row.icon = std::max(icon, -1);
    row.cells[0] = TextToUtf8(title);
    rows_.push_back(std::move(row));
}

void HostRows::SetCell(std::int32_t row, std::int32_t column, const Text& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size() || column < 0 ||
        static_cast<std::size_t>(column) >= OwnColumns) {
        return;
    }
    rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = TextToUtf8(text);
}

bool HostRows::AnyAnswered() const {
    return std::any_of(rows_.begin(), rows_.end(),
                       [](const HostRow& row) { return row.icon == layout::AnsweredIcon; });
}

std::vector<std::uint32_t> HostRows::Addresses() const {
    std::vector<std::uint32_t> addresses;
    for (const HostRow& row : rows_) {
        if (row.address) {
            addresses.push_back(*row.address);
        }
    }
    return addresses;
}

std::vector<std::size_t> HostRows::RowsOf(const std::vector<std::uint32_t>& addresses) const {
    std::vector<std::size_t> rows;
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        const std::optional<std::uint32_t> address = rows_[row].address;
        if (address && std::find(addresses.begin(), addresses.end(), *address) != addresses.end()) {
            rows.push_back(row);
        }
    }
    return rows;
}

table::HostTable HostRows::Table(const details::SweepDetails& details,
                                 const details::HostHistory& history) const {
    table::HostTable table;
    for (const layout::Column& column : layout::HostListColumns) {
        table.headers.emplace_back(layout::InChosen(column.title));
    }
    table.rows.reserve(rows_.size());
    for (const HostRow& row : rows_) {
        table.rows.emplace_back(row.cells.begin(), row.cells.end());
        table.answered.push_back(row.icon == layout::AnsweredIcon);
    }
    AppendDetailCells(table, details, history, [&](std::size_t row) { return rows_[row].address; });
    return table;
}

const details::HostDetails* DetailsOf(const HostRow& row, const details::SweepDetails& details) {
    return row.address ? details.Find(*row.address) : nullptr;
}

void AddDetailColumns(table::HostTable& table, const details::SweepDetails& details,
                      const details::HostHistory& history) {
    AppendDetailCells(table, details, history, [&](std::size_t row) {
        return table.rows[row].empty() ? std::nullopt
                                       : details::AddressOfText(table.rows[row].front());
    });
}

void RecordingControls::SetDisabled(Control control, std::int32_t disabled) {
    if (control == Control::搜索) {
        searchDisabled_ = disabled != 0;
    }
    inner_.SetDisabled(control, disabled);
}

void RecordingControls::ClearHostList() {
    if (!closed_) {
        rows_.Clear();
    }
    inner_.ClearHostList();
}

std::int32_t RecordingControls::AppendHostRow(const Text& title, std::int32_t icon) {
    if (closed_) {
        return inner_.AppendHostRow(title, icon);
    }
    rows_.Append(title, icon);
    const std::int32_t shown = inner_.AppendHostRow(title, icon);
    if (shown_) {
        shown_(rows_.Count() - 1);
    }
    return shown;
}

std::int32_t RecordingControls::HostRowCount() {
    inner_.HostRowCount();
    return closed_ ? 0 : static_cast<std::int32_t>(rows_.Count());
}

void RecordingControls::SetHostCell(std::int32_t row, std::int32_t column, const Text& text) {
    if (!closed_) {
        rows_.SetCell(row, column, text);
    }
    inner_.SetHostCell(row, column, text);
}

}  // namespace pelnor::app
