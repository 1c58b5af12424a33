#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_fakes.h"

namespace pelnor::testing {
namespace {

using Lines = std::vector<std::string>;

// The lines of one pass that lists its host.
Lines ListedPass(const std::string& address, int icon, int row, const std::string& result,
                 int position, int timeout = 100) {
    return {"ProcessPendingEvents",
            "WriteText 在线主机数 连接：" + address + "……",
            "EchoProbe " + address + " " + std::to_string(timeout) + " = " + result,
            "AppendHostRow " + address + " " + std::to_string(icon) + " = " + std::to_string(row),
            "HostRowCount = " + std::to_string(row + 1),
            "SetHostCell " + std::to_string(row) + " 1 " + result,
            "ReadProgressPosition = " + std::to_string(position),
            "WriteProgressPosition " + std::to_string(position + 1)};
}

Lines Concat(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(Sweep, ThreeAddressesWholeSequence) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.3");
    rig.window.SetChecked(false);
    rig.echo.Answer("10.0.0.1", {5});
    rig.echo.Answer("10.0.0.3", {0});

    RunSweep(rig.ports);

    const Lines expected = Concat({
        {"ClearHostList", "SetDisabled 搜索 1", "SetDisabled Ping 1", "SetDisabled 停止搜索 0",
         "ReadText 起始地址 = 10.0.0.1", "ReadText 延迟 = 100", "WriteText 延迟 100",
         "ReadText 延迟 = 100", "ReadText 延迟 = 100", "WriteText 在线主机数 开始搜索……",
         "IsChecked 显示在线主机 = 0", "ReadText 终止地址 = 10.0.0.3",
         "WriteText 终止地址 10.0.0.3", "WriteProgressMaximum 2"},
        ListedPass("10.0.0.1", 0, 0, "5", 0),
        ListedPass("10.0.0.2", 1, 1, "-1", 1),
        ListedPass("10.0.0.3", 0, 2, "0", 2),
        {"WriteProgressPosition 0", "IsChecked 显示在线主机 = 0", "HostRowCount = 3",
         "WriteText 在线主机数 搜索完成，此次搜索主机数：3。", "SetDisabled 搜索 0",
         "SetDisabled Ping 0", "SetDisabled 停止搜索 1"},
    });
    EXPECT_EQ(rig.window.Log(), expected);
    EXPECT_EQ(RunFlag, 1);
    EXPECT_FALSE(rig.window.IsDisabled(Control::搜索));
    EXPECT_FALSE(rig.window.IsDisabled(Control::Ping));
    EXPECT_TRUE(rig.window.IsDisabled(Control::停止搜索));
}

TEST(Sweep, OnlyAnsweringListsAnswersAndCountsThem) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.3");
    rig.echo.Answer("10.0.0.2", {7});

    RunSweep(rig.ports);

    const Lines silentPass1 = {"ProcessPendingEvents", "WriteText 在线主机数 连接：10.0.0.1……",
                               "EchoProbe 10.0.0.1 100 = -1", "ReadProgressPosition = 0",
                               "WriteProgressPosition 1"};
    const Lines silentPass3 = {"ProcessPendingEvents", "WriteText 在线主机数 连接：10.0.0.3……",
                               "EchoProbe 10.0.0.3 100 = -1", "ReadProgressPosition = 2",
                               "WriteProgressPosition 3"};
    const Lines& log = rig.window.Log();
    const Lines loop(std::find(log.begin(), log.end(), "ProcessPendingEvents"), log.end());
    EXPECT_EQ(loop,
              Concat({silentPass1,
                      ListedPass("10.0.0.2", 0, 0, "7", 1),
                      silentPass3,
                      {"WriteProgressPosition 0", "IsChecked 显示在线主机 = 1", "HostRowCount = 1",
                       "WriteText 在线主机数 搜索完成，在线主机数：1。", "SetDisabled 搜索 0",
                       "SetDisabled Ping 0", "SetDisabled 停止搜索 1"}}));
}

struct FullRangeCase {
    bool onlyAnswering;
    std::size_t rows;
    const char* summary;
};

class FullRangeSilent : public ::testing::TestWithParam<FullRangeCase> {};

TEST_P(FullRangeSilent, ListsAndSummarises) {
    ScanRig rig;
    rig.Range("192.168.7.1", "192.168.7.255");
    rig.window.SetChecked(GetParam().onlyAnswering);

    RunSweep(rig.ports);

    ASSERT_EQ(rig.echo.Calls().size(), 255u);
    for (int i = 0; i < 255; ++i) {
        EXPECT_EQ(rig.echo.Calls()[i].host, "192.168.7." + std::to_string(i + 1));
        EXPECT_EQ(rig.echo.Calls()[i].timeoutMs, 100);
    }
    ASSERT_EQ(rig.window.Rows().size(), GetParam().rows);
    for (std::size_t i = 0; i < rig.window.Rows().size(); ++i) {
        const HeadlessWindow::HostRow& row = rig.window.Rows()[i];
        EXPECT_EQ(row.icon, 1);
        EXPECT_EQ(row.cells[0], "192.168.7." + std::to_string(i + 1));
        EXPECT_EQ(row.cells[1], "-1");
    }
    EXPECT_EQ(rig.window.Progress().Maximum(), 254);
    EXPECT_EQ(rig.window.Progress().ReadPosition(), 0);
    EXPECT_EQ(rig.Status(), GetParam().summary);
    EXPECT_EQ(rig.events.Pumps(), 255);
}

INSTANTIATE_TEST_SUITE_P(Cases, FullRangeSilent,
                         ::testing::Values(FullRangeCase{false, 255,
                                                         "搜索完成，此次搜索主机数：255。"},
                                           FullRangeCase{true, 0, "搜索完成，在线主机数：0。"}));

struct RangeCase {
    const char* start;
    AddressFields end;
    const char* endBoxAfter;
    std::int32_t endLast;
    std::vector<std::string> probed;
    std::int32_t progressMaximum;
};

class SweepRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SweepRange, ProbesTheRangeTheEndBoxShows) {
    ScanRig rig;
    rig.window.TypeAddress(Control::起始地址, AddressFieldsFromText(GetParam().start));
    rig.window.TypeAddress(Control::终止地址, GetParam().end);

