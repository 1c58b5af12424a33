// The program's main window on Win32: the controls of the layout, the clicks
// routed to the scan logic, WindowControls on its controls.
#pragma once

#include <windows.h>

#include "probe/name_lookup_runner.h"
#include "probe/wake_on_lan.h"
#include "scan/scan_ports.h"
#include "ui/details/host_details.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// Creates the window hidden, runs InitMainWindow, then shows it. The ports
// stay in use until the window is destroyed; nameLookup: LookUpName unless a
// test gives another, wake: the system's sender unless a test gives another.
HWND OpenMainWindow(EchoPort& echo, AddressPort& addresses, EventPort& events,
                    details::NeighbourPort& neighbours = details::SystemNeighbourPort(),
                    NameLookupRunner::Lookup nameLookup = {},
                    wake::WakePort& wake = wake::SystemWakePort());

// WindowControls on the open main window.
WindowControls& MainWindowControls();
// A sweep or a ping series of the open main window runs, or a sweep's last
// read of the neighbour table has not come yet.
bool MainWindowBusy();

// From now on the main window's destruction, the end of the program's last
// window, posts the quit request.
void MarkMainLoopStarted();

}  // namespace pelnor::win32
