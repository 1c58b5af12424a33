// The keyboard on the main window: the Tab cycle, the number boxes' typing
// rules, the access keys, pasting, the keys that do nothing and the focus
// after the window was left.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "testbed/paste_cases.h"
#include "testbed/win32/driven_program.h"
#include "tests/windows/driven_checks.h"

namespace pelnor {
namespace {

using layout::ControlSpec;
using layout::Kind;

TEST_F(Window, TabCycleInOrderSkipsDisabledControls) {
    std::vector<const ControlSpec*> cycle;
    for (const ControlSpec& spec : layout::MainControls) {
        if (spec.tabOrder != layout::NotInTabCycle) {
            cycle.push_back(&spec);
        }
    }
    std::sort(cycle.begin(), cycle.end(),
              [](auto* a, auto* b) { return a->tabOrder < b->tabOrder; });
    Foreground();
    EXPECT_EQ(P().Focus(), layout::NameOf(*cycle.front()));
    for (std::size_t step = 1; step <= cycle.size(); ++step) {
        const ControlSpec& next = *cycle[step % cycle.size()];
        if (next.control == Control::停止搜索) {
            continue;  // disabled: skipped
        }
        Keys({}, VK_TAB);
        EXPECT_TRUE(FocusBecomes(layout::NameOf(next))) << "Tab " << step << ": " << P().Focus();
    }
    Keys({VK_SHIFT}, VK_TAB);
    EXPECT_TRUE(FocusBecomes(layout::NameOf(*cycle[cycle.size() - 2]))) << "Shift+Tab";
}

TEST_F(Window, TypingRulesOfTheNumberBoxes) {
    struct Case {
        Control box;
        std::wstring typed;
        std::string content;
    };
    // The boxes hold their design-time texts; typed characters add at the
    // caret, which WM_SETTEXT leaves at the start.
    const Case cases[] = {
        {Control::延迟, L"a.+", "100"},
        {Control::延迟, L"-9", "-9100"},
        {Control::延迟, L"12", "12100"},  // the sixth character is refused
        {Control::连通次数, L"x-5", "-3"},
    };
    for (const Case& c : cases) {
        const HWND box = P().Control(c.box);
        P().SetText(c.box, layout::SpecOf(c.box).text);
        // Sent, so that each has been handled when the call returns.
        for (const wchar_t character : c.typed) {
            Send(box, WM_CHAR, character, 1);
        }
        EXPECT_EQ(U(TextOf(box)), c.content) << U(c.typed);
    }
}

TEST_F(Window, DelayBoxIsRewrittenWhenItLosesTheFocus) {
    Foreground();
    const HWND delay = P().Control(Control::延迟);
    Keys({}, VK_TAB);
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::延迟)));
    for (const auto& [content, shown] :
         {std::pair{"99999", "32767"}, {"007", "7"}, {"-0", ""}, {"abc", ""}, {"250", "250"}}) {
        P().SetText(Control::延迟, content);
        Keys({}, VK_TAB);
        ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::列表)));
        EXPECT_EQ(U(TextOf(delay)), shown) << content;
        Keys({VK_SHIFT}, VK_TAB);
        ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::延迟)));
    }
}

TEST_F(Window, AccessKeysPressEnabledButtonsOnlyWithAltAlone) {
    Foreground();
    P().SetText(Control::网络地址, "127.0.0.1");
    P().SetText(Control::连通次数, "1");
    const std::string before = P().Status();
    // Stop is disabled; Shift or Ctrl with Alt do nothing.
    Keys({VK_MENU}, 'E');
    Keys({VK_MENU, VK_SHIFT}, 'P');
    Keys({VK_MENU, VK_CONTROL}, 'P');
    EXPECT_EQ(P().Status(), before);
    Keys({VK_MENU}, 'P');
    EXPECT_TRUE(P().WaitForSummary(texts::DoneBefore)) << P().Status();
    // Alt never types into a box: the delay box, from the start box.
    Keys({}, VK_TAB);
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::延迟)));
    const std::string focus = P().Focus();
    const HWND box = P().Control(focus);
    const std::wstring text = TextOf(box);
    Keys({VK_MENU}, 'A');
    EXPECT_EQ(TextOf(box), text) << focus;
}

// The same table as the Qt window's: Ctrl+V over the selected content of one
// field, and a WM_PASTE as a context menu's Paste sends it.
TEST_F(Window, PastingIntoAnAddressBox) {
    Foreground();
    const HWND box = P().Control(Control::起始地址);
    std::vector<HWND> fields;
    EnumChildWindows(
        box,
        [](HWND child, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&fields));
    ASSERT_EQ(fields.size(), 4u);
    const auto setAddress = [&] {
        const auto part = [](const char* text, int index) {
            unsigned parts[4] = {};
            std::sscanf(text, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
            return parts[index];
        };
        const char* before = testing::BeforePaste;
        Send(box, IPM_SETADDRESS, 0,
             static_cast<LPARAM>(MAKEIPADDRESS(part(before, 0), part(before, 1), part(before, 2),
                                               part(before, 3))));
    };
    for (const testing::PasteCase& row : testing::PasteCases) {
        SCOPED_TRACE(row.name);
        for (const bool byKey : {true, false}) {
            SCOPED_TRACE(byKey ? "Ctrl+V" : "WM_PASTE");
            setAddress();
            const HWND field = fields[static_cast<std::size_t>(row.field)];
            Send(box, IPM_SETFOCUS, static_cast<WPARAM>(row.field));
            Send(field, EM_SETSEL, 0, -1);
            PutOnClipboard(Utf8ToWide(row.pasted));
            if (byKey) {
                Keys({VK_CONTROL}, 'V');
            } else {
                Send(field, WM_PASTE);
            }
            EXPECT_TRUE(WaitFor([&] { return P().Address(Control::起始地址) == row.read; }, 3000))
                << row.pasted << " gave " << P().Address(Control::起始地址);
        }
    }
}

TEST_F(Window, KeysThatDoNothing) {
    // Esc does not close the main window; Enter does not move the focus; F1
    // opens nothing.
    Foreground();
    Keys({}, VK_TAB);
    ASSERT_TRUE(FocusBecomes(pelnor::NameOf(Control::终止地址)));
    for (const WORD key : {VK_ESCAPE, VK_RETURN, VK_F1}) {
        Keys({}, key);
        EXPECT_TRUE(IsWindowVisible(P().Main())) << key;
        EXPECT_EQ(P().Focus(), pelnor::NameOf(Control::终止地址)) << key;
        EXPECT_EQ(P().FindOwn(Program::AboutClass().c_str()), nullptr) << key;
    }
}

TEST_F(Window, FocusComesBackAfterMinimiseAndRestore) {
    Foreground();
    ExpectFocusKeptAway(P(), {Away::Minimised, Away::Switched});
}

}  // namespace
}  // namespace pelnor
