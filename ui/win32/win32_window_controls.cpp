#include "ui/win32/win32_window_controls.h"

#include <commctrl.h>

#include <chrono>
#include <string>
#include <utility>

#include "core/text_codec_windows.h"
#include "ui/win32/host_list.h"
#include "ui/win32/wide_text.h"

namespace pelnor::win32 {
namespace {

// How often rows below the list's page are taken while steps are slow.
constexpr auto GrowthFrame = std::chrono::seconds(1);

bool IsAddressBox(Control control) {
    return layout::SpecOf(control).kind == layout::Kind::AddressBox;
}

}  // namespace

Win32WindowControls::Win32WindowControls(const BuiltWindow& window, HostDetailsView& details)
    : window_(window), details_(details), frames_(window.window) {
    ShowProgress();
    // The list grows by the rows appended meanwhile once a frame, never per
    // row: each growth repaints its scroll bar. What waited comes then too.
    frames_.BeforePaint([this] { ShowWaiting(); });
}

HWND Win32WindowControls::Of(Control control) const {
    return window_.Control(NameOf(control));
}

Text Win32WindowControls::ReadText(Control control) {
    if (IsAddressBox(control)) {
        DWORD address = 0;
        const auto filled =
            SendMessageW(Of(control), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        AddressFields fields{};
        if (filled > 0) {
            fields = {FIRST_IPADDRESS(address), SECOND_IPADDRESS(address), THIRD_IPADDRESS(address),
                      FOURTH_IPADDRESS(address)};
        }
        return AddressFieldsToText(fields);
    }
    if (waitingText_ && waitingText_->first == control) {
        return WideToText(waitingText_->second);
    }
    return WideToText(WindowText(Of(control)));
}

void Win32WindowControls::WriteText(Control control, const Text& text) {
    const HWND box = Of(control);
    if (IsAddressBox(control)) {
        WriteAddress(box, AddressFieldsFromText(text));
        return;
    }
    if (layout::SpecOf(control).kind != layout::Kind::Label) {
        SetWindowTextW(box, TextToWide(text).c_str());
        return;
    }
    frames_.Changing(box);
    if (waitingText_ && waitingText_->first != control) {
        ShowLabel(waitingText_->first, waitingText_->second);
    }
    waitingText_.reset();
    if (frames_.Waits()) {
        waitingText_.emplace(control, TextToWide(text));
    } else {
        ShowLabel(control, TextToWide(text));
    }
    // The long loops block right after writing the status: show it now, or
    // with the next frame while they run.
    frames_.PaintIfDue();
}

void Win32WindowControls::ShowLabel(Control control, const std::wstring& text) {
    SetWindowTextW(Of(control), text.c_str());
    if (control == Control::在线主机数) {
        details_.StatusChanged();
    }
}

void Win32WindowControls::ShowWaiting() {
    if (waitingText_) {
        ShowLabel(waitingText_->first, waitingText_->second);
        waitingText_.reset();
    }
    if (progressWaits_) {
        SendProgress();
    }
    // Rows below the page only move the scroll bar, which wine draws again
    // for every growth: they come less often.
    const HWND list = Of(Control::列表);
    const auto now = std::chrono::steady_clock::now();
    if (!frames_.Waits() || NextRowInSight(list) || now - lastGrowth_ >= GrowthFrame) {
        ShowHostRowCount(list, details_.RowCount());
        lastGrowth_ = now;
    }
}

void Win32WindowControls::SetDisabled(Control control, std::int32_t disabled) {
    const HWND target = Of(control);
    if (disabled != 0) {
        // Left alone, the system would leave no window with the focus.
        if (GetFocus() == target) {
            disabledFocus_ = target;
            SetFocus(window_.window);
        }
        EnableWindow(target, FALSE);
        return;
    }
    EnableWindow(target, TRUE);
    if (target == disabledFocus_) {
        disabledFocus_ = nullptr;
        if (GetFocus() == window_.window) {
            SetFocus(target);
        }
    }
}

std::int32_t Win32WindowControls::IsChecked(Control control) {
    return SendMessageW(Of(control), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void Win32WindowControls::ClearHostList() {
    frames_.Changing(Of(Control::列表));
    win32::ClearHostList(Of(Control::列表));
}

// The model has the row already; the list shows it with the next frame.
std::int32_t Win32WindowControls::AppendHostRow(const Text&, std::int32_t) {
    const HWND list = Of(Control::列表);
    frames_.Changing(list);
    const std::size_t rows = details_.RowCount();
    if (!frames_.Holds(list) && !frames_.Waits()) {
        ShowHostRowCount(list, rows);
    }
    return static_cast<std::int32_t>(rows) - 1;
}

// From the model, which the scan addresses its cells by: the list lags it.
std::int32_t Win32WindowControls::HostRowCount() {
    return static_cast<std::int32_t>(details_.RowCount());
}

void Win32WindowControls::SetHostCell(std::int32_t row, std::int32_t, const Text&) {
    const HWND list = Of(Control::列表);
    frames_.Changing(list);
    if (!frames_.Holds(list)) {
        RedrawHostRow(list, row);
    }
}

std::int32_t Win32WindowControls::ReadProgressPosition() {
    return progress_.ReadPosition();
}

void Win32WindowControls::WriteProgressPosition(std::int32_t position) {
    progress_.WritePosition(position);
    ShowProgress();
}

void Win32WindowControls::WriteProgressMaximum(std::int32_t maximum) {
    progress_.WriteMaximum(maximum);
    ShowProgress();
}

void Win32WindowControls::ShowProgress() {
    const HWND bar = Of(Control::进度);
    frames_.Changing(bar);
    progressWaits_ = frames_.Waits();
    if (!progressWaits_) {
        SendProgress();
    }
}

void Win32WindowControls::SendProgress() {
    const HWND bar = Of(Control::进度);
    SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(progress_.RangeLow()),
                 progress_.RangeHigh());
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(progress_.ShownPosition()), 0);
    progressWaits_ = false;
}

}  // namespace pelnor::win32
