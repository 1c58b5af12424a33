// The host list's context menu and Ctrl+C on Win32: the rows to the clipboard
// or to a CSV file. The menu runs its own loop (TrackPopupMenu), which holds
// a running sweep until it closes, as the About window does.
#pragma once

#include <windows.h>

#include "scan/window_controls.h"
#include "ui/export/host_table.h"
#include "ui/layout/host_list_menu.h"
#include "ui/win32/host_details_view.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// Menu item ids start here, above the controls' ids.
inline constexpr UINT FirstMenuItemId = 1000;

// Gives the built main window's list its menu and keys; the window, its
// controls and its details outlive the list.
void AttachHostListMenu(const BuiltWindow& window, WindowControls& controls,
                        HostDetailsView& details);

// The list's two columns as they stand, in their order of creation, then the
// details columns, shown or not.
table::HostTable ReadHostTable(HWND list, const details::SweepDetails& details);

// On the rows listed at this moment.
void RunListCommand(layout::ListCommand command);

}  // namespace pelnor::win32
