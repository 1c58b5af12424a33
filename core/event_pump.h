// The event pump that the long loops call before every probe.
//
// Quitting: the main window requests the end of the program the way Qt does
// it anyway, by closing its last window (QGuiApplication::quitOnLastWindowClosed,
// on by default) or by calling QCoreApplication::quit(); both deliver
// QEvent::Quit to the application, which the pump watches. Do not call
// QCoreApplication::exit() directly: it bypasses that event, so
// QuitRequested() would stay false. Once quitting, the pump leaves everything
// to the main loop, whose exec() then ends as soon as the running handler
// returns to it.
#pragma once

namespace pelnor {

// Handles every event already waiting on the Qt event queue of this thread,
// and those that its handlers post meanwhile; never waits and does no idle
// work. Once the program is quitting it returns at once.
void ProcessPendingEvents();

// True once the quit request has been made to the running application.
bool QuitRequested();

}  // namespace pelnor