    RunSweep(rig.ports);

    std::vector<std::string> probed;
    for (const ScriptedEcho::Call& call : rig.echo.Calls()) {
        probed.push_back(call.host);
    }
    if (probed.size() > 3) {
        probed.erase(probed.begin() + 2, probed.end() - 1);  // first two and the last
    }
    EXPECT_EQ(probed, GetParam().probed);
    EXPECT_EQ(rig.window.ReadText(Control::终止地址), GetParam().endBoxAfter);
    EXPECT_EQ(EndOctets.At(4), GetParam().endLast);
    EXPECT_EQ(rig.window.Progress().Maximum(), GetParam().progressMaximum);
}

constexpr auto Blank = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, SweepRange,
    ::testing::Values(
        // One address: the end box is rewritten with the same address.
        RangeCase{"10.0.0.20", {10, 0, 0, 20}, "10.0.0.20", 20, {"10.0.0.20"}, 0},
        // An end below the start runs up to 255.
        RangeCase{"10.0.0.20",
                  {10, 0, 0, 5},
                  "10.0.0.255",
                  255,
                  {"10.0.0.20", "10.0.0.21", "10.0.0.255"},
                  235},
        // Only the end's last part counts.
        RangeCase{
            "10.0.0.7", {172, 16, 5, 9}, "10.0.0.9", 9, {"10.0.0.7", "10.0.0.8", "10.0.0.9"}, 2},
        // Blank fields read as 0: 0.0.0.40.
        RangeCase{"10.0.0.38",
                  {Blank, Blank, Blank, 40},
                  "10.0.0.40",
                  40,
                  {"10.0.0.38", "10.0.0.39", "10.0.0.40"},
                  2},
        RangeCase{"10.0.0.0", {10, 0, 0, 1}, "10.0.0.1", 1, {"10.0.0.0", "10.0.0.1"}, 1},
        RangeCase{"10.0.0.255", {10, 0, 0, 3}, "10.0.0.255", 255, {"10.0.0.255"}, 0}));

struct DelayCase {
    const char* typed;               // UTF-8
    std::vector<std::string> shown;  // what the box is written, in order
    std::int32_t timeout;            // handed to the probe
};

class DelayBox : public ::testing::TestWithParam<DelayCase> {};

TEST_P(DelayBox, IsNormalisedBeforeTheSweep) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.1");
    rig.window.TypeText(Control::延迟, T(GetParam().typed));

    RunSweep(rig.ports);

    EXPECT_EQ(TextsWritten(rig.window, Control::延迟), GetParam().shown);
    ASSERT_EQ(rig.echo.Calls().size(), 1u);
    EXPECT_EQ(rig.echo.Calls()[0].timeoutMs, GetParam().timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DelayBox,
    ::testing::Values(DelayCase{"", {"0", "100"}, 100}, DelayCase{"-250", {"250"}, 250},
                      DelayCase{"0", {"0", "100"}, 100}, DelayCase{"12.7", {"12"}, 12},
                      DelayCase{"１００", {"100"}, 100}, DelayCase{"abc", {"0", "100"}, 100},
                      // Reads back as -2147483648; the probe gets the longest wait it takes.
                      DelayCase{"2147483648", {"2147483648"}, 2147483647}));

