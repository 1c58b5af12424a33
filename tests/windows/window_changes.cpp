// What changed since the last sweep, on pelnor.exe in the lab. The Linux side
// (tests/ui/win32_window_lab_test.cpp) changes the router's side of the
// scan's own link when the driver asks: "lab-link add ADDRESS", "lab-link del
// ADDRESS" or "lab-link mac MAC" on standard output, "done" back on standard
// input once the scan's neighbour table has forgotten the link.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "testbed/win32/driven_program.h"
#include "tests/windows/driven_checks.h"
#include "tests/windows/list_menu_visit.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor {
namespace {

constexpr const char* OtherMac = "00:00:0C:AA:BB:01";

// The router's address and MAC on the scan's link (PELNOR_LAB_ROUTER).
std::string RouterPart(int part) {
    const std::string router = Env("PELNOR_LAB_ROUTER");
    const std::size_t blank = router.find(' ');
    return part == 0 ? router.substr(0, blank) : router.substr(blank + 1);
}
std::string LinkNetwork() {
    const std::string router = RouterPart(0);
    return router.substr(0, router.rfind('.'));
}
std::string LinkHost(int lastPart) {
    return LinkNetwork() + "." + std::to_string(lastPart);
}

// The link as the other tests of the group find it, however this one ends.
struct LinkRestored {
    ~LinkRestored() {
        for (const int last : {5, 7, 23}) {
            AskLab("del " + LinkHost(last));
        }
        AskLab("mac " + RouterPart(1));
    }
};

class Changes : public Lab {
  protected:
    HWND List() const { return P().Control(Control::列表); }

    void Sweep(const std::string& network, int first, int last, bool answeringOnly) {
        P().SetAddress(Control::起始地址, network, first);
        P().SetAddress(Control::终止地址, network, last);
        P().SetChecked(answeringOnly);
        P().Click(Control::搜索);
        ASSERT_TRUE(P().WaitForSummary(Done, 60000)) << P().Status();
    }

    // The status line's tooltip: the tool over the window's status label.
    std::string StatusTip() const {
        std::string found;
        for (HWND tip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tip != nullptr;
             tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) {
            if (GetWindow(tip, GW_OWNER) != P().Main()) {
                continue;
            }
            constexpr std::size_t Chars = 2048;
            Remote memory(P().Process(), sizeof(TTTOOLINFOW) + Chars * sizeof(wchar_t));
            for (int i = 0;; ++i) {
                TTTOOLINFOW tool{};
                tool.cbSize = sizeof tool;
                memory.Write(&tool, sizeof tool);
                if (Send(tip, TTM_ENUMTOOLSW, static_cast<WPARAM>(i), memory.Param()) == 0) {
                    break;
                }
                memory.Read(&tool, sizeof tool);
                if (tool.hwnd != P().Main()) {
                    continue;
                }
                const wchar_t none = L'\0';
                memory.Write(&none, sizeof none, sizeof tool);
                tool.lpszText = reinterpret_cast<wchar_t*>(memory.At(sizeof tool));
                memory.Write(&tool, sizeof tool);
                Send(tip, TTM_GETTEXTW, Chars, memory.Param());
                std::wstring text(Chars, L'\0');
                memory.Read(text.data(), (Chars - 1) * sizeof(wchar_t), sizeof tool);
                text.resize(std::wcslen(text.c_str()));
                found = U(text);
            }
        }
        return found;
    }

    // Where the row's label ink ends on the screen: a bold face reaches
    // further right with the same text.
    int InkEnd(int row) const {
        Send(List(), LVM_ENSUREVISIBLE, static_cast<WPARAM>(row), FALSE);
        UpdateWindow(List());
        Remote memory(P().Process(), sizeof(RECT));
        RECT label{};
        label.left = LVIR_LABEL;
        memory.Write(&label, sizeof label);
        Send(List(), LVM_GETITEMRECT, static_cast<WPARAM>(row), memory.Param());
        memory.Read(&label, sizeof label);
        MapWindowPoints(List(), HWND_DESKTOP, reinterpret_cast<POINT*>(&label), 2);
        const HDC screen = GetDC(nullptr);
        int end = -1;
        for (int y = label.top + 1; y < label.bottom - 1; ++y) {
            for (int x = label.left; x < label.right - 1; ++x) {
                const COLORREF colour = GetPixel(screen, x, y);
                if (GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 300 && x > end) {
                    end = x;
                }
            }
        }
        ReleaseDC(nullptr, screen);
        return end - label.left;
    }

    // The list's menu, with the focus on the list.
    void Choose(layout::ListCommand command) {
        Foreground();
        P().GiveFocus(List());
        ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::列表)));
        ChooseFromListMenu(P(), command);
    }
    std::string CopiedAll() {
        Foreground();
        P().GiveFocus(List());
        return pelnor::CopiedAll(P()).value_or("");
    }

    void ExpectNothingMarked() {
        for (int row = 0; row < P().Rows(); ++row) {
            EXPECT_EQ(P().Cell(row, 5), "") << row;
        }
        EXPECT_EQ(StatusTip().find("与上次搜索相比"), std::string::npos) << StatusTip();
    }
};

