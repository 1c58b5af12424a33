#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe/echo_probe.h"
#include "scan_fakes.h"

namespace pelnor::testing {
namespace {

using Lines = std::vector<std::string>;

Lines Attempt(int attempt, const std::string& result, int position) {
    return {"WriteText 在线主机数 正在进行Ping操作，当前第" + std::to_string(attempt) + "次。",
            "ProcessPendingEvents",
            "ReadText 网络地址 = host.test",
            "EchoProbe host.test 10000 = " + result,
            "ReadProgressPosition = " + std::to_string(position),
            "WriteProgressPosition " + std::to_string(position + 1)};
}

TEST(PingSeries, FourRequestsWholeSequence) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "host.test");
    rig.window.TypeText(Control::连通次数, "4");
    rig.echo.Answer("host.test", {12, -1, 15, 14});

    RunPingSeries(rig.ports);

    Lines expected = {"SetDisabled Ping 1",
                      "SetDisabled 搜索 1",
                      "WriteText 在线主机数 正在进行Ping操作……",
                      "ReadText 连通次数 = 4",
                      "WriteText 连通次数 4",
                      "ReadText 连通次数 = 4",
                      "ReadText 网络地址 = host.test",
                      "ReadText 连通次数 = 4",
                      "WriteProgressPosition 1",
                      "WriteProgressMaximum 4"};
    const std::vector<std::string> results = {"12", "-1", "15", "14"};
    for (int attempt = 1; attempt <= 4; ++attempt) {
        const Lines lines = Attempt(attempt, results[attempt - 1], attempt);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    expected.insert(expected.end(),
                    {"WriteText 在线主机数 完成Ping操作：共3次，平均：13ms。",
                     "WriteProgressPosition 1", "SetDisabled Ping 0", "SetDisabled 搜索 0"});
    EXPECT_EQ(rig.window.Log(), expected);
    EXPECT_EQ(rig.window.Progress().ReadPosition(), 1);
    EXPECT_EQ(rig.window.Progress().Maximum(), 4);
}

struct CountCase {
    const char* typed;
    std::vector<std::string> shown;
    std::size_t requests;
};

class CountBox : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountBox, IsNormalisedAndGivesTheRequests) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "host.test");
    rig.window.TypeText(Control::连通次数, T(GetParam().typed));

    RunPingSeries(rig.ports);

    EXPECT_EQ(TextsWritten(rig.window, Control::连通次数), GetParam().shown);
    EXPECT_EQ(rig.echo.Calls().size(), GetParam().requests);
    for (const ScriptedEcho::Call& call : rig.echo.Calls()) {
        EXPECT_EQ(call.timeoutMs, DefaultEchoTimeoutMs);
    }
    EXPECT_EQ(rig.Status(), "-_-||  网络主机当前不在线。");
}

INSTANTIATE_TEST_SUITE_P(Cases, CountBox,
                         ::testing::Values(CountCase{"0", {"0", "3"}, 3}, CountCase{"-5", {"5"}, 5},
                                           CountCase{"", {"0", "3"}, 3},
                                           CountCase{"２", {"2"}, 2}));

struct ReplyCase {
    std::vector<std::int32_t> results;
    const char* summary;
};

class Replies : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Replies, AverageOfTheReplies) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "host.test");
    rig.window.TypeText(Control::连通次数, std::to_string(GetParam().results.size()));
    rig.echo.Answer("host.test", GetParam().results);

    RunPingSeries(rig.ports);

    EXPECT_EQ(rig.Status(), GetParam().summary);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Replies,
    ::testing::Values(ReplyCase{{0, 0}, "完成Ping操作：共2次，平均：0ms。"},
                      ReplyCase{{-1, 10, -1, 11}, "完成Ping操作：共2次，平均：10ms。"},
                      ReplyCase{{12, -1, 15, 14}, "完成Ping操作：共3次，平均：13ms。"},
                      ReplyCase{{-1, -1, -1}, "-_-||  网络主机当前不在线。"}));

TEST(PingSeries, EmptyHostBoxSendsNothing) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "");
    rig.window.TypeText(Control::连通次数, "");
    rig.window.WriteProgressMaximum(40);
    rig.window.WriteProgressPosition(9);
    rig.window.ClearLog();

    RunPingSeries(rig.ports);

    EXPECT_EQ(
        rig.window.Log(),
        (Lines{"SetDisabled Ping 1", "SetDisabled 搜索 1",
               "WriteText 在线主机数 正在进行Ping操作……", "ReadText 连通次数 = ",
               "WriteText 连通次数 0", "ReadText 连通次数 = 0", "WriteText 连通次数 3",
               "ReadText 网络地址 = ", "WriteText 在线主机数 网络地址为空，不能进行Ping操作。",
               "SetDisabled Ping 0", "SetDisabled 搜索 0"}));
    EXPECT_TRUE(rig.echo.Calls().empty());
    EXPECT_EQ(rig.events.Pumps(), 0);
    EXPECT_EQ(rig.window.Progress().ReadPosition(), 9);
    EXPECT_EQ(rig.window.Progress().Maximum(), 40);
}

