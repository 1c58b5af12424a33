// Who is at each address, in the Win32 window: the host list's details
// columns and info tips, the names looked up on request, and the status
// line's note on hosts that answered ARP but not ping. The main window owns
// it; the sweep sees only the echo port that it wraps.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <array>
#include <cstddef>
#include <cstdint>

#include "probe/name_lookup_runner.h"
#include "scan/scan_ports.h"
#include "ui/details/host_details.h"
#include "ui/details/name_lookups.h"
#include "ui/win32/status_note.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// Posted to the main window when names have come.
inline constexpr UINT NamesCameMessage = WM_APP + 1;

class HostDetailsView {
  public:
    // The window's controls exist; echo and neighbours outlive it.
    HostDetailsView(const BuiltWindow& window, EchoPort& echo, details::NeighbourPort& neighbours,
                    NameLookupRunner::Lookup lookup);

    // The echo port for the scan logic: each probe, then its neighbour entry.
    EchoPort& Echo() { return echo_; }
    const details::SweepDetails& Details() const { return details_; }

    // Around the Search button's sweep; a new sweep cancels a name lookup.
    void BeginSweep();
    void EndSweep();

    // The sweep appended this row.
    void RowAppended(std::int32_t row);
    // The status line's caption changed: a note on the old one goes.
    void StatusChanged();
    // A caption of the status line outside a sweep or a ping series (the
    // lookup's, a save's), which accessibility tools are told of.
    void WriteStatus(const std::wstring& caption);

    bool ColumnsShown() const;
    void ToggleColumns();

    bool LookingUp() const { return names_.Running(); }
    // For every listed row, in the background.
    void LookUpNames();
    // On NamesCameMessage.
    void NamesCame();
    // Before the window goes: no lookup starts after it.
    void Cancel();

    // LVN_GETINFOTIPW from the list.
    void AnswerInfoTip(NMLVGETINFOTIPW& tip) const;

  private:
    HWND List() const;
    void ShowCells(std::int32_t row);
    void ShowAllCells();
    void FitColumn(int column);

    const BuiltWindow& window_;
    details::SweepDetails details_;
    details::DetailedEchoPort echo_;
    details::NameLookups names_;
    StatusNote note_;
    std::size_t namesFound_ = 0;
    // The widest text so far in the MAC and maker columns, which are sized
    // to their content; the names' column keeps its width, the tip shows
    // a long name whole.
    std::array<int, 2> widest_{};
};

}  // namespace pelnor::win32
