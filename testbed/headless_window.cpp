#include "testbed/headless_window.h"

#include <utility>

#include "core/text_codec.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/layout.h"

namespace pelnor {
namespace {

std::string Name(Control control) {
    return std::string(NameOf(control));
}

std::string Number(std::int32_t value) {
    return std::to_string(value);
}

}  // namespace

HeadlessWindow::HeadlessWindow(bool recording) : recording_(recording) {
    for (const Control control : AllControls) {
        const layout::ControlSpec& spec = layout::SpecOf(control);
        switch (spec.kind) {
            case layout::Kind::EditBox:
            case layout::Kind::Label:
                texts_[IndexOf(control)] = Utf8ToText(layout::InChosen(spec.text));
                break;
            case layout::Kind::CheckBox:
                checked_ = layout::Has(spec, layout::Checked);
                break;
            default:
                break;
        }
    }
}

bool HeadlessWindow::IsAddressBox(Control control) {
    return layout::SpecOf(control).kind == layout::Kind::AddressBox;
}

Text HeadlessWindow::ReadText(Control control) {
    Text text = IsAddressBox(control) ? AddressFieldsToText(addresses_[IndexOf(control)])
                                      : texts_[IndexOf(control)];
    if (recording_) {
        Note("ReadText " + Name(control) + " = " + TextToUtf8(text));
    }
    return text;
}

void HeadlessWindow::WriteText(Control control, const Text& text) {
    if (recording_) {
        Note("WriteText " + Name(control) + " " + TextToUtf8(text));
    }
    if (IsAddressBox(control)) {
        addresses_[IndexOf(control)] = AddressFieldsFromText(text);
    } else {
        texts_[IndexOf(control)] = text;
    }
}

void HeadlessWindow::SetDisabled(Control control, std::int32_t disabled) {
    if (recording_) {
        Note("SetDisabled " + Name(control) + " " + Number(disabled));
    }
    disabled_[IndexOf(control)] = disabled != 0;
}

std::int32_t HeadlessWindow::IsChecked(Control control) {
    const std::int32_t checked = control == Control::显示在线主机 && checked_ ? 1 : 0;
    if (recording_) {
        Note("IsChecked " + Name(control) + " = " + Number(checked));
    }
    return checked;
}

void HeadlessWindow::ClearHostList() {
    if (recording_) {
        Note("ClearHostList");
    }
    rows_.clear();
}

std::int32_t HeadlessWindow::AppendHostRow(const Text& title, std::int32_t icon) {
    const auto row = static_cast<std::int32_t>(rows_.size());
    if (recording_) {
        Note("AppendHostRow " + TextToUtf8(title) + " " + Number(icon) + " = " + Number(row));
    }
    rows_.push_back(HostRow{icon < -1 ? -1 : icon, {title, Text{}}});
    return row;
}

std::int32_t HeadlessWindow::HostRowCount() {
    const auto count = static_cast<std::int32_t>(rows_.size());
    if (recording_) {
        Note("HostRowCount = " + Number(count));
    }
    return count;
}

void HeadlessWindow::SetHostCell(std::int32_t row, std::int32_t column, const Text& text) {
    if (recording_) {
        Note("SetHostCell " + Number(row) + " " + Number(column) + " " + TextToUtf8(text));
    }
    if (row < 0 || row >= static_cast<std::int32_t>(rows_.size()) || column < 0 ||
        column >= static_cast<std::int32_t>(HostRow{}.cells.size())) {
        return;
    }
    rows_[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(column)] = text;
}

std::int32_t HeadlessWindow::ReadProgressPosition() {
    const std::int32_t position = progress_.ReadPosition();
    if (recording_) {
        Note("ReadProgressPosition = " + Number(position));
    }
    return position;
}

void HeadlessWindow::WriteProgressPosition(std::int32_t position) {
    if (recording_) {
        Note("WriteProgressPosition " + Number(position));
    }
    progress_.WritePosition(position);
}

void HeadlessWindow::WriteProgressMaximum(std::int32_t maximum) {
    if (recording_) {
        Note("WriteProgressMaximum " + Number(maximum));
    }
    progress_.WriteMaximum(maximum);
}

void HeadlessWindow::TypeText(Control control, const Text& text) {
    texts_[IndexOf(control)] = text;
}

void HeadlessWindow::TypeAddress(Control control, const AddressFields& fields) {
    addresses_[IndexOf(control)] = fields;
}

void HeadlessWindow::SetChecked(bool checked) {
    checked_ = checked;
}

const Text& HeadlessWindow::TextOf(Control control) const {
    return texts_[IndexOf(control)];
}

const AddressFields& HeadlessWindow::AddressOf(Control control) const {
    return addresses_[IndexOf(control)];
}

bool HeadlessWindow::IsDisabled(Control control) const {
    return disabled_[IndexOf(control)];
}

void HeadlessWindow::Note(std::string line) {
    if (recording_) {
        log_.push_back(std::move(line));
    }
}

}  // namespace pelnor
