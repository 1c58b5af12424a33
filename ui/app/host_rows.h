// The host list's rows as the scan logic writes them, apart from any widget:
// what the copies, the file, the tips, the details columns and the name
// lookups read. The frontend's list is a view of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/values.h"
#include "scan/window_controls.h"
#include "ui/details/host_details.h"
#include "ui/details/host_history.h"
#include "ui/export/host_table.h"
#include "ui/layout/layout.h"

namespace pelnor::app {

inline constexpr std::size_t OwnColumns = layout::HostListColumns.size();

struct HostRow {
    // Network byte order; none when the title is no dotted address.
    std::optional<std::uint32_t> address;
    std::int32_t icon = -1;
    // UTF-8, the title first, in the order of layout::HostListColumns.
    std::array<std::string, OwnColumns> cells;
};

class HostRows {
  public:
    void Clear() { rows_.clear(); }
    // An icon below -1 counts as -1, as in the lists.
    void Append(const Text& title, std::int32_t icon);
    // A missing row or column changes nothing.
    void SetCell(std::int32_t row, std::int32_t column, const Text& text);

    std::size_t Count() const { return rows_.size(); }
    const HostRow& operator[](std::size_t row) const { return rows_[row]; }
    bool AnyAnswered() const;
    // The addresses of the rows, in their order.
    std::vector<std::uint32_t> Addresses() const;
    // The rows of these addresses, in their order.
    std::vector<std::size_t> RowsOf(const std::vector<std::uint32_t>& addresses) const;

    // The headers from the layout, every row, and the details columns, the
    // change since the last sweep among them.
    table::HostTable Table(const details::SweepDetails& details,
                           const details::HostHistory& history) const;

  private:
    std::vector<HostRow> rows_;
};

const details::HostDetails* DetailsOf(const HostRow& row, const details::SweepDetails& details);

// The details columns after a table's own, for each row by the address in
// its first column; they come from the network, which the copies and the
// file guard against formulas.
void AddDetailColumns(table::HostTable& table, const details::SweepDetails& details,
                      const details::HostHistory& history);

// The frontend's WindowControls with every call passed on as it came, and
// the host list's rows and the Search button's state recorded on the way.
class RecordingControls final : public WindowControls {
  public:
    RecordingControls(WindowControls& inner, HostRows& rows) : inner_(inner), rows_(rows) {}

    // The scan logic has turned the Search button off: a sweep or a ping
    // series runs.
    bool SearchDisabled() const { return searchDisabled_; }
    // The window has closed: like its controls, the rows change no more and
    // their count reads 0.
    void WindowClosed() { closed_ = true; }

    Text ReadText(Control control) override { return inner_.ReadText(control); }
    void WriteText(Control control, const Text& text) override { inner_.WriteText(control, text); }
    void SetDisabled(Control control, std::int32_t disabled) override;
    std::int32_t IsChecked(Control control) override { return inner_.IsChecked(control); }

    // After the list has shown a new row: the row's place in the rows.
    void OnRowShown(std::function<void(std::size_t row)> shown) { shown_ = std::move(shown); }

    // The row is recorded before the list shows it, so that its details are
    // found by it at once.
    void ClearHostList() override;
    std::int32_t AppendHostRow(const Text& title, std::int32_t icon) override;
    // Passed on too, but answered from the rows.
    std::int32_t HostRowCount() override;
    void SetHostCell(std::int32_t row, std::int32_t column, const Text& text) override;

    std::int32_t ReadProgressPosition() override { return inner_.ReadProgressPosition(); }
    void WriteProgressPosition(std::int32_t position) override {
        inner_.WriteProgressPosition(position);
    }
    void WriteProgressMaximum(std::int32_t maximum) override {
        inner_.WriteProgressMaximum(maximum);
    }

  private:
    WindowControls& inner_;
    HostRows& rows_;
    std::function<void(std::size_t row)> shown_;
    bool searchDisabled_ = false;
    bool closed_ = false;
};

}  // namespace pelnor::app
