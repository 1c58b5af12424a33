// Sweeps and ping series in the lab: what they list and say, Stop, About and
// the focus during a sweep, the painting of a paced sweep, closing while a
// request is under way and a Chinese host name.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testbed/echo_counter.h"
#include "testbed/win32/driven_program.h"
#include "tests/windows/driven_checks.h"
#include "tests/windows/screen_look.h"

namespace pelnor {
namespace {

using layout::ControlSpec;
using layout::Kind;

TEST_F(Lab, FullAndAnsweringOnlySweeps) {
    const int answering = LabAnswering();
    const int first = answering - 3;
    const int last = answering + 4;
    P().SetText(Control::延迟, "200");
    P().SetRange(first, last);
    for (const bool onlyAnswering : {false, true}) {
        SCOPED_TRACE(onlyAnswering ? "answering only" : "all");
        P().SetChecked(onlyAnswering);
        P().Click(Control::搜索);
        ASSERT_TRUE(P().WaitForSummary(Done)) << P().Status();
        std::vector<int> listed;
        for (int part = first; part <= last; ++part) {
            if (!onlyAnswering || part <= answering) {
                listed.push_back(part);
            }
        }
        ASSERT_EQ(P().Rows(), static_cast<int>(listed.size()));
        EXPECT_EQ(P().Status(), Summary(onlyAnswering ? texts::DoneAnswering : texts::DoneSearched,
                                        static_cast<int>(listed.size())));
        for (int row = 0; row < P().Rows(); ++row) {
            const int part = listed[static_cast<std::size_t>(row)];
            const bool answers = part <= answering;
            EXPECT_EQ(P().Cell(row, 0), LabHost(part));
            EXPECT_EQ(P().Icon(row), answers ? 0 : 1) << part;
            const std::string time = P().Cell(row, 1);
            if (answers) {
                EXPECT_GE(std::atoi(time.c_str()), 0) << part;
                EXPECT_LT(std::atoi(time.c_str()), 200) << part;
            } else {
                EXPECT_EQ(time, "-1") << part;
            }
        }
        EXPECT_TRUE(IsWindowEnabled(P().Control(Control::搜索)));
        EXPECT_TRUE(IsWindowEnabled(P().Control(Control::Ping)));
        EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
        EXPECT_EQ(Send(P().Control(Control::进度), PBM_GETPOS), 1);
    }
}

TEST_F(Lab, WholeRangeAfterAColumnDragKeepsOrderAndColumns) {
    // The columns dragged into the other order, as a header drag leaves them.
    const HWND list = P().Control(Control::列表);
    Remote order(P().Process(), 2 * sizeof(int));
    const int swapped[2] = {1, 0};
    order.Write(swapped, sizeof swapped);
    Send(list, LVM_SETCOLUMNORDERARRAY, 2, order.Param());
    P().SetText(Control::延迟, "50");
    P().SetChecked(false);
    P().SetRange(1, 255);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary(texts::DoneSearched, 60000)) << P().Status();
    ASSERT_EQ(P().Rows(), 255);
    for (int row = 0; row < 255; ++row) {
        const int part = row + 1;
        EXPECT_EQ(P().Cell(row, 0), LabHost(part));
        // .254 is the lab router's own address.
        EXPECT_EQ(P().Cell(row, 1) == "-1", part > LabAnswering() && part != 254) << part;
    }
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VSCROLL);
}

TEST_F(Lab, StopEndsTheSweepAfterTheNextProbe) {
    P().SetText(Control::延迟, "300");
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, 255);
    P().Click(Control::搜索);
    ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 2; }, 10000));
    EXPECT_TRUE(IsWindowEnabled(P().Control(Control::停止搜索)));
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::搜索)));
    P().Click(Control::停止搜索);
    ASSERT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
    EXPECT_EQ(P().Status(), Summary(texts::StoppedSearched, P().Rows()));
    EXPECT_LT(P().Rows(), 10);
    EXPECT_TRUE(IsWindowEnabled(P().Control(Control::搜索)));
    EXPECT_FALSE(IsWindowEnabled(P().Control(Control::停止搜索)));
}

TEST_F(Lab, PingSeriesToALabHost) {
    P().SetText(Control::网络地址, LabHost(1));
    P().SetText(Control::连通次数, "3");
    P().Click(Control::Ping);
    ASSERT_TRUE(P().WaitForSummary(texts::DoneBefore, 20000)) << P().Status();
    const std::string status = P().Status();
    EXPECT_TRUE(
        status.starts_with(std::string(texts::DoneBefore) + "3" + std::string(texts::DoneAverage)))
        << status;
    EXPECT_TRUE(status.ends_with(texts::DoneAfter)) << status;
    EXPECT_TRUE(IsWindowEnabled(P().Control(Control::Ping)));
}

