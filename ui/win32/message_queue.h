// The event pump (core/event_pump.h) on the thread's Win32 message queue: the
// handling that every message gets, in the pump and in the window's own
// message loops, and the scan logic's event port. The quit request is
// WM_QUIT, which the pump leaves queued for the main loop.
#pragma once

#include <windows.h>

#include "scan/scan_ports.h"

namespace pelnor {

// The windows' own look at a message before it is translated and dispatched
// (accelerators, dialog keys); true when it took the message. The Win32
// frontend installs it; without one every message is dispatched.
using MessagePreprocessing = bool (*)(MSG& message);
void SetMessagePreprocessing(MessagePreprocessing preprocessing);

// Offers the message to the preprocessing, else translates and dispatches it.
void HandleMessage(MSG& message);

namespace win32 {

EventPort& Win32EventPort();

}  // namespace win32

}  // namespace pelnor
