// The skinned frames and the focus cue in every scheme, through the test
// build pelnor_skin_switch.exe, and no such hooks in the shipped program.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "testbed/win32/driven_program.h"
#include "tests/windows/driven_checks.h"

namespace pelnor {
namespace {

using layout::ControlSpec;

// The pixel at a control's left edge, halfway down: a skinned control's frame.
COLORREF LeftEdge(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    return ScreenPixel(place.left, (place.top + place.bottom) / 2);
}

// Changes of colour between neighbours along a row three pixels inside a
// button: the dotted focus rectangle, or none on the smooth face.
int DotsOnFocusRow(HWND button) {
    RECT place;
    GetWindowRect(button, &place);
    int changes = 0;
    for (int x = place.left + 5; x < place.right - 6; ++x) {
        changes += ScreenPixel(x, place.top + 3) != ScreenPixel(x + 1, place.top + 3) ? 1 : 0;
    }
    return changes;
}

// The registered message to which the test build beside this driver,
// pelnor_skin_switch.exe, switches the skin scheme.
UINT SkinSchemeMessage() {
    return RegisterWindowMessageW(L"Pelnor.ControlSkinScheme");
}

std::wstring SkinSwitchProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"pelnor_skin_switch.exe";
}

// What users run has no hooks for tests: no global atoms with the controls'
// names, no answer to the skin switch.
TEST_F(Window, NoTestHooksInTheShippedProgram) {
    for (const layout::WindowSpec* spec : {&layout::MainWindow, &layout::AboutWindow}) {
        for (const ControlSpec& control : spec->controls) {
            EXPECT_EQ(GlobalFindAtomW(Utf8ToWide(layout::NameOf(control)).c_str()), 0)
                << layout::NameOf(control);
        }
    }
    Foreground();
    const layout::Colour& own = layout::SkinFrameColours[layout::MainWindowSkinScheme - 1];
    const COLORREF colour = RGB(own.red, own.green, own.blue);
    // Painted on the program's own time.
    ASSERT_TRUE(WaitFor([&] { return LeftEdge(P().Control("面板")) == colour; }, 3000))
        << LeftEdge(P().Control("面板"));
    const int other =
        layout::MainWindowSkinScheme % static_cast<int>(layout::SkinFrameColours.size()) + 1;
    EXPECT_EQ(Send(P().Main(), SkinSchemeMessage(), static_cast<WPARAM>(other)), 0);
    // Given the time in which the test build repaints; a read during a
    // repaint of the same look may catch the bare face.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(WaitFor([&] { return LeftEdge(P().Control("面板")) == colour; }, 3000))
        << LeftEdge(P().Control("面板"));
}

TEST_F(Window, SkinFramesAndFocusCueInEveryScheme) {
    ASSERT_EQ(program_->CloseAndWait(), 0);
    program_ = std::make_unique<Program>(SkinSwitchProgram());
    ASSERT_NE(P().Main(), nullptr) << "pelnor_skin_switch.exe opened no window: " << P().State();
    const UINT skin = SkinSchemeMessage();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto darker = [](BYTE part) {
        return static_cast<BYTE>(std::max(0, part - layout::SkinDisabledDarkening));
    };
    const COLORREF disabled =
        RGB(darker(GetRValue(face)), darker(GetGValue(face)), darker(GetBValue(face)));
    struct Probe {
        std::string_view name;
        bool skinned;
    };
    const Probe probes[] = {
        {"搜索", true},        {"Ping", true},      {"显示在线主机", true}, {"面板", true},
        {"网络地址", true},    {"延迟", true},      {"连通次数", true},     {"提示1", false},
        {"在线主机数", false}, {"起始地址", false}, {"进度", false},        {"列表", false},
    };
    Foreground();
    const HWND ping = P().Control(Control::Ping);
    // Each switch changes the colour, so edges in the new one were painted
    // after it: the schemes are tried from the one after the start scheme,
    // which comes last.
    const int schemes = static_cast<int>(layout::SkinFrameColours.size());
    for (int step = 1; step <= schemes; ++step) {
        const int scheme = (layout::MainWindowSkinScheme + step - 1) % schemes + 1;
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        ASSERT_EQ(Send(P().Main(), skin, static_cast<WPARAM>(scheme)), scheme);
        const layout::Colour& frame =
            layout::SkinFrameColours[static_cast<std::size_t>(scheme - 1)];
        const COLORREF colour = RGB(frame.red, frame.green, frame.blue);
        // The edges are read one by one off the screen while the program
        // repaints, and a control read between its erase and its paint shows
        // the bare face: the scheme counts once one reading shows it on all.
        const auto wrongEdges = [&] {
            std::ostringstream wrong;
            const auto expect = [&](std::string_view name, COLORREF edge, bool right) {
                if (!right) {
                    wrong << name << " " << std::hex << edge << "; ";
                }
            };
            for (const Probe& probe : probes) {
                const COLORREF edge = LeftEdge(P().Control(probe.name));
                expect(probe.name, edge, (edge == colour) == probe.skinned);
            }
            const COLORREF stop = LeftEdge(P().Control(Control::停止搜索));
            expect(pelnor::NameOf(Control::停止搜索), stop, stop == disabled);
            return wrong.str();
        };
        std::string wrong;
        EXPECT_TRUE(WaitFor([&] { return (wrong = wrongEdges()).empty(); }, 5000))
            << "edges not as the scheme draws them: " << wrong;
        // The focused button shows its dotted focus rectangle.
        EXPECT_EQ(DotsOnFocusRow(ping), 0);
        // Real focus, by Tab from the count box.
        for (int tabs = 0; tabs < 12 && P().Focus() != pelnor::NameOf(Control::连通次数); ++tabs) {
            const std::string was = P().Focus();
            Keys({}, VK_TAB);
            WaitFor([&] { return P().Focus() != was; }, 3000);
        }
        Keys({}, VK_TAB);
        ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::Ping)));
        EXPECT_TRUE(WaitFor([&] { return DotsOnFocusRow(ping) > 10; }, 3000));
        Keys({}, VK_TAB);
    }
    // Off: the controls keep the system's look.
    EXPECT_EQ(Send(P().Main(), skin, 0), 0);
    const auto skinFrame = [](COLORREF pixel) {
        return std::ranges::any_of(layout::SkinFrameColours, [&](const layout::Colour& frame) {
            return pixel == RGB(frame.red, frame.green, frame.blue);
        });
    };
    // The system's frame, not the bare face of a read between erase and paint.
    COLORREF edge = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            edge = LeftEdge(P().Control(Control::搜索));
            return edge != face && !skinFrame(edge);
        },
        5000))
        << std::hex << edge;
}

}  // namespace
}  // namespace pelnor
