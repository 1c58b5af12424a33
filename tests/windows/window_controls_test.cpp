// WindowControls on the real Win32 main window, in this process, with the
// probe, the addresses and the event loop replaced: nothing is sent. Run on a
// display.
#include <windows.h>

#include "ui/win32/main_window.h"
#include "ui/win32/start_program.h"
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "core/text_codec.h"
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "testbed/win32/described_controls.h"
#include "ui/layout/layout.h"

namespace pelnor::win32 {
namespace {

class MainWindowControls : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterControlClasses();
        CreateScanGlobals();
        window_ = OpenMainWindow(echo_, addresses_, events_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override {
        DestroyWindow(window_);
        ReleaseScanGlobals();
    }
    WindowControls& W() { return win32::MainWindowControls(); }
    HWND Of(Control control) const {
        return DescribedControl(window_, layout::MainWindow, NameOf(control));
    }

    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::ScriptedEvents events_;
    HWND window_ = nullptr;
};

TEST_F(MainWindowControls, DefaultRangeFromTheFirstLocalAddress) {
    EXPECT_EQ(W().ReadText(Control::在线主机数), Cp936<texts::LocalAddress>() + "192.0.2.23");
    EXPECT_EQ(W().ReadText(Control::起始地址), "192.0.2.1");
    EXPECT_EQ(W().ReadText(Control::终止地址), "192.0.2.255");
}

TEST_F(MainWindowControls, AddressBoxesWriteAndReadByTheSharedRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"10.0.0.1", "10.0.0.1"}, {" 10 . 0 .0 . 1 ", "10.0.0.1"},
        {"10.0.0.300", ""},       {"1.2.3.4.5", "1.2.3.4"},
        {"10.0.0", ""},           {"", ""},
    };
    for (const auto& [text, read] : cases) {
        W().WriteText(Control::起始地址, "9.9.9.9");
        W().WriteText(Control::起始地址, text);
        EXPECT_EQ(W().ReadText(Control::起始地址), read) << text;
    }
    // A partly filled box reads its blank fields as 0.
    W().WriteText(Control::终止地址, "");
    // The first field is the leftmost of the box's four edit boxes.
    HWND first = nullptr;
    LONG left = LONG_MAX;
    for (HWND field = GetWindow(Of(Control::终止地址), GW_CHILD); field != nullptr;
         field = GetWindow(field, GW_HWNDNEXT)) {
        RECT place;
        GetWindowRect(field, &place);
        if (place.left < left) {
            left = place.left;
            first = field;
        }
    }
    SetWindowTextW(first, L"192");
    EXPECT_EQ(W().ReadText(Control::终止地址), "192.0.0.0");
}

TEST_F(MainWindowControls, ProgressStoresItsValueAndShowsItInRange) {
    const HWND bar = Of(Control::进度);
    struct Case {
        int maximum, position, read, low, high, shown;
    };
    const Case cases[] = {
        {0, 1, 1, 0, 1, 0},           {100, 0, 0, 1, 100, 1},
        {254, 300, 300, 1, 254, 254}, {254, 40000, 32767, 1, 254, 254},
        {254, -5, 0, 1, 254, 1},
    };
    for (const Case& c : cases) {
        W().WriteProgressMaximum(c.maximum);
        W().WriteProgressPosition(c.position);
        EXPECT_EQ(W().ReadProgressPosition(), c.read) << c.position;
        EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), c.low) << c.maximum;
        EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), c.high) << c.maximum;
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), c.shown) << c.position;
    }
}

TEST_F(MainWindowControls, TextsAreKeptByteForByteAndNotCutByTheTypingLimit) {
    const Text host = Utf8ToText("主机·例子.example");
    W().WriteText(Control::网络地址, host);
    EXPECT_EQ(W().ReadText(Control::网络地址), host);
    W().WriteText(Control::延迟, "12345678");
    EXPECT_EQ(W().ReadText(Control::延迟), "12345678");
    W().WriteText(Control::在线主机数, Cp936<texts::Starting>());
    EXPECT_EQ(W().ReadText(Control::在线主机数), Cp936<texts::Starting>());
}

TEST_F(MainWindowControls, CheckBoxAndDisabledButtons) {
    EXPECT_EQ(W().IsChecked(Control::显示在线主机), 1);
    SendMessageW(Of(Control::显示在线主机), BM_CLICK, 0, 0);
    EXPECT_EQ(W().IsChecked(Control::显示在线主机), 0);
    EXPECT_FALSE(IsWindowEnabled(Of(Control::停止搜索)));
    // A button disabled while it has the focus leaves it on the window and
    // gets it back when enabled.
    const HWND search = Of(Control::搜索);
    SetFocus(search);
    ASSERT_EQ(GetFocus(), search);
    W().SetDisabled(Control::搜索, 1);
    EXPECT_FALSE(IsWindowEnabled(search));
    EXPECT_EQ(GetFocus(), window_);
    W().SetDisabled(Control::搜索, 0);
    EXPECT_TRUE(IsWindowEnabled(search));
    EXPECT_EQ(GetFocus(), search);
}

}  // namespace
}  // namespace pelnor::win32