TEST_F(Lab, AboutDuringASweepHoldsIt) {
    P().SetText(Control::延迟, "200");
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, LabAnswering() + 30);
    P().Click(Control::搜索);
    ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 2; }, 10000));
    HWND about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
    // At most the probe that was under way when the click came still ends,
    // within its delay of 200 ms; a loaded machine is given three times that.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const int held = P().Rows();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(P().Rows(), held);
    PostMessageW(about, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return P().Rows() > held + 1; }, 5000));
    P().Click(Control::停止搜索);
    EXPECT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
}

TEST_F(Lab, FocusComesBackAfterMinimiseAndRestoreDuringASweep) {
    P().SetText(Control::延迟, "100");
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, 255);
    Foreground();
    // Search loses the focus to the window when it is disabled; the window
    // keeps it over a minimise, for Search to get it back at the end.
    const HWND search = P().Control(Control::搜索);
    P().GiveFocus(search);
    ASSERT_TRUE(WaitFor([&] { return P().FocusHandle() == search; }, 3000));
    P().Click(Control::搜索);
    ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 1; }, 10000));
    EXPECT_EQ(P().FocusHandle(), P().Main());
    GoAwayAndBack(P(), Away::Minimised, nullptr);
    EXPECT_TRUE(WaitFor([&] { return P().FocusHandle() == P().Main(); }, 3000)) << P().Focus();

    // Switching windows is left out here: under wine the busy program's late
    // handling of the first switch can take the foreground from it again.
    ExpectFocusKeptAway(P(), {Away::Minimised});
    P().Click(Control::停止搜索);
    EXPECT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
}

