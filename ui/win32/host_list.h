// The host list: an owner-data list view in report view with the layout's
// columns and the host icons. It keeps no texts: it asks for the cells, the
// icons and the finds of type-ahead, which the rows' model answers, and it
// shows as many rows as it is told. Rows and columns count from 0; columns
// by their order of creation, whatever order the user has dragged them into.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelnor::win32 {

// What the list shows, row by row.
class HostListSource {
  public:
    virtual ~HostListSource() = default;
    virtual std::size_t RowCount() const = 0;
    // The cell's text; empty for one that the row does not have.
    virtual std::wstring CellText(std::size_t row, int column) const = 0;
    // An index of the image list; below 0 for none.
    virtual std::int32_t Icon(std::size_t row) const = 0;
};

// Its settings, columns and image list, on the freshly created list view.
void SetUpHostList(HWND list);

void ClearHostList(HWND list);
// The list shows count rows, keeping its scroll position and selection.
void ShowHostRowCount(HWND list, std::size_t count);
// Whether a row appended now would be in sight without scrolling.
bool NextRowInSight(HWND list);
// The rows the list shows now; the model may have more.
std::int32_t HostRowCount(HWND list);
std::int32_t HostColumnCount(HWND list);
// Paints the row again with its model's cells, if the list shows it.
void RedrawHostRow(HWND list, std::int32_t row);
// A cell's text as the list gives it, at most 1023 characters; empty for one
// that does not exist.
std::wstring HostCellText(HWND list, std::int32_t row, std::int32_t column);

// LVN_GETDISPINFOW: the cell's text and the row's icon from the source.
void AnswerDisplayInfo(NMLVDISPINFOW& info, const HostListSource& source);
// LVN_ODFINDITEMW, as a list that holds its texts finds (type-ahead): the
// first row at or after the start whose title begins with (LVFI_PARTIAL) or
// is the text, case aside, wrapping to the top with LVFI_WRAP; -1 for none.
LRESULT FindHostRow(const NMLVFINDITEMW& find, const HostListSource& source);

}  // namespace pelnor::win32
