// The event pump on the thread's Win32 message queue. The wide forms of
// the calls: every text crosses the window's edge as UTF-16 (the program's
// own code page 936 converted explicitly), whatever the system's code page.
#include "ui/win32/message_queue.h"

#include "core/event_pump.h"

namespace pelnor {
namespace {

MessagePreprocessing installedPreprocessing = nullptr;

}  // namespace

void SetMessagePreprocessing(MessagePreprocessing preprocessing) {
    installedPreprocessing = preprocessing;
}

void HandleMessage(MSG& message) {
    if (installedPreprocessing != nullptr && installedPreprocessing(message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void ProcessPendingEvents() {
    MSG message;
    // The quit request stays queued for the main loop.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT) {
        GetMessageW(&message, nullptr, 0, 0);
        HandleMessage(message);
    }
}

bool QuitRequested() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

namespace {

class Win32Events final : public EventPort {
  public:
    void ProcessPendingEvents() override { pelnor::ProcessPendingEvents(); }
    bool QuitRequested() override { return pelnor::QuitRequested(); }
};

}  // namespace

EventPort& win32::Win32EventPort() {
    static Win32Events port;
    return port;
}

}  // namespace pelnor
