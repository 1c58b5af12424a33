// The About window: modal over the main window, as described, closed by Esc
// and by Alt+F4.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <string>

#include "testbed/win32/driven_program.h"
#include "tests/windows/driven_checks.h"

namespace pelnor {
namespace {

TEST_F(Window, AboutWindowIsModalAndClosesWithEsc) {
    Foreground();
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::终止地址)));
    const std::string focus = P().Focus();
    HWND about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(U(TextOf(about)), std::string(layout::AboutWindow.title));
    EXPECT_TRUE(GetWindowLongW(about, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(GetWindowLongW(about, GWL_STYLE) &
                 (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));
    EXPECT_EQ(GetWindow(about, GW_OWNER), nullptr);
    RECT client;
    GetClientRect(about, &client);
    EXPECT_EQ(client.right, layout::AboutWindow.clientWidth);
    EXPECT_EQ(client.bottom, layout::AboutWindow.clientHeight);
    std::vector<HWND> children;
    EnumChildWindows(
        about,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    ExpectAsDescribed(P(), about, layout::AboutWindow, [&](std::string_view name) {
        return win32::DescribedControl(about, layout::AboutWindow, name);
    });
    EXPECT_FALSE(IsWindowEnabled(P().Main()));
    // The skin draws the read-only box too: its inner frame is the button face.
    const HWND text = children.back();
    ASSERT_EQ(NameOf(text), "编辑框1");
    const layout::Colour frame = layout::SkinFrameColours[layout::MainWindowSkinScheme - 1];
    RECT box;
    GetWindowRect(text, &box);
    // Painted on the program's own time: both pixels of one reading.
    COLORREF outer = 0;
    COLORREF inner = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            outer = ScreenPixel(box.left, box.top + 20);
            inner = ScreenPixel(box.left + 1, box.top + 20);
            return outer == RGB(frame.red, frame.green, frame.blue) &&
                   inner == GetSysColor(COLOR_BTNFACE);
        },
        5000))
        << std::hex << outer << " " << inner;
    // Opened with the text at its top and nothing selected.
    EXPECT_EQ(Send(text, EM_GETFIRSTVISIBLELINE), 0);
    DWORD start = 1, end = 1;
    Remote selection(P().Process(), 2 * sizeof(DWORD));
    Send(text, EM_GETSEL, reinterpret_cast<WPARAM>(selection.At()),
         reinterpret_cast<LPARAM>(selection.At(sizeof(DWORD))));
    selection.Read(&start, sizeof start);
    selection.Read(&end, sizeof end, sizeof(DWORD));
    EXPECT_EQ(start, end);

    // A press on the disabled main window brings About to the front.
    SetForegroundWindow(P().Main());
    RECT main;
    GetWindowRect(P().Main(), &main);
    SetCursorPos(main.left + 40, main.bottom - 40);
    INPUT press[2] = {};
    press[0].type = press[1].type = INPUT_MOUSE;
    press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, press, sizeof(INPUT));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == about; }, 3000));

    Keys({}, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }, 3000));
    EXPECT_TRUE(IsWindowEnabled(P().Main()));
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
    EXPECT_TRUE(WaitFor([&] { return P().Focus() == focus; }, 3000)) << P().Focus();

    // Opened again, it is new, and Alt+F4 closes it.
    about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
    WaitFor([&] { return GetForegroundWindow() == about; }, 3000);
    Keys({VK_MENU}, VK_F4);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(about); }, 3000));
    EXPECT_TRUE(IsWindowEnabled(P().Main()));
}

}  // namespace
}  // namespace pelnor
