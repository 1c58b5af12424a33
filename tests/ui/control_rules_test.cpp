#include "ui/layout/control_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "testbed/paste_cases.h"

namespace pelnor {
namespace {

constexpr auto Blank = std::nullopt;

struct WriteCase {
    const char* text;
    AddressFields fields;
};

class AddressWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(AddressWrite, FieldsFromText) {
    EXPECT_EQ(AddressFieldsFromText(GetParam().text), GetParam().fields) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AddressWrite,
    ::testing::Values(WriteCase{"10.0.0.1", {10, 0, 0, 1}}, WriteCase{"", {}},
                      WriteCase{"10.0.0.300", {}}, WriteCase{"  10 . 0 .0 . 1 ", {10, 0, 0, 1}},
                      WriteCase{"\t10.0.0.1\r\n", {10, 0, 0, 1}},
                      WriteCase{"10.0.0", {}},               // fewer than three dots
                      WriteCase{"1.2.3.4.5", {1, 2, 3, 4}},  // the fourth part is "4.5"
                      WriteCase{"1.2.3.4x", {1, 2, 3, 4}}, WriteCase{"a.b.c.d", {0, 0, 0, 0}},
                      WriteCase{"...", {0, 0, 0, 0}}, WriteCase{"+1.-0.3.4", {1, 0, 3, 4}},
                      WriteCase{"-1.0.0.0", {}}, WriteCase{"0.0.0.256", {}},
                      WriteCase{"255.255.255.255", {255, 255, 255, 255}},
                      WriteCase{"1.2.3.99999999999999999999", {}},
                      WriteCase{"1. 2.3.- 4", {1, 2, 3, 0}}));

class AddressPaste : public ::testing::TestWithParam<testing::PasteCase> {};

TEST_P(AddressPaste, FillsAllFieldsOnlyFromAWholeAddress) {
    const testing::PasteCase& row = GetParam();
    const std::optional<AddressFields> fields = PastedAddress(row.pasted);
    ASSERT_EQ(fields.has_value(), row.whole);
    if (fields) {
        EXPECT_EQ(AddressFieldsToText(*fields), row.read);
    }
    EXPECT_EQ(FieldTakesPaste(row.pasted),
              !row.whole && std::string(row.read) != testing::BeforePaste);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressPaste, ::testing::ValuesIn(testing::PasteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AddressPaste, ManyDigitsAreRefusedWithoutOverflow) {
    EXPECT_FALSE(PastedAddress("99999999999999999999.1.2.3"));
    EXPECT_FALSE(PastedAddress("1.2.3.4294967306"));
}

TEST(AddressRead, BlankBoxIsEmptyTextAndBlankFieldsReadAsZero) {
    EXPECT_EQ(AddressFieldsToText({}), "");
    EXPECT_EQ(AddressFieldsToText({192, 168, Blank, Blank}), "192.168.0.0");
    EXPECT_EQ(AddressFieldsToText({Blank, Blank, Blank, 40}), "0.0.0.40");
    EXPECT_EQ(AddressFieldsToText({10, 0, 0, 1}), "10.0.0.1");
}

TEST(AddressRead, WhatIsWrittenReadsBack) {
    for (const char* text : {"0.0.0.0", "10.20.30.40", "255.255.255.255"}) {
        EXPECT_EQ(AddressFieldsToText(AddressFieldsFromText(text)), text);
    }
}

struct ProgressCase {
    std::int32_t maximum;
    std::int32_t position;
    std::int32_t storedMaximum;
    std::int32_t read;
    std::int32_t low;
    std::int32_t high;
    std::int32_t shown;
};

class Progress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(Progress, StoresLimitsAndShows) {
    ProgressRule bar;
    bar.WriteMaximum(GetParam().maximum);
    bar.WritePosition(GetParam().position);
    EXPECT_EQ(bar.Maximum(), GetParam().storedMaximum);
    EXPECT_EQ(bar.ReadPosition(), GetParam().read);
    EXPECT_EQ(bar.RangeLow(), GetParam().low);
    EXPECT_EQ(bar.RangeHigh(), GetParam().high);
    EXPECT_EQ(bar.ShownPosition(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, Progress,
                         ::testing::Values(
                             // Maximum 0 then position 1: range 0 to 1, shows 0, reads 1.
                             ProgressCase{0, 1, 0, 1, 0, 1, 0},
                             // Position 0: empty at the minimum, reads 0.
                             ProgressCase{100, 0, 100, 0, 1, 100, 1},
                             ProgressCase{254, 300, 254, 300, 1, 254, 254},
                             ProgressCase{254, 40000, 254, 32767, 1, 254, 254},
                             ProgressCase{254, -5, 254, 0, 1, 254, 1},
                             ProgressCase{-7, 3, 0, 3, 0, 1, 0},
                             ProgressCase{50000, 20000, 32767, 20000, 1, 32767, 20000}));

TEST(Progress, StartsAtMaximum100AndPosition0) {
    const ProgressRule bar;
    EXPECT_EQ(bar.Maximum(), 100);
    EXPECT_EQ(bar.ReadPosition(), 0);
    EXPECT_EQ(bar.ShownPosition(), 1);
}

TEST(ShortInteger, ContentOnLeavingTheBox) {
    const std::pair<const char*, const char*> cases[] = {
        {"100", "100"}, {"99999", "32767"}, {"-99999", "-32768"}, {"007", "7"},       {"0", ""},
        {"-0", ""},     {"", ""},           {"abc", ""},          {"  -12x3", "-12"}, {"+5", "5"},
        {"12 3", "12"}, {"- 5", ""}};
    for (const auto& [content, result] : cases) {
        EXPECT_EQ(ShortIntegerText(content), result) << content;
    }
}

}  // namespace
}  // namespace pelnor
