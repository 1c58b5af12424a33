#include "ui/win32/win32_event_port.h"

#include "core/event_pump.h"

namespace pelnor::win32 {
namespace {

class Win32Events final : public EventPort {
  public:
    void ProcessPendingEvents() override { pelnor::ProcessPendingEvents(); }
    bool QuitRequested() override { return pelnor::QuitRequested(); }
};

}  // namespace

EventPort& Win32EventPort() {
    static Win32Events port;
    return port;
}

}  // namespace pelnor::win32
