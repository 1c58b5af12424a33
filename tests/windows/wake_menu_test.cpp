// The wake item of the host list's menu on the real Win32 main window, in this
// process, with the probe, the event loop and the sender replaced: its
// submenu's entries, when it is off, and a choice by the keyboard that sends
// three packets by the window's timer while its messages flow. Run on a
// display.
#include <windows.h>

#include "ui/win32/main_window.h"
// After windows.h, which they need.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/scan.h"
#include "testbed/fake_neighbours.h"
#include "testbed/fake_ports.h"
#include "testbed/win32/described_controls.h"
#include "tests/windows/list_menu_visit.h"
#include "ui/layout/layout.h"
#include "ui/win32/start_program.h"
#include "ui/win32/wide_text.h"

namespace pelnor::win32 {
namespace {

const MacAddress Cisco = {0x00, 0x00, 0x0c, 0x12, 0x34, 0x56};
// The wake item's place in the menu, after the separator before it.
constexpr int WakePlace = 8;

class CountedWake final : public wake::WakePort {
  public:
    wake::SendOutcome Send(std::uint32_t host, const MacAddress& mac) override {
        hosts.push_back(host);
        macs.push_back(mac);
        return {true, 0xFFFFFFFFu, {}};
    }
    std::vector<std::uint32_t> hosts;
    std::vector<MacAddress> macs;
};

// The submenu of the wake item as the open menu shows it.
struct SeenWake {
    bool enabled = false;
    bool isSubmenu = false;
    std::vector<std::wstring> entries;
};

class WakeMenu : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterControlClasses();
        CreateScanGlobals();
        neighbours_.Set(testing::AddressOf("192.0.2.3"),
                        {NeighbourState::Reachable, true, Cisco, 1000});
        window_ = OpenMainWindow(echo_, addresses_, events_, neighbours_, {}, wake_);
        ASSERT_NE(window_, nullptr);
        list_ = Of("列表");
    }
    void TearDown() override {
        DestroyWindow(window_);
        ReleaseScanGlobals();
    }
    HWND Of(std::string_view name) const {
        return DescribedControl(window_, layout::MainWindow, name);
    }
    void Sweep() {
        echo_.Answer("192.0.2.1", {0});
        MainWindowControls().WriteText(Control::起始地址, "192.0.2.1");
        MainWindowControls().WriteText(Control::终止地址, "192.0.2.4");
        SendMessageW(Of("显示在线主机"), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(Of("搜索"), BM_CLICK, 0, 0);
        EXPECT_TRUE(AwaitSweepEnd());
    }
    void Select(int row) {
        LVITEMW item{};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageW(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(&item));
    }
    // Opens the menu by a right click and reads the wake item; with choose,
    // opens its submenu by its access key and takes the first entry.
    SeenWake Open(bool choose = false) {
        SeenWake seen;
        MenuVisit how;
        how.whileOpen = [&] {
            const HWND popup = FindWindowW(MAKEINTATOM(32768), nullptr);
            const auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
            seen.enabled = (GetMenuState(menu, WakePlace, MF_BYPOSITION) & MF_GRAYED) == 0;
            if (const HMENU submenu = GetSubMenu(menu, WakePlace)) {
                seen.isSubmenu = true;
                for (int i = 0; i < GetMenuItemCount(submenu); ++i) {
                    wchar_t text[64] = {};
                    GetMenuStringW(submenu, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
                    seen.entries.push_back(text);
                }
            }
            if (choose) {
                // Once the access key has opened the submenu with its first
                // entry current, Enter takes it.
                SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR timer, DWORD) {
                    KillTimer(nullptr, timer);
                    PostMessageW(FindWindowW(MAKEINTATOM(32768), nullptr), WM_CHAR, L'\r', 0);
                });
            }
        };
        how.accessKey = choose ? L'w' : 0;
        POINT at{5, 30};
        ClientToScreen(list_, &at);
        EXPECT_TRUE(WithMenu(how, [&] {
            SendMessageW(list_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list_),
                         MAKELPARAM(at.x, at.y));
        }));
        return seen;
    }
    // The window's messages, its timers' among them, until sends packets
    // went or the deadline passed.
    void PumpUntil(std::size_t sends, ULONGLONG forMs) {
        const ULONGLONG deadline = GetTickCount64() + forMs;
        MSG message;
        while (wake_.hosts.size() < sends && GetTickCount64() < deadline) {
            if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
                DispatchMessageW(&message);
            } else {
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
            }
        }
    }

    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::ScriptedEvents events_;
    testing::FakeNeighbours neighbours_;
    CountedWake wake_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
};

TEST_F(WakeMenu, TheItemOpensASubmenuOfTheSelectedRowWithAKnownMac) {
    const SeenWake empty = Open();
    EXPECT_TRUE(empty.isSubmenu);
    EXPECT_FALSE(empty.enabled);
    Sweep();
    // A row without a MAC.
    Select(1);
    EXPECT_FALSE(Open().enabled);
    Select(2);
    const SeenWake seen = Open();
    EXPECT_TRUE(seen.enabled);
    EXPECT_EQ(seen.entries, std::vector<std::wstring>{L"192.0.2.3 (00:00:0C:12:34:56)"});
    EXPECT_TRUE(wake_.hosts.empty());
}

TEST_F(WakeMenu, TheItemIsOffWhileASweepRuns) {
    Sweep();
    Select(2);
    bool during = true;
    // The next sweep's second probe: its first row listed, and selected.
    echo_.During(6, [&] {
        Select(0);
        during = Open().enabled;
    });
    neighbours_.Set(testing::AddressOf("192.0.2.1"),
                    {NeighbourState::Reachable, true, Cisco, 1000});
    Sweep();
    EXPECT_FALSE(during);
    Select(0);
    EXPECT_TRUE(Open().enabled);
}

TEST_F(WakeMenu, ChosenByTheKeyboardItSendsThreePacketsByTheTimer) {
    Sweep();
    Select(2);
    Open(true);
    ASSERT_EQ(wake_.hosts.size(), 1U);
    EXPECT_EQ(WindowText(Of("在线主机数")), L"已向 00:00:0C:12:34:56 发送唤醒包。");
    PumpUntil(3, 5000);
    ASSERT_EQ(wake_.hosts.size(), 3U);
    for (std::size_t i = 0; i < wake_.hosts.size(); ++i) {
        EXPECT_EQ(wake_.hosts[i], testing::AddressOf("192.0.2.3"));
        EXPECT_EQ(wake_.macs[i], Cisco);
    }
    // No fourth: the timer ends with the last.
    PumpUntil(4, 400);
    EXPECT_EQ(wake_.hosts.size(), 3U);
}

}  // namespace
}  // namespace pelnor::win32
