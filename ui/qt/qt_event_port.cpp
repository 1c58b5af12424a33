#include "ui/qt/qt_event_port.h"

#include "core/event_pump.h"

namespace pelnor {
namespace {

class QtEvents final : public EventPort {
  public:
    void ProcessPendingEvents() override { pelnor::ProcessPendingEvents(); }
    bool QuitRequested() override { return pelnor::QuitRequested(); }
};

}  // namespace

EventPort& QtEventPort() {
    static QtEvents port;
    return port;
}

}  // namespace pelnor
