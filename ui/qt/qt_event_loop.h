// The event pump (core/event_pump.h) and the scan logic's event port on the Qt
// event loop of this thread.
//
// Quitting: the main window requests the end of the program the way Qt does
// it anyway, by closing its last window or by calling
// QCoreApplication::quit(); both deliver QEvent::Quit, which the pump watches.
// Do not call QCoreApplication::exit() directly: it bypasses that event, so
// QuitRequested() would stay false.
#pragma once

#include "scan/scan_ports.h"

namespace pelnor {

EventPort& QtEventPort();

}  // namespace pelnor
