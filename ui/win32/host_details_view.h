// The session's view on the Win32 window: the host list's details columns
// and info tips, the save dialog, the clipboard, the status line and its
// note on hosts that answered ARP but not ping. The main window owns it.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/app/session.h"
#include "ui/win32/host_list.h"
#include "ui/win32/status_note.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// Posted to the main window when names have come.
inline constexpr UINT NamesCameMessage = WM_APP + 1;
// The session's tick (SetTimer on the main window), apart from the pacer's.
inline constexpr UINT_PTR SessionTimerId = 0x7047;

// Also the host list's source: its rows, cells and icons are the session's
// model, its details columns the rows' details.
class HostDetailsView final : public app::SessionView, public HostListSource {
  public:
    // The window's controls exist.
    explicit HostDetailsView(const BuiltWindow& window);
    ~HostDetailsView() override;
    HostDetailsView(const HostDetailsView&) = delete;
    HostDetailsView& operator=(const HostDetailsView&) = delete;

    // Before the first row; the session outlives the view's use.
    void ShowFrom(const app::Session& session) { session_ = &session; }

    // The status line's caption changed: a note on the old one goes.
    void StatusChanged();
    bool ColumnsShown() const;

    // LVN_GETINFOTIPW from the list.
    void AnswerInfoTip(NMLVGETINFOTIPW& tip) const;
    // NM_CUSTOMDRAW from the list: a host new since the last sweep of its
    // address is drawn in the list's font made bold.
    LRESULT AnswerCustomDraw(NMLVCUSTOMDRAW& draw);

    std::size_t RowCount() const override;
    std::wstring CellText(std::size_t row, int column) const override;
    std::int32_t Icon(std::size_t row) const override;

    void ShowRowDetails(const std::vector<std::size_t>& rows) override;
    void ShowAllRowDetails() override;
    void ShowDetailColumns(bool shown) override;
    std::optional<std::size_t> SelectedRow() const override;
    std::optional<app::FileChoice> AskForFile(const std::string& name) override;
    void PutOnClipboard(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    void ShowNote(const std::string& note) override;
    void WakeForNames() override;
    void LookupChanged() override {}
    void TickAfter(std::chrono::milliseconds delay) override;

  private:
    HWND List() const;
    void ShowCells(std::int32_t row);
    void FitColumn(int column);

    const BuiltWindow& window_;
    const app::Session* session_ = nullptr;
    StatusNote note_;
    // The widest text so far in the MAC and maker columns, which are sized
    // to their content; the names' column keeps its width, the tip shows
    // a long name whole.
    std::array<int, 2> widest_{};
    HFONT bold_ = nullptr;
};

}  // namespace pelnor::win32
