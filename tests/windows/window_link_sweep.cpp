// A sweep of a whole link of answering hosts, as on a LAN: every host that
// answers adds an entry to the neighbour table that the details read, and the
// owner-data list grows by the frame. Run by the driver inside the lab, whose
// test gives the link (PELNOR_LAB_LINK: its network, PELNOR_LAB_LINK_HOSTS
// answering hosts from .1 on, all with PELNOR_LAB_LINK_MAC).
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testbed/win32/driven_program.h"
#include "tests/windows/screen_look.h"

namespace pelnor {
namespace {

// The registered maker of the link hosts' MAC (00:00:0C).
constexpr const char* LinkMaker = "Cisco Systems, Inc";

class LinkSweep : public Lab {
  protected:
    void SetUp() override {
        Lab::SetUp();
        network_ = Env("PELNOR_LAB_LINK");
        hosts_ = std::atoi(Env("PELNOR_LAB_LINK_HOSTS").c_str());
        mac_ = Env("PELNOR_LAB_LINK_MAC");
        ASSERT_FALSE(network_.empty() || mac_.empty() || hosts_ <= 0) << "no link from the lab";
        P().SetText(Control::延迟, "1000");
        P().SetChecked(false);
        P().SetAddress(Control::起始地址, network_, 1);
        P().SetAddress(Control::终止地址, network_, hosts_);
    }
    std::string Host(int part) const { return network_ + "." + std::to_string(part); }
    LRESULT ToList(UINT message, WPARAM wParam = 0) const {
        return SendMessageW(P().Control(Control::列表), message, wParam, 0);
    }
    // Types the text into the program's focused window as key presses.
    static void Type(const std::string& text) {
        for (const char c : text) {
            Keys({}, c == '.' ? VK_OEM_PERIOD : static_cast<WORD>(c));
        }
    }

    std::string network_;
    int hosts_ = 0;
    std::string mac_;
};

TEST_F(LinkSweep, EveryHostWithItsDetailsKeysAnsweredAndTheListRightAtTheEnd) {
    const HWND list = P().Control(Control::列表);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(Done, 60000)) << P().Status();
    ASSERT_EQ(P().Rows(), hosts_);
    Foreground();
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    ChooseFromListMenu(P(), layout::ListCommand::ShowDetails);
    ASSERT_TRUE(WaitFor([&] { return P().Cell(0, 2) != ""; }, 5000)) << "no details columns";

    // Again with the details columns showing; the keys are answered while it
    // runs (Ping and Search are disabled: skipped).
    P().Click(Control::搜索);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(P().Control(Control::搜索)); }, 10000));
    P().GiveFocus(P().Control(Control::连通次数));
    Keys({}, VK_TAB);
    EXPECT_TRUE(FocusBecomes(NameOf(P().Control(Control::停止搜索)))) << P().Focus();
    ASSERT_TRUE(P().WaitForSummary(Done, 60000)) << P().Status();

    ASSERT_EQ(P().Rows(), hosts_);
    // The last rows' details come from the sweep's last read of the table,
    // which a table this large leaves to a worker after the summary.
    EXPECT_TRUE(WaitFor([&] { return P().Cell(hosts_ - 1, 2) == mac_; }, 5000));
    for (int row = 0; row < hosts_; ++row) {
        SCOPED_TRACE(Host(row + 1));
        ASSERT_EQ(P().Cell(row, 0), Host(row + 1));
        EXPECT_NE(P().Cell(row, 1), "-1");
        EXPECT_EQ(P().Icon(row), 0);
        EXPECT_EQ(P().Cell(row, 2), mac_);
        EXPECT_EQ(P().Cell(row, 3), LinkMaker);
    }
    // The sweep left the list at its top, as rows appended below do.
    EXPECT_EQ(ToList(LVM_GETTOPINDEX), 0);
    for (const Control control : {Control::列表, Control::在线主机数, Control::进度}) {
        SCOPED_TRACE(pelnor::NameOf(control));
        const HWND held = P().Control(control);
        EXPECT_TRUE(WaitFor([&] { return GetUpdateRect(held, nullptr, FALSE) == FALSE; }, 3000));
        const std::vector<std::uint32_t> shown = SettledOnScreen(held);
        RedrawWindow(held, nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
        const std::vector<std::uint32_t> fresh = SettledOnScreen(held);
        EXPECT_TRUE(shown == fresh) << DifferingPixels(held, shown, fresh);
    }

    // The list scrolls over all of its rows: End goes to the last.
    P().GiveFocus(list);
    ASSERT_TRUE(FocusBecomes(NameOf(list)));
    Keys({}, VK_END);
    EXPECT_TRUE(WaitFor(
        [&] {
            return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) ==
                   hosts_ - 1;
        },
        3000));
    const auto perPage = static_cast<int>(ToList(LVM_GETCOUNTPERPAGE));
    EXPECT_EQ(ToList(LVM_GETTOPINDEX), hosts_ - perPage);
    // Type-ahead finds a row by its title's beginning.
    Type(Host(200));
    EXPECT_TRUE(WaitFor(
        [&] {
            return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED) ==
                   199;
        },
        3000))
        << SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
}

}  // namespace
}  // namespace pelnor
