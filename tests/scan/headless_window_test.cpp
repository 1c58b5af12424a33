#include "testbed/headless_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_codec.h"

namespace pelnor {
namespace {

using Lines = std::vector<std::string>;

TEST(HeadlessWindow, StartsAsTheWindowIsCreated) {
    HeadlessWindow window;
    EXPECT_EQ(window.ReadText(Control::延迟), "100");
    EXPECT_EQ(window.ReadText(Control::连通次数), "3");
    EXPECT_EQ(window.ReadText(Control::网络地址), "www.example.com");
    EXPECT_EQ(window.ReadText(Control::在线主机数), "Tavrix");
    EXPECT_EQ(window.ReadText(Control::起始地址), "");
    EXPECT_EQ(window.IsChecked(Control::显示在线主机), 1);
    EXPECT_EQ(window.HostRowCount(), 0);
    EXPECT_EQ(window.ReadProgressPosition(), 0);
    EXPECT_EQ(window.Progress().Maximum(), 100);
    EXPECT_FALSE(window.IsDisabled(Control::停止搜索));
}

TEST(HeadlessWindow, AddressBoxesFollowTheBoxRules) {
    HeadlessWindow window;
    window.WriteText(Control::起始地址, " 10 . 0 .0. 1 ");
    EXPECT_EQ(window.ReadText(Control::起始地址), "10.0.0.1");
    window.WriteText(Control::起始地址, "10.0.0.300");
    EXPECT_EQ(window.ReadText(Control::起始地址), "");
    window.TypeAddress(Control::终止地址, {192, 168, std::nullopt, std::nullopt});
    EXPECT_EQ(window.ReadText(Control::终止地址), "192.168.0.0");
    EXPECT_EQ(window.ReadText(Control::起始地址), "");
}

TEST(HeadlessWindow, HostRows) {
    HeadlessWindow window;
    window.ClearHostList();
    EXPECT_EQ(window.HostRowCount(), 0);
    EXPECT_EQ(window.AppendHostRow("10.0.0.1", 0), 0);
    EXPECT_EQ(window.AppendHostRow("10.0.0.2", -5), 1);
    window.SetHostCell(window.HostRowCount() - 1, 1, "-1");
    window.SetHostCell(window.HostRowCount(), 1, "x");  // no such row
    window.SetHostCell(0, 2, "x");                      // no such column
    window.SetHostCell(-1, 0, "x");
    window.SetHostCell(0, 0, "renamed");

    ASSERT_EQ(window.Rows().size(), 2u);
    EXPECT_EQ(window.Rows()[0].icon, 0);
    EXPECT_EQ(window.Rows()[0].cells, (std::array<Text, 2>{"renamed", ""}));
    EXPECT_EQ(window.Rows()[1].icon, -1);
    EXPECT_EQ(window.Rows()[1].cells, (std::array<Text, 2>{"10.0.0.2", "-1"}));
    window.ClearHostList();
    EXPECT_EQ(window.HostRowCount(), 0);
}

TEST(HeadlessWindow, RecordsEveryOperationInUtf8) {
    HeadlessWindow window;
    window.WriteText(Control::在线主机数, Utf8ToText("开始搜索……"));
    window.SetDisabled(Control::搜索, 1);
    window.TypeText(Control::延迟, "7");  // the user's typing is no operation
    window.ReadText(Control::延迟);
    window.IsChecked(Control::显示在线主机);
    window.AppendHostRow("10.0.0.1", 1);
    window.HostRowCount();
    window.SetHostCell(0, 1, "-1");
    window.WriteProgressMaximum(254);
    window.WriteProgressPosition(300);
    window.ReadProgressPosition();
    window.ClearHostList();

    EXPECT_EQ(window.Log(),
              (Lines{"WriteText 在线主机数 开始搜索……", "SetDisabled 搜索 1", "ReadText 延迟 = 7",
                     "IsChecked 显示在线主机 = 1", "AppendHostRow 10.0.0.1 1 = 0",
                     "HostRowCount = 1", "SetHostCell 0 1 -1", "WriteProgressMaximum 254",
                     "WriteProgressPosition 300", "ReadProgressPosition = 300", "ClearHostList"}));
    EXPECT_EQ(window.TextOf(Control::在线主机数), Utf8ToText("开始搜索……"));
    EXPECT_EQ(window.Progress().ShownPosition(), 254);
}

TEST(HeadlessWindow, WithoutRecordingKeepsStateOnly) {
    HeadlessWindow window(false);
    window.WriteText(Control::延迟, "250");
    window.Note("ignored");
    window.SetDisabled(Control::Ping, 1);
    EXPECT_TRUE(window.Log().empty());
    EXPECT_EQ(window.TextOf(Control::延迟), "250");
    EXPECT_TRUE(window.IsDisabled(Control::Ping));
}

TEST(ControlNames, AreTheLayoutNames) {
    EXPECT_EQ(NameOf(Control::起始地址), "起始地址");
    EXPECT_EQ(NameOf(Control::显示在线主机), "显示在线主机");
    EXPECT_EQ(NameOf(Control::在线主机数), "在线主机数");
    EXPECT_EQ(NameOf(Control::Ping), "Ping");
    EXPECT_EQ(NameOf(Control::停止搜索), "停止搜索");
}

}  // namespace
}  // namespace pelnor
