// A main window without a screen: each control keeps its state by the real
// window's rules, and every operation can be recorded in order, so that the
// scan logic runs and is checked without Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/values.h"
#include "scan/window_controls.h"
#include "ui/layout/control_rules.h"

namespace pelnor {

class HeadlessWindow final : public WindowControls {
  public:
    struct HostRow {
        std::int32_t icon = -1;  // -1 shows no icon
        std::array<Text, 2> cells;
    };

    // As the window is created, from the layout: the boxes, the labels and
    // the check box with their design-time contents, no control disabled.
    // Without recording the operations cost no formatting at all.
    explicit HeadlessWindow(bool recording = true);

    Text ReadText(Control control) override;
    void WriteText(Control control, const Text& text) override;
    void SetDisabled(Control control, std::int32_t disabled) override;
    std::int32_t IsChecked(Control control) override;
    void ClearHostList() override;
    std::int32_t AppendHostRow(const Text& title, std::int32_t icon) override;
    std::int32_t HostRowCount() override;
    void SetHostCell(std::int32_t row, std::int32_t column, const Text& text) override;
    std::int32_t ReadProgressPosition() override;
    void WriteProgressPosition(std::int32_t position) override;
    void WriteProgressMaximum(std::int32_t maximum) override;

    // What the user does between operations; not recorded as operations.
    void TypeText(Control control, const Text& text);
    void TypeAddress(Control control, const AddressFields& fields);
    void SetChecked(bool checked);

    // The state, read without recording.
    const Text& TextOf(Control control) const;
    const AddressFields& AddressOf(Control control) const;
    bool IsDisabled(Control control) const;
    bool Checked() const { return checked_; }
    const std::vector<HostRow>& Rows() const { return rows_; }
    const ProgressRule& Progress() const { return progress_; }

    // One line per operation in UTF-8, e.g. "WriteText 在线主机数 开始搜索……",
    // "ReadText 延迟 = 100", "AppendHostRow 10.0.0.1 1 = 0". Fakes of the
    // other ports add their own lines with Note, so that one log shows the
    // whole interleaving.
    bool Recording() const { return recording_; }
    void Note(std::string line);
    const std::vector<std::string>& Log() const { return log_; }
    void ClearLog() { log_.clear(); }

  private:
    static bool IsAddressBox(Control control);

    bool recording_;
    std::vector<std::string> log_;
    std::array<Text, ControlCount> texts_{};
    std::array<AddressFields, ControlCount> addresses_{};
    std::array<bool, ControlCount> disabled_{};
    bool checked_ = false;
    std::vector<HostRow> rows_;
    ProgressRule progress_;
};

}  // namespace pelnor