TEST(PingSeries, ABoxOfBlanksIsProbed) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, " ");
    rig.window.TypeText(Control::连通次数, "1");

    RunPingSeries(rig.ports);

    ASSERT_EQ(rig.echo.Calls().size(), 1u);
    EXPECT_EQ(rig.echo.Calls()[0].host, " ");
}

TEST(PingSeries, ReadsTheHostBoxForEveryRequest) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "first.test");
    rig.window.TypeText(Control::连通次数, "3");
    rig.echo.Answer("second.test", {4});
    rig.events.At(2, [&] { rig.window.TypeText(Control::网络地址, "second.test"); });
    rig.events.At(3, [&] {
        rig.window.TypeText(Control::网络地址, "");
        rig.window.TypeText(Control::连通次数, "9");  // the count is fixed already
    });

    RunPingSeries(rig.ports);

    ASSERT_EQ(rig.echo.Calls().size(), 3u);
    EXPECT_EQ(rig.echo.Calls()[0].host, "first.test");
    EXPECT_EQ(rig.echo.Calls()[1].host, "second.test");
    EXPECT_EQ(rig.echo.Calls()[2].host, "");
    EXPECT_EQ(rig.Status(), "完成Ping操作：共1次，平均：4ms。");
}

TEST(PingSeries, LeavesTheSweepAlone) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "host.test");
    rig.window.SetDisabled(Control::停止搜索, 1);
    RunFlag = 1;
    rig.window.ClearLog();

    RunPingSeries(rig.ports);

    EXPECT_EQ(RunFlag, 1);
    for (const std::string& line : rig.window.Log()) {
        EXPECT_EQ(line.find("停止搜索"), std::string::npos) << line;
    }
    EXPECT_TRUE(rig.window.IsDisabled(Control::停止搜索));
    EXPECT_FALSE(rig.window.IsDisabled(Control::Ping));
    EXPECT_FALSE(rig.window.IsDisabled(Control::搜索));
}

TEST(PingSeries, NoIcmpPermissionIsSaidInsteadOfNotOnline) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "127.0.0.1");
    rig.echo.LackPermission();

    RunPingSeries(rig.ports);

    EXPECT_EQ(rig.echo.Calls().size(), 3u);
    EXPECT_EQ(rig.Status(), "无法Ping：本程序无权使用ICMP。");
}

// The quit request seen in a pump ends the series there: the host box of a
// window that has gone is never read, and nothing more is sent.
TEST(PingSeries, SendsNothingAfterThePumpThatSawTheQuit) {
    for (const int pump : {1, 2, 10}) {
        SCOPED_TRACE(pump);
        ScanRig rig;
        rig.window.TypeText(Control::网络地址, "host.test");
        rig.window.TypeText(Control::连通次数, "10");
        rig.events.At(pump, [&] { rig.events.quitting = true; });

        RunPingSeries(rig.ports);

        EXPECT_EQ(rig.echo.Calls().size(), static_cast<std::size_t>(pump - 1));
        EXPECT_EQ(rig.events.Pumps(), pump);
        const auto& log = rig.window.Log();
        const auto lastPump = std::find(log.rbegin(), log.rend(), "ProcessPendingEvents");
        ASSERT_NE(lastPump, log.rend());
        EXPECT_TRUE(std::none_of(log.rbegin(), lastPump, [](const std::string& line) {
            return line.rfind("EchoProbe", 0) == 0 || line.rfind("ReadText 网络地址", 0) == 0;
        }));
        EXPECT_EQ(log.back(), "SetDisabled 搜索 0");
    }
}

TEST(PingSeries, QuitDuringARequestEndsAtTheNextPump) {
    ScanRig rig;
    rig.window.TypeText(Control::网络地址, "host.test");
    rig.window.TypeText(Control::连通次数, "10");
    rig.echo.During(2, [&] { rig.events.quitting = true; });

    RunPingSeries(rig.ports);

    EXPECT_EQ(rig.echo.Calls().size(), 2u);
    EXPECT_EQ(rig.events.Pumps(), 3);
}

}  // namespace
}  // namespace pelnor::testing
