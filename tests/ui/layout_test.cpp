// The windows' description against the literal layouts: a wrong value in the
// description cannot pass, and every frontend test that compares a built
// window with the description then checks these values too.
#include "ui/layout/layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace pelnor::layout {
namespace {

struct Row {
    std::string_view name;
    Kind kind;
    std::string_view parent;
    Place place;
    int tabOrder;
    std::string_view text;
    std::uint32_t style;
    Font font;
    int maxLength;
    std::string_view accepts;
};

constexpr int No = NotInTabCycle;
constexpr Font Gui = DefaultGuiFont;

// The release as CMakeLists.txt writes it ("YYYY-MM-DD"), spelt as the windows
// show it: the label with the date's digits as written, the About text with
// month and day as plain numbers.
struct Release {
    std::string version = RELEASE_VERSION;
    std::string date = RELEASE_DATE;
    std::string year = date.substr(0, 4);
    std::string month = date.substr(5, 2);
    std::string day = date.substr(8, 2);

    std::string Label() const {
        return "外部版本:v" + version + " 内部版本:" + year + "." + month + "." + day + "." +
               RELEASE_BUILD;
    }
    std::string AboutLines() const {
        return "版本：v" + version + "\r\n完成时间：" + year + "年" +
               std::to_string(std::stoi(month)) + "月" + std::to_string(std::stoi(day)) + "日\r\n";
    }
};

void ExpectRows(const WindowSpec& window, const std::vector<Row>& rows) {
    ASSERT_EQ(window.controls.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ControlSpec& spec = window.controls[i];
        const Row& row = rows[i];
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(NameOf(spec), row.name);
        EXPECT_EQ(spec.kind, row.kind);
        EXPECT_EQ(spec.parent, row.parent);
        EXPECT_EQ(spec.place, row.place);
        EXPECT_EQ(spec.tabOrder, row.tabOrder);
        EXPECT_EQ(spec.text, row.text);
        EXPECT_EQ(spec.style, row.style);
        EXPECT_EQ(spec.font, row.font);
        EXPECT_EQ(spec.maxLength, row.maxLength);
        EXPECT_EQ(spec.accepts, row.accepts);
    }
}

TEST(Layout, MainWindowControls) {
    const std::string version = Release{}.Label();
    const std::string_view digits = "-0123456789";
    ExpectRows(
        MainWindow,
        {
            {"提示1", Kind::Label, "", {8, 10, 56, 24}, No, "起始地址：", Plain, Gui, 0, ""},
            {"起始地址", Kind::AddressBox, "", {67, 11, 100, 20}, 0, "", Plain, Gui, 0, ""},
            {"揭示2", Kind::Label, "", {173, 9, 56, 24}, No, "终止地址：", Plain, Gui, 0, ""},
            {"终止地址", Kind::AddressBox, "", {231, 10, 100, 20}, 1, "", Plain, Gui, 0, ""},
            {"标签1", Kind::Label, "", {338, 8, 56, 24}, No, "延迟(ms)：", Plain, Gui, 0, ""},
            {"延迟",
             Kind::EditBox,
             "",
             {400, 9, 40, 20},
             2,
             "100",
             ShortIntegerOnLeave,
             Gui,
             5,
             digits},
            {"面板", Kind::GroupBox, "", {8, 40, 440, 208}, No, "操作面板", Plain, Gui, 0, ""},
            {"列表",
             Kind::HostList,
             "面板",
             {15, 23, 409, 121},
             3,
             "",
             ThinSunkenEdge,
             {"宋体", 14},
             0,
             ""},
            {"显示在线主机",
             Kind::CheckBox,
             "面板",
             {16, 150, 112, 24},
             4,
             "只显示在线主机",
             Checked,
             Gui,
             0,
             ""},
            {"在线主机数",
             Kind::Label,
             "面板",
             {144, 149, 232, 24},
             No,
             "Tavrix",
             ThinSunkenEdge,
             Gui,
             0,
             ""},
            {"进度",
             Kind::ProgressBar,
             "面板",
             {8, 181, 424, 17},
             No,
             "",
             ThinSunkenEdge,
             Gui,
             0,
             ""},
            {"网络地址",
             Kind::EditBox,
             "",
             {8, 257, 280, 20},
             5,
             "www.example.com",
             Plain,
             Gui,
             100,
             ""},
            {"次数信息", Kind::Label, "", {298, 257, 35, 24}, No, "次数：", Plain, Gui, 0, ""},
            {"连通次数",
             Kind::EditBox,
             "",
             {334, 257, 24, 20},
             6,
             "3",
             CentredText,
             Gui,
             2,
             digits},
            {"Ping", Kind::PushButton, "", {368, 257, 75, 21}, 7, "Ping(&P)", Plain, Gui, 0, ""},
            {"版本",
             Kind::Label,
             "",
             {8, 289, 232, 24},
             No,
             version,
             ThinSunkenEdge | EtchedText,
             {"宋体", 12},
             0,
             ""},
            {"搜索", Kind::PushButton, "", {244, 291, 75, 21}, 8, "搜索(&S)", Plain, Gui, 0, ""},
            {"停止搜索",
             Kind::PushButton,
             "",
             {327, 291, 75, 21},
             9,
             "停止(&E)",
             Plain,
             Gui,
             0,
             ""},
            {"帮助", Kind::PictureButton, "", {408, 287, 32, 32}, No, "", Plain, Gui, 0, ""},
        });
}

TEST(Layout, AboutWindowControls) {
    const std::string help = "程序名称：Pelnor\r\n" + Release{}.AboutLines() +
                             "功能：查看局域网中哪些主机在线。\r\n"
                             "\r\n"
                             "\r\n"
                             "程序使用说明：\r\n"
                             "1、仅支持区域搜索，即，尾IP为1-255。\r\n"
                             "2、延迟设置，默认为100毫秒。\r\n"
                             "3、“只显示在线主机”，用来在列表中显示局域网在线的主机。\r\n"
                             "4、增加Ping操作。";
    ExpectRows(
        AboutWindow,
        {
            {"标签1", Kind::Label, "", {10, 8, 344, 24}, No, "获取帮助信息：", Plain, Gui, 0, ""},
            {"编辑框1",
             Kind::TextBox,
             "",
             {8, 32, 352, 176},
             0,
             help,
             ReadOnly | VerticalScrollBar,
             {"宋体", 14},
             0,
             ""},
        });
}

TEST(Layout, Windows) {
    struct Case {
        const WindowSpec& window;
        std::string_view name, title, className;
        Frame frame;
        int outerWidth, outerHeight;
    };
    for (const Case& c :
         {Case{MainWindow, "Pelnor", "Pelnor", "Tavrix", Frame::Normal, 458, 355},
          Case{AboutWindow, "关于", "关于：", "TavrixHelp", Frame::Tool, 380, 250}}) {
        SCOPED_TRACE(std::string(c.name));
        EXPECT_EQ(c.window.name, c.name);
        EXPECT_EQ(c.window.title, c.title);
        EXPECT_EQ(c.window.className, c.className);
        EXPECT_EQ(c.window.frame, c.frame);
        EXPECT_EQ(c.window.outerWidth, c.outerWidth);
        EXPECT_EQ(c.window.outerHeight, c.outerHeight);
    }
    // Within the classic frames: a 3-pixel border and a 19- or 16-pixel title bar.
    EXPECT_EQ(MainWindow.clientWidth, 452);
    EXPECT_EQ(MainWindow.clientHeight, 330);
    EXPECT_EQ(AboutWindow.clientWidth, 374);
    EXPECT_EQ(AboutWindow.clientHeight, 228);
}

TEST(Layout, HostListColumns) {
    ASSERT_EQ(HostListColumns.size(), 2u);
    EXPECT_EQ(HostListColumns[0].title, "IP地址");
    EXPECT_EQ(HostListColumns[0].width, 200);
    EXPECT_EQ(HostListColumns[0].align, Align::Left);
    EXPECT_EQ(HostListColumns[1].title, "延迟(ms)");
    EXPECT_EQ(HostListColumns[1].width, 80);
    EXPECT_EQ(HostListColumns[1].align, Align::Centre);
}

TEST(Layout, AccessKeys) {
    EXPECT_EQ(AccessKeyOf(SpecOf(Control::Ping).text), 'P');
    EXPECT_EQ(AccessKeyOf(SpecOf(Control::搜索).text), 'S');
    EXPECT_EQ(AccessKeyOf(SpecOf(Control::停止搜索).text), 'E');
    EXPECT_EQ(AccessKeyOf(SpecOf(Control::显示在线主机).text), 0);
    EXPECT_EQ(AccessKeyOf("a&&b"), 0);
    EXPECT_EQ(AccessKeyOf("a&&b&x"), 'X');
    EXPECT_EQ(AccessKeyOf("end&"), 0);
}

// What a frontend relies on when it builds a window from the table.
TEST(Layout, EveryWindowIsWellFormed) {
    for (const WindowSpec* window : {&MainWindow, &AboutWindow}) {
        SCOPED_TRACE(std::string(window->name));
        std::set<std::string_view> names;
        std::set<int> tabOrders;
        for (const ControlSpec& spec : window->controls) {
            EXPECT_TRUE(names.insert(NameOf(spec)).second) << NameOf(spec) << " twice";
            if (!spec.parent.empty()) {
                // A parent comes before its children, so it exists when they are made.
                EXPECT_TRUE(names.contains(spec.parent)) << NameOf(spec);
            }
            if (spec.tabOrder != NotInTabCycle) {
                EXPECT_TRUE(tabOrders.insert(spec.tabOrder).second) << spec.tabOrder << " twice";
            }
        }
        // The Tab cycle counts from 0 without gaps, in the order of the rows.
        int next = 0;
        for (const ControlSpec& spec : window->controls) {
            if (spec.tabOrder != NotInTabCycle) {
                EXPECT_EQ(spec.tabOrder, next++) << NameOf(spec);
            }
        }
    }
}

TEST(Layout, ControlsAreFoundByNameAndControl) {
    for (const Control control : AllControls) {
        const ControlSpec* found = Find(MainWindow, NameOf(control));
        ASSERT_NE(found, nullptr) << NameOf(control);
        EXPECT_EQ(found, &SpecOf(control));
    }
    EXPECT_EQ(Find(MainWindow, "帮助")->kind, Kind::PictureButton);
    EXPECT_EQ(Find(AboutWindow, "标签1")->text, "获取帮助信息：");
    EXPECT_EQ(Find(MainWindow, "编辑框1"), nullptr);
}

}  // namespace
}  // namespace pelnor::layout
