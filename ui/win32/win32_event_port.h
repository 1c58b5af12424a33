// The scan logic's event port on the Win32 message queue of this thread.
#pragma once

#include "scan/scan_ports.h"

namespace pelnor::win32 {

EventPort& Win32EventPort();

}  // namespace pelnor::win32
