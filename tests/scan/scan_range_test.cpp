#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan_fakes.h"

namespace pelnor::testing {
namespace {

TEST(ScanGlobals, CreatedEmptyAndReleased) {
    OctetTexts = TextArray({"x"});
    StartOctets.At(2) = 9;
    EndOctets.At(4) = 9;

    CreateScanGlobals();
    EXPECT_EQ(OctetTexts, TextArray({"", "", "", ""}));
    EXPECT_EQ(StartOctets, OctetArray{});
    EXPECT_EQ(EndOctets, OctetArray{});

    LoadOctets("10.1.2.3", StartOctets);
    ReleaseScanGlobals();
    EXPECT_EQ(OctetTexts.Count(), 0);
    EXPECT_EQ(StartOctets, OctetArray{});
}

TEST(JoinAddress, WritesFourDecimalParts) {
    EXPECT_EQ(JoinAddress(192, 168, 0, 1), "192.168.0.1");
    EXPECT_EQ(JoinAddress(0, 0, 0, 0), "0.0.0.0");
    EXPECT_EQ(JoinAddress(-1, 300, 7, -2147483647 - 1), "-1.300.7.-2147483648");
}

struct DefaultCase {
    std::vector<Text> local;
    std::vector<std::string> log;
    std::array<std::int32_t, 4> start;
};

class DefaultRange : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultRange, FromTheFirstLocalAddress) {
    ScanRig rig;
    rig.addresses.addresses = GetParam().local;

    SetDefaultRange(rig.ports);

    EXPECT_EQ(rig.window.Log(), GetParam().log);
    for (std::int32_t position = 1; position <= 4; ++position) {
        EXPECT_EQ(StartOctets.At(position), GetParam().start[position - 1]) << position;
    }
    EXPECT_EQ(EndOctets, OctetArray{});
    EXPECT_TRUE(rig.echo.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultRange,
    ::testing::Values(
        DefaultCase{{"192.168.0.23"},
                    {"WriteText 在线主机数 本机IP：192.168.0.23", "WriteText 起始地址 192.168.0.1",
                     "WriteText 终止地址 192.168.0.255"},
                    {192, 168, 0, 1}},
        DefaultCase{{"10.20.30.40", "192.168.0.23", "127.0.0.1"},
                    {"WriteText 在线主机数 本机IP：10.20.30.40", "WriteText 起始地址 10.20.30.1",
                     "WriteText 终止地址 10.20.30.255"},
                    {10, 20, 30, 1}},
        // The parts pass through numbers, so the boxes get plain decimals.
        DefaultCase{{"010.001.000.099"},
                    {"WriteText 在线主机数 本机IP：010.001.000.099", "WriteText 起始地址 10.1.0.1",
                     "WriteText 终止地址 10.1.0.255"},
                    {10, 1, 0, 1}},
        // No address: the boxes stay blank and the range untouched.
        DefaultCase{{}, {"WriteText 在线主机数 未能获取本机IP地址。"}, {0, 0, 0, 0}}));

TEST(DefaultRange, BoxesAndGlobalsAfterwards) {
    ScanRig rig;
    rig.addresses.addresses = {"192.168.0.23", "10.0.0.5"};

    SetDefaultRange(rig.ports);

    EXPECT_EQ(rig.window.ReadText(Control::起始地址), "192.168.0.1");
    EXPECT_EQ(rig.window.ReadText(Control::终止地址), "192.168.0.255");
    EXPECT_EQ(OctetTexts, TextArray({"192", "168", "0", "23"}));
}

TEST(DefaultRange, WithoutAnAddressTheBoxesStayBlank) {
    ScanRig rig;

    SetDefaultRange(rig.ports);

    EXPECT_EQ(rig.window.ReadText(Control::起始地址), "");
    EXPECT_EQ(rig.window.ReadText(Control::终止地址), "");
    EXPECT_EQ(rig.Status(), "未能获取本机IP地址。");
}

struct LoadCase {
    const char* text;
    std::int32_t parts;
    std::array<std::int32_t, 4> octets;
};

class Load : public ::testing::TestWithParam<LoadCase> {};

TEST_P(Load, SetsAllFourPositions) {
    CreateScanGlobals();
    OctetArray target;
    target.At(1) = 77;

    LoadOctets(GetParam().text, target);

    EXPECT_EQ(OctetTexts.Count(), GetParam().parts);
    for (std::int32_t position = 1; position <= 4; ++position) {
        EXPECT_EQ(target.At(position), GetParam().octets[position - 1]) << position;
    }
    ReleaseScanGlobals();
}

INSTANTIATE_TEST_SUITE_P(Cases, Load,
                         ::testing::Values(LoadCase{"192.168.1.20", 4, {192, 168, 1, 20}},
                                           LoadCase{"0.0.0.40", 4, {0, 0, 0, 40}},
                                           LoadCase{"a.b.c.d.e", 4, {0, 0, 0, 0}},
                                           LoadCase{"1.2.3.4.5", 4, {1, 2, 3, 4}},
                                           // Parts the split did not give read as 0.
                                           LoadCase{"", 0, {0, 0, 0, 0}},
                                           LoadCase{"7.8", 2, {7, 8, 0, 0}}));

TEST(FixEndAddress, EndBelowStartBecomes255AndTheBoxIsRewritten) {
    ScanRig rig;
    LoadOctets("10.0.0.20", StartOctets);
    LoadOctets("172.16.5.5", EndOctets);

    FixEndAddress(rig.window);

    EXPECT_EQ(EndOctets.At(4), 255);
    EXPECT_EQ(EndOctets.At(1), 172);  // read, never used
    EXPECT_EQ(rig.window.Log(), (std::vector<std::string>{"WriteText 终止地址 10.0.0.255"}));

    LoadOctets("10.0.0.20", EndOctets);
    FixEndAddress(rig.window);
    EXPECT_EQ(EndOctets.At(4), 20);
    EXPECT_EQ(rig.window.Log().back(), "WriteText 终止地址 10.0.0.20");
}

}  // namespace
}  // namespace pelnor::testing
