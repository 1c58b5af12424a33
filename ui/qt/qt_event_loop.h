// The event pump and the scan logic's event port on the Qt event loop of this
// thread.
#pragma once

#include "scan/scan_ports.h"

namespace pelnor {

EventPort& QtEventPort();

}  // namespace pelnor