// While a sweep paints by the frame, the buttons and the window stay visible
// to the keyboard and the mouse, and the rows, the status line and the bar
// move on; at its end the list, the status line and the bar show what they
// hold.
TEST_F(Lab, PacedSweepTakesKeysAndClicksAndEndsPainted) {
    // Steps faster than a frame, whose changes are held, and slower ones,
    // whose changes wait for a slower frame.
    struct Case {
        const char* delay;
        bool byKey;
    };
    const Case cases[] = {{"10", false}, {"10", true}, {"50", false}, {"50", true}};
    P().SetChecked(false);
    P().SetRange(LabAnswering() + 1, 255);
    Foreground();
    const HWND stop = P().Control(Control::停止搜索);
    const HWND bar = P().Control(Control::进度);
    for (const auto& [delay, byKey] : cases) {
        SCOPED_TRACE(std::string("delay ") + delay + (byKey ? ", Alt+E" : ", a click on Stop"));
        P().SetText(Control::延迟, delay);
        P().Click(Control::搜索);
        ASSERT_TRUE(WaitFor([&] { return P().Rows() >= 3; }, 10000));
        const int rows = P().Rows();
        const std::string status = P().Status();
        const LRESULT position = Send(bar, PBM_GETPOS);
        EXPECT_TRUE(WaitFor(
            [&] {
                return P().Rows() > rows && P().Status() != status &&
                       Send(bar, PBM_GETPOS) > position;
            },
            5000))
            << P().Status();
        EXPECT_TRUE(P().Status().starts_with(texts::Connecting)) << P().Status();
        for (int look = 0; look < 20; ++look) {
            EXPECT_TRUE(IsWindowVisible(P().Main()));
            for (const ControlSpec& spec : layout::MainControls) {
                if (spec.kind == Kind::PushButton || spec.kind == Kind::PictureButton ||
                    spec.kind == Kind::CheckBox) {
                    EXPECT_TRUE(IsWindowVisible(P().Control(layout::NameOf(spec))))
                        << layout::NameOf(spec);
                }
            }
        }
        // Ping and Search are disabled: skipped.
        P().GiveFocus(P().Control(Control::连通次数));
        Keys({}, VK_TAB);
        EXPECT_TRUE(FocusBecomes(pelnor::NameOf(Control::停止搜索))) << P().Focus();
        P().GiveFocus(P().Control(Control::显示在线主机));
        Keys({VK_SHIFT}, VK_TAB);
        EXPECT_TRUE(FocusBecomes(pelnor::NameOf(Control::列表))) << P().Focus();
        if (byKey) {
            Keys({VK_MENU}, 'E');
        } else {
            RECT place;
            GetWindowRect(stop, &place);
            SetCursorPos((place.left + place.right) / 2, (place.top + place.bottom) / 2);
            INPUT press[2] = {};
            press[0].type = press[1].type = INPUT_MOUSE;
            press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
            press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
            SendInput(2, press, sizeof(INPUT));
        }
        ASSERT_TRUE(P().WaitForSummary(Stopped, 5000)) << P().Status();
        const int listed = P().Rows();
        EXPECT_LT(listed, 255 - LabAnswering());
        EXPECT_EQ(P().Status(), Summary(texts::StoppedSearched, listed));
        EXPECT_EQ(P().Cell(listed - 1, 1), "-1");
        for (const Control control : {Control::列表, Control::在线主机数, Control::进度}) {
            SCOPED_TRACE(pelnor::NameOf(control));
            const HWND held = P().Control(control);
            EXPECT_TRUE(IsWindowVisible(held));
            // What the screen shows is what a fresh paint shows.
            EXPECT_TRUE(
                WaitFor([&] { return GetUpdateRect(held, nullptr, FALSE) == FALSE; }, 3000));
            const std::vector<std::uint32_t> shown = SettledOnScreen(held);
            RedrawWindow(held, nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            const std::vector<std::uint32_t> fresh = SettledOnScreen(held);
            EXPECT_TRUE(shown == fresh) << DifferingPixels(held, shown, fresh);
        }
    }
}

// Echo requests sent from this machine (the lab's scan namespace) so far,
// whichever process sent them: the kernel's count, through drive Z:. Wine 8's
// GetIcmpStatistics reads its echo columns as 0.
unsigned long long EchoRequestsSent() {
    std::ifstream snmp("Z:\\proc\\net\\snmp");
    return lab::EchoRequestsIn(snmp);
}

struct CloseCase {
    const char* name;
    Control button;
    int host;           // last part: the sweep's first address, the series' host
    const char* delay;  // the sweep's
    bool throughAbout;  // WM_CLOSE to the main window while About holds the run
    int probeMs;        // how long the probe under way may still take
};

// WM_CLOSE while a request is under way, or while About holds the run (as a
// task manager's "End task" sends it to the disabled main window): nothing
// more is sent, and the program ends when that probe ends.
TEST_F(Lab, ClosedWhileSendingSendsNothingMore) {
    const int silent = LabAnswering() + 1;
    const CloseCase cases[] = {
        {"sweep", Control::搜索, silent, "3000", false, 3000},
        {"series", Control::Ping, silent, "", false, 10000},
        {"sweep, About open", Control::搜索, silent, "300", true, 0},
        // An answering host, so that About opens at once.
        {"series, About open", Control::Ping, 1, "", true, 0},
    };
    for (const CloseCase& row : cases) {
        SCOPED_TRACE(row.name);
        Program program;
        ASSERT_NE(program.Main(), nullptr) << "pelnor.exe opened no window: " << program.State();
        program.SetChecked(false);
        program.SetText(Control::延迟, row.button == Control::搜索 ? row.delay : "100");
        program.SetRange(row.host, 255);
        program.SetText(Control::网络地址, LabHost(row.host));
        program.SetText(Control::连通次数, "9999");
        const unsigned long long before = EchoRequestsSent();
        program.Click(row.button);
        ASSERT_TRUE(WaitFor([&] { return EchoRequestsSent() > before; }, 10000));
        if (row.throughAbout) {
            ASSERT_NE(program.OpenAbout(), nullptr);
            ASSERT_TRUE(WaitFor([&] { return !IsWindowEnabled(program.Main()); }, 3000));
        }
        const unsigned long long sent = EchoRequestsSent();
        const auto closed = Clock::now();
        EXPECT_EQ(program.CloseAndWait(row.probeMs + 10000), 0);
        const auto ended =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed).count();
        std::printf("%s: ended %lld ms after WM_CLOSE\n", row.name, static_cast<long long>(ended));
        EXPECT_EQ(EchoRequestsSent(), sent);
        EXPECT_LT(ended, row.probeMs + 2000);
    }
}

// 测试主机 resolves by its international form (a lab hosts entry for
// xn--tiq422dcjers9a), whatever the ANSI code page wine runs with.
TEST_F(Lab, ChineseHostNameAnswersAPingSeries) {
    std::printf("ANSI code page %u\n", GetACP());
    for (const char* host : {"测试主机", "lab-host"}) {
        SCOPED_TRACE(host);
        P().SetText(Control::网络地址, host);
        ASSERT_EQ(U(TextOf(P().Control(Control::网络地址))), host);
        P().SetText(Control::连通次数, "3");
        P().Click(Control::Ping);
        ASSERT_TRUE(P().WaitForSummary(texts::DoneBefore, 20000)) << P().Status();
        EXPECT_TRUE(P().Status().starts_with(std::string(texts::DoneBefore) + "3" +
                                             std::string(texts::DoneAverage)))
            << P().Status();
    }
}

}  // namespace
}  // namespace pelnor
