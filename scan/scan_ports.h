// Everything outside the scan logic that it reaches: the window, the probe,
// the local addresses and the event loop. Tests replace each of them.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "scan/window_controls.h"

namespace pelnor {

class EchoPort {
  public:
    virtual ~EchoPort() = default;
    virtual std::int32_t EchoProbe(const Text& hostText, std::int32_t timeoutMs) = 0;
    // True when the last probe failed because the system allows this program
    // no ICMP socket at all.
    virtual bool LastProbeLackedPermission() = 0;
};

class AddressPort {
  public:
    virtual ~AddressPort() = default;
    virtual TextArray LocalAddressList() = 0;
};

class EventPort {
  public:
    virtual ~EventPort() = default;
    virtual void ProcessPendingEvents() = 0;
    // True once the program is quitting (the main window has gone).
    virtual bool QuitRequested() = 0;
};

struct ScanPorts {
    WindowControls& window;
    EchoPort& echo;
    AddressPort& addresses;
    EventPort& events;
};

// The ports on the real probe and resolver; each frontend brings the event
// port of its own event loop.
EchoPort& SystemEchoPort();
AddressPort& SystemAddressPort();

}  // namespace pelnor