TEST(Sweep, StopDuringTheThirdProbeEndsAfterTheFourth) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.9");
    rig.window.SetChecked(false);
    // Clicked while the third probe waits; the next pump handles it.
    rig.echo.During(3, [&] { rig.events.Post([] { StopSweep(); }); });

    RunSweep(rig.ports);

    ASSERT_EQ(rig.echo.Calls().size(), 4u);
    EXPECT_EQ(rig.echo.Calls()[3].host, "10.0.0.4");
    ASSERT_EQ(rig.window.Rows().size(), 4u);
    EXPECT_EQ(rig.window.Rows()[3].cells[0], "10.0.0.4");
    EXPECT_EQ(rig.Status(), "已经停止，此次搜索主机数：4。");
    EXPECT_EQ(RunFlag, 0);
    // The fourth pass runs in full; then the loop ends.
    const Lines& log = rig.window.Log();
    auto fourth = log.begin();
    for (int pumps = 0; pumps < 4; ++fourth) {
        pumps += *fourth == "ProcessPendingEvents" ? 1 : 0;
    }
    EXPECT_EQ(Lines(fourth - 1, log.end()),
              Concat({ListedPass("10.0.0.4", 1, 3, "-1", 3),
                      {"WriteProgressPosition 0", "IsChecked 显示在线主机 = 0", "HostRowCount = 4",
                       "WriteText 在线主机数 已经停止，此次搜索主机数：4。", "SetDisabled 搜索 0",
                       "SetDisabled Ping 0", "SetDisabled 停止搜索 1"}}));
}

TEST(Sweep, StopInTheLastPassStillSaysStopped) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.2");
    rig.events.At(2, [] { StopSweep(); });

    RunSweep(rig.ports);

    EXPECT_EQ(rig.echo.Calls().size(), 2u);
    EXPECT_EQ(rig.Status(), "已经停止，在线主机数：0。");
}

TEST(Sweep, CheckBoxToggledDuringTheSweepChangesOnlyTheSummaryPrefix) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.4");
    rig.echo.Answer("10.0.0.3", {2});
    rig.events.At(2, [&] { rig.window.SetChecked(false); });

    RunSweep(rig.ports);

    ASSERT_EQ(rig.window.Rows().size(), 1u);
    EXPECT_EQ(rig.window.Rows()[0].cells[0], "10.0.0.3");
    EXPECT_EQ(rig.window.Rows()[0].cells[0], "10.0.0.3");
    EXPECT_EQ(rig.window.Rows()[0].icon, 0);
    EXPECT_EQ(rig.Status(), "搜索完成，此次搜索主机数：1。");
}

TEST(Sweep, EditsDuringTheSweepDoNotChangeIt) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.3");
    rig.events.At(1, [&] {
        rig.window.TypeText(Control::延迟, "900");
        rig.window.TypeAddress(Control::起始地址, AddressFieldsFromText("10.9.9.9"));
        rig.window.TypeAddress(Control::终止地址, AddressFieldsFromText("10.9.9.1"));
    });

    RunSweep(rig.ports);

    ASSERT_EQ(rig.echo.Calls().size(), 3u);
    EXPECT_EQ(rig.echo.Calls()[2].host, "10.0.0.3");
    EXPECT_EQ(rig.echo.Calls()[2].timeoutMs, 100);
}

TEST(Sweep, AfterAStoppedSweepTheNextStartsAfresh) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.5");
    rig.window.SetChecked(false);
    rig.events.At(1, [] { StopSweep(); });
    RunSweep(rig.ports);
    ASSERT_EQ(RunFlag, 0);
    ASSERT_EQ(rig.window.Rows().size(), 1u);

    rig.window.ClearLog();
    RunSweep(rig.ports);

    EXPECT_EQ(rig.window.Log().front(), "ClearHostList");
    EXPECT_EQ(RunFlag, 1);
    EXPECT_EQ(rig.window.Rows().size(), 5u);
    EXPECT_EQ(rig.Status(), "搜索完成，此次搜索主机数：5。");
}

TEST(Sweep, CountsOnFromTheProgressThatAPingSeriesLeft) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.3");
    rig.window.TypeText(Control::网络地址, "127.0.0.1");
    rig.window.TypeText(Control::连通次数, "1");
    RunPingSeries(rig.ports);
    ASSERT_EQ(rig.window.Progress().ReadPosition(), 1);

    std::vector<std::int32_t> positions;
    rig.echo.During(2, [&] { positions.push_back(rig.window.Progress().ReadPosition()); });
    rig.echo.During(4, [&] { positions.push_back(rig.window.Progress().ReadPosition()); });
    RunSweep(rig.ports);

    EXPECT_EQ(positions, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(rig.window.Progress().ReadPosition(), 0);
}

struct BlankBoxCase {
    bool startBlank;
    const char* message;
    std::size_t endReads;  // how often the end box was read
};

