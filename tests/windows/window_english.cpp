// pelnor.exe for an English reader, as the lab test's English group starts
// it (an en_US.UTF-8 LC_MESSAGES): its captions, a sweep's summary in the lab
// and the About window in English.
#include <string>

#include "testbed/win32/driven_program.h"

namespace pelnor {
namespace {

class English : public Lab {};

TEST_F(English, CaptionsSweepAndAboutAreEnglish) {
    EXPECT_EQ(U(TextOf(P().Control("提示1"))), "Start IP:");
    EXPECT_EQ(U(TextOf(P().Control(Control::搜索))), "&Search");
    EXPECT_EQ(U(TextOf(P().Control(Control::停止搜索))), "Stop(&E)");
    EXPECT_EQ(U(TextOf(P().Control(Control::显示在线主机))), "Online only");
    P().SetChecked(false);
    P().SetRange(1, 3);
    P().Click(Control::搜索);
    ASSERT_TRUE(P().WaitForSummary("Done, ")) << P().Status();
    EXPECT_EQ(P().Status(), "Done, hosts searched: 3.");
    HWND about = P().OpenAbout();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(U(TextOf(about)), "About");
    PostMessageW(about, WM_CLOSE, 0, 0);
}

}  // namespace
}  // namespace pelnor
