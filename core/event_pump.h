// The event pump that the long loops call before every probe.
#pragma once

namespace pelnor {

// Handles every event already waiting on the Qt event queue of this thread,
// and those that its handlers post meanwhile; never waits and does no idle
// work. Once the program is quitting it returns at once.
void ProcessPendingEvents();

// True once the quit request has been made.
bool QuitRequested();

}  // namespace pelnor