class BlankBox : public ::testing::TestWithParam<BlankBoxCase> {};

TEST_P(BlankBox, EndsTheStartWithAMessage) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.3");
    rig.window.TypeAddress(GetParam().startBlank ? Control::起始地址 : Control::终止地址, {});
    rig.window.WriteProgressMaximum(50);
    rig.window.WriteProgressPosition(7);
    rig.window.ClearLog();

    RunSweep(rig.ports);

    const Lines& log = rig.window.Log();
    const Lines head = {"ClearHostList", "SetDisabled 搜索 1", "SetDisabled Ping 1",
                        "SetDisabled 停止搜索 0"};
    EXPECT_EQ(Lines(log.begin(), log.begin() + 4), head);
    const Lines tail = {std::string("WriteText 在线主机数 ") + GetParam().message,
                        "SetDisabled 搜索 0", "SetDisabled Ping 0", "SetDisabled 停止搜索 1"};
    EXPECT_EQ(Lines(log.end() - 4, log.end()), tail);
    EXPECT_EQ(log[log.size() - 5],
              GetParam().startBlank ? "WriteText 在线主机数 开始搜索……" : "ReadText 终止地址 = ");
    EXPECT_EQ(std::count(log.begin(), log.end(), "ReadText 终止地址 = "), GetParam().endReads);
    EXPECT_TRUE(rig.echo.Calls().empty());
    EXPECT_EQ(rig.events.Pumps(), 0);
    EXPECT_EQ(rig.window.Progress().Maximum(), 50);
    EXPECT_EQ(rig.window.Progress().ReadPosition(), 7);
    EXPECT_TRUE(rig.window.IsDisabled(Control::停止搜索));
}

INSTANTIATE_TEST_SUITE_P(Cases, BlankBox,
                         ::testing::Values(BlankBoxCase{true, "起始地址为空，不能进行搜索。", 0},
                                           BlankBoxCase{false, "终止地址为空，不能进行搜索。", 1}));

TEST(Sweep, NoIcmpPermissionReplacesTheSummary) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.3");
    rig.window.SetChecked(false);
    rig.echo.LackPermission();

    RunSweep(rig.ports);

    EXPECT_EQ(rig.echo.Calls().size(), 3u);
    EXPECT_EQ(rig.window.Rows().size(), 3u);
    EXPECT_EQ(rig.Status(), "无法Ping：本程序无权使用ICMP。");
    EXPECT_EQ(rig.window.Log().back(), "SetDisabled 停止搜索 1");
}

// The pump in which the quit request came is the last thing of the loop:
// nothing is probed after it. The close handler also stops the sweep.
TEST(Sweep, SendsNothingAfterThePumpThatSawTheQuit) {
    for (const bool alsoStopped : {true, false}) {
        for (const int pump : {1, 2, 5}) {
            SCOPED_TRACE(::testing::Message() << "pump " << pump << " stopped " << alsoStopped);
            ScanRig rig;
            rig.Range("10.0.0.1", "10.0.0.200");
            rig.events.At(pump, [&] {
                if (alsoStopped) {
                    StopSweep();
                }
                rig.events.quitting = true;
            });

            RunSweep(rig.ports);

            EXPECT_EQ(rig.echo.Calls().size(), static_cast<std::size_t>(pump - 1));
            EXPECT_EQ(rig.events.Pumps(), pump);
            const auto& log = rig.window.Log();
            const auto lastPump = std::find(log.rbegin(), log.rend(), "ProcessPendingEvents");
            ASSERT_NE(lastPump, log.rend());
            EXPECT_TRUE(std::none_of(log.rbegin(), lastPump, [](const std::string& line) {
                return line.rfind("EchoProbe", 0) == 0 || line.rfind("AppendHostRow", 0) == 0;
            }));
            EXPECT_EQ(log.back(), "SetDisabled 停止搜索 1");
        }
    }
}

TEST(Sweep, QuitDuringAProbeEndsAtTheNextPump) {
    ScanRig rig;
    rig.Range("10.0.0.1", "10.0.0.200");
    rig.echo.Answer("10.0.0.3", {5});
    rig.echo.During(3, [&] { rig.events.quitting = true; });

    RunSweep(rig.ports);

    // The third probe's row is still added; the fourth pass never probes.
    EXPECT_EQ(rig.echo.Calls().size(), 3u);
    ASSERT_EQ(rig.window.Rows().size(), 1u);
    EXPECT_EQ(rig.window.Rows()[0].cells[0], "10.0.0.3");
    EXPECT_EQ(rig.window.Rows()[0].cells[0], "10.0.0.3");
    EXPECT_EQ(rig.events.Pumps(), 4);
}

}  // namespace
}  // namespace pelnor::testing
