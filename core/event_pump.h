// The event pump that the long loops call before every probe. Each frontend
// binds it to its own event loop, beside its event port, and says there how
// the quit request is made (ui/qt/qt_event_loop.cpp, ui/win32/message_queue.h).
#pragma once

namespace pelnor {

// Handles every event already waiting for this thread, and those that its
// handlers post meanwhile; never waits and does no idle work. Once the program
// is quitting it returns at once.
void ProcessPendingEvents();

// True once the quit request has been made.
bool QuitRequested();

}  // namespace pelnor
