// ProcessPendingEvents on the Win32 queue, with a hidden message-only window.
#include "ui/win32/message_queue.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "core/event_pump.h"

namespace pelnor {
namespace {

constexpr UINT Ping = WM_APP + 1;   // handler posts another while wParam > 0
constexpr UINT Taken = WM_APP + 2;  // taken by the preprocessing

std::vector<UINT> seen;

LRESULT CALLBACK Handler(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == Ping || message == Taken || message == WM_KEYDOWN || message == WM_CHAR) {
        seen.push_back(message == WM_CHAR ? static_cast<UINT>(wParam) : message);
        if (message == Ping && wParam > 0) {
            PostMessageW(window, Ping, wParam - 1, 0);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

bool TakeTaken(MSG& message) {
    return message.message == Taken;
}

class core_pump_windows : public testing::Test {
  protected:
    void SetUp() override {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = Handler;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"PelnorPumpTest";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, L"PelnorPumpTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  windowClass.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        // Whatever creating the window queued.
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        }
        seen.clear();
    }
    void TearDown() override {
        SetMessagePreprocessing(nullptr);
        DestroyWindow(window_);
        for (MSG message; PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        }
    }

    static bool QueueEmpty() {
        MSG message;
        return !PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }

    HWND window_ = nullptr;
};

TEST_F(core_pump_windows, EmptyQueueReturnsAtOnce) {
    ProcessPendingEvents();
    EXPECT_TRUE(seen.empty());
    EXPECT_FALSE(QuitRequested());
}

TEST_F(core_pump_windows, MessagesPostedByHandlersAreHandledInTheSameCall) {
    PostMessageW(window_, Ping, 3, 0);
    ProcessPendingEvents();
    EXPECT_EQ(seen, (std::vector<UINT>{Ping, Ping, Ping, Ping}));
    EXPECT_TRUE(QueueEmpty());
}

TEST_F(core_pump_windows, QuitStaysQueued) {
    PostMessageW(window_, Ping, 0, 0);
    PostQuitMessage(7);
    ProcessPendingEvents();
    EXPECT_EQ(seen, std::vector<UINT>{Ping});
    EXPECT_TRUE(QuitRequested());
    ProcessPendingEvents();
    EXPECT_EQ(seen, std::vector<UINT>{Ping});

    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(core_pump_windows, PreprocessingTakesMessagesBeforeDispatch) {
    SetMessagePreprocessing(TakeTaken);
    PostMessageW(window_, Taken, 0, 0);
    PostMessageW(window_, Ping, 0, 0);
    ProcessPendingEvents();
    EXPECT_EQ(seen, std::vector<UINT>{Ping});
    EXPECT_TRUE(QueueEmpty());
}

// A key message is translated before dispatch: its character message comes
// in the same call.
TEST_F(core_pump_windows, KeyMessagesAreTranslated) {
    PostMessageW(window_, WM_KEYDOWN, 'A', MAKELPARAM(1, MapVirtualKeyW('A', MAPVK_VK_TO_VSC)));
    ProcessPendingEvents();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, L'a'}));
}

}  // namespace
}  // namespace pelnor
