// The host list's context menu and Ctrl+C on Win32, with the items as the
// session enables and runs them. The menu runs its own loop (TrackPopupMenu), which holds
// a running sweep until it closes, as the About window does.
#pragma once

#include <windows.h>

#include "ui/app/session.h"
#include "ui/layout/host_list_menu.h"
#include "ui/win32/host_details_view.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// Menu item ids start here, above the controls' ids.
inline constexpr UINT FirstMenuItemId = 1000;
// The wake submenu's entries, in the order of Session::WakeTargets.
inline constexpr UINT FirstWakeTargetId = 1100;

// Gives the built main window's list its menu and keys, whose items the
// session enables and runs; the window, the session and the view outlive
// the list.
void AttachHostListMenu(const BuiltWindow& window, app::Session& session,
                        const HostDetailsView& view);

// On the rows listed at this moment.
void RunListCommand(layout::ListCommand command);

}  // namespace pelnor::win32
