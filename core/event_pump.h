// The event pump that the long loops call before every probe. Each frontend
// binds it to its own event loop, beside its event port: the Qt event loop
// (ui/qt/qt_event_loop.cpp), the thread's Win32 message queue
// (ui/win32/message_queue.cpp).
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
