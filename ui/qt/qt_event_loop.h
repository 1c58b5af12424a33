// The scan logic's event port on the Qt event loop of this thread, beside the
// event pump of core/event_pump.h.
#pragma once

#include "scan/scan_ports.h"

namespace pelnor {

EventPort& QtEventPort();

}  // namespace pelnor
