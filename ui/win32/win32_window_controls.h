// WindowControls on the main window's Win32 controls.
#pragma once

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "scan/window_controls.h"
#include "ui/layout/control_rules.h"
#include "ui/win32/frame_pacer.h"
#include "ui/win32/host_details_view.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

class Win32WindowControls final : public WindowControls {
  public:
    // The window's controls exist; the progress bar is set to its start.
    // details: drops the status line's note when its caption changes.
    Win32WindowControls(const BuiltWindow& window, HostDetailsView& details);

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

    // The control that lost the focus by being disabled, or null.
    HWND ParkedFocus() const { return disabledFocus_; }
    // Paces the painting of the list, the status line and the bar.
    FramePacer& Frames() { return frames_; }

  private:
    HWND Of(Control control) const;
    void ShowLabel(Control control, const std::wstring& text);
    void ShowProgress();
    void SendProgress();
    // What waits for the next paint while the pacer says so (Waits).
    void ShowWaiting();

    const BuiltWindow& window_;
    HostDetailsView& details_;
    ProgressRule progress_;
    FramePacer frames_;
    // A label's caption and the bar's position that wait for the next paint.
    std::optional<std::pair<Control, std::wstring>> waitingText_;
    bool progressWaits_ = false;
    std::chrono::steady_clock::time_point lastGrowth_{};
    // The control that lost the focus by being disabled: it gets it back
    // when it is enabled while the focus still waits on the window.
    HWND disabledFocus_ = nullptr;
};

}  // namespace pelnor::win32
