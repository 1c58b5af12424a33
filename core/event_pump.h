// The event pump that the long loops call before every probe: the Qt event
// loop on Linux (event_pump_qt.cpp), the thread's message queue on Windows
// (event_pump_windows.cpp).
//
// Quitting on Qt: the main window requests the end of the program the way Qt
// does it anyway, by closing its last window or by calling
// QCoreApplication::quit(); both deliver QEvent::Quit, which the pump watches.
// Do not call QCoreApplication::exit() directly: it bypasses that event, so
// QuitRequested() would stay false. On Windows the quit request is WM_QUIT,
// which the pump leaves queued for the main loop.
#pragma once

namespace pelnor {

// Handles every event already waiting for this thread, and those that its
// handlers post meanwhile; never waits and does no idle work. Once the program
// is quitting it returns at once.
void ProcessPendingEvents();

// True once the quit request has been made.
bool QuitRequested();

}  // namespace pelnor