TEST_F(Changes, NewGoneAndMovedHostsAreMarked) {
    const LinkRestored restored;
    const std::string routerMac = RouterPart(1);
    ASSERT_TRUE(AskLab("add " + LinkHost(7)));
    Choose(layout::ListCommand::ShowDetails);
    Sweep(LinkNetwork(), 1, 23, false);
    ASSERT_EQ(P().Rows(), 23);
    ExpectNothingMarked();
    const int plainEnd = InkEnd(22);

    // .23 comes, .7 goes, and the router's card is another.
    ASSERT_TRUE(AskLab("del " + LinkHost(7)));
    ASSERT_TRUE(AskLab("add " + LinkHost(23)));
    ASSERT_TRUE(AskLab(std::string("mac ") + OtherMac));
    Sweep(LinkNetwork(), 1, 23, false);
    ASSERT_EQ(P().Rows(), 23);
    ASSERT_EQ(P().Cell(22, 0), LinkHost(23));
    EXPECT_EQ(P().Icon(22), 0);
    // Bold: the same address's label reaches further than when it was plain,
    // and further than its neighbour's, which is not.
    EXPECT_GT(InkEnd(22), plainEnd + 2);
    EXPECT_GT(InkEnd(22), InkEnd(21) + 2);
    // Wine's list view never asks for info tips, nor takes the request from
    // another process: the tips' lines are the window test's
    // (host_details_window_test.cpp); here the column and the status line.
    EXPECT_EQ(P().Cell(22, 5), "新增");
    EXPECT_EQ(P().Cell(6, 5), "不再应答");
    EXPECT_EQ(P().Cell(0, 5), "MAC已变化");
    EXPECT_EQ(P().Cell(0, 2), OtherMac);
    for (int row = 1; row < 22; ++row) {
        if (row != 6) {
            EXPECT_EQ(P().Cell(row, 5), "") << row;
        }
    }
    // The note comes with the sweep's last read of the table, which may
    // follow the summary.
    WaitFor([&] { return StatusTip().find("与上次搜索相比") != std::string::npos; }, 5000);
    const std::string status = StatusTip();
    EXPECT_NE(
        status.find("\n与上次搜索相比：新增 1 台（" + LinkHost(23) + "），不再应答 1 台（" +
                    LinkHost(7) + " " + routerMac + "），MAC已变化 1 台（" + LinkHost(1) + "）。"),
        std::string::npos)
        << status;
    const std::string all = CopiedAll();
    EXPECT_NE(all.find("\r\n" + LinkHost(23) + "\t" + P().Cell(22, 1) + "\t" + OtherMac +
                       "\tCisco Systems, Inc\t\t新增"),
              std::string::npos)
        << all;
    EXPECT_NE(all.find("\r\n" + LinkHost(7) + "\t-1\t\t\t\t不再应答\r\n"), std::string::npos)
        << all;

    // Behind the router, a /24 never swept: nothing marked.
    Sweep(Env("PELNOR_LAB_NETWORK"), 1, 4, false);
    ExpectNothingMarked();
}

TEST_F(Changes, AStoppedSweepComparesOnlyWhatItReached) {
    const LinkRestored restored;
    const std::string routerMac = RouterPart(1);
    ASSERT_TRUE(AskLab("add " + LinkHost(5)));
    ASSERT_TRUE(AskLab("add " + LinkHost(7)));
    Sweep(LinkNetwork(), 1, 8, true);
    ASSERT_EQ(P().Rows(), 4);
    ASSERT_TRUE(AskLab("del " + LinkHost(5)));
    ASSERT_TRUE(AskLab("del " + LinkHost(7)));
    // Stopped while .4 is probed: the program reads the click at the latest
    // before .6, which it still probes; .7 is never reached.
    P().SetAddress(Control::起始地址, LinkNetwork(), 1);
    P().SetAddress(Control::终止地址, LinkNetwork(), 8);
    P().Click(Control::搜索);
    ASSERT_TRUE(
        WaitFor([&] { return P().Status().find(LinkHost(4) + "……") != std::string::npos; }, 30000))
        << P().Status();
    P().Click(Control::停止搜索);
    ASSERT_TRUE(P().WaitForSummary(Stopped, 30000)) << P().Status();
    WaitFor([&] { return StatusTip().find("与上次搜索相比") != std::string::npos; }, 5000);
    const std::string status = StatusTip();
    EXPECT_NE(status.find("与上次搜索相比：新增 0 台，不再应答 1 台（" + LinkHost(5) + " " +
                          routerMac + "），MAC已变化 0 台。"),
              std::string::npos)
        << status;
    // The next sweep finds .7 gone, against the first.
    Sweep(LinkNetwork(), 1, 8, true);
    EXPECT_TRUE(WaitFor(
        [&] {
            return StatusTip().find("不再应答 1 台（" + LinkHost(7) + " " + routerMac + "）") !=
                   std::string::npos;
        },
        5000))
        << StatusTip();
}

}  // namespace
}  // namespace pelnor
