#include "core/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pelnor {
namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr std::int32_t IntMin = std::numeric_limits<std::int32_t>::min();

// --- TextToInt ---

struct TextToIntRow {
    std::string text;
    std::int32_t expected;
};

void PrintTo(const TextToIntRow& row, std::ostream* os) {
    *os << ::testing::PrintToString(row.text) << " -> " << row.expected;
}

class core_values_TextToInt : public ::testing::TestWithParam<TextToIntRow> {};

TEST_P(core_values_TextToInt, Reads) {
    EXPECT_EQ(TextToInt(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, core_values_TextToInt,
    ::testing::Values(TextToIntRow{"100", 100}, TextToIntRow{"-50", -50}, TextToIntRow{"+7", 7},
                      TextToIntRow{"12.7", 12}, TextToIntRow{" 42abc", 42},
                      TextToIntRow{"\t\n 9", 9}, TextToIntRow{"007", 7}, TextToIntRow{"abc", 0},
                      TextToIntRow{"", 0}, TextToIntRow{"- 5", 0}, TextToIntRow{"+-5", 0},
                      TextToIntRow{"0x1F", 0}, TextToIntRow{"1e3", 1},
                      TextToIntRow{"\xA3\xB1\xA3\xB0\xA3\xB0", 100},
                      TextToIntRow{"\xA3\xAD\xA3\xB5", -5},
                      TextToIntRow{"\xA1\xA1"
                                   "8",
                                   8},
                      TextToIntRow{"2147483647", 2147483647}, TextToIntRow{"2147483648", IntMin},
                      TextToIntRow{"-2147483648", IntMin}, TextToIntRow{"4294967296", 0},
                      TextToIntRow{"4294967297", 1}));

INSTANTIATE_TEST_SUITE_P(Edges, core_values_TextToInt,
                         ::testing::Values(
                             // Every blank byte, then a full-width plus sign.
                             TextToIntRow{"\t\n\v\f\r \xA3\xAB"
                                          "3",
                                          3},
                             // Only blanks.
                             TextToIntRow{"   ", 0},
                             // A blank that is not one: 0x08 stops the scan.
                             TextToIntRow{"\b5", 0},
                             // A trail byte that is an ASCII digit belongs to its character.
                             TextToIntRow{"\x81"
                                          "5",
                                          0},
                             TextToIntRow{"1\xB0\xA1"
                                          "2",
                                          1},
                             // A lead byte at the end is dropped and does not disturb the digits.
                             TextToIntRow{"12\xA3", 12}, TextToIntRow{"\xA3", 0},
                             // Full-width period ends the number like ".".
                             TextToIntRow{"\xA3\xB1\xA3\xAE\xA3\xB9", 1},
                             // Folded characters other than digits are not numbers.
                             TextToIntRow{"\xA1\xEE"
                                          "1",
                                          0},
                             // Wrap-around well past 2^32.
                             TextToIntRow{"99999999999", 1215752191},
                             TextToIntRow{"-4294967297", -1}));

// The saturating reader that the address and delay boxes share.
TEST(core_values, LeadingIntegerSaturatesAtItsBound) {
    struct Case {
        std::string_view text;
        std::int64_t bound;
        std::int64_t value;
    };
    for (const Case& c :
         {Case{" \t-123x", 1000, -123}, Case{"+7.5", 10, 7}, Case{"99999", 256, 256},
          Case{"-99999999999999999999", 32768, -32768}, Case{"", 5, 0}, Case{"- 5", 10, 0},
          Case{"x5", 10, 0}, Case{"0042", 100, 42}}) {
        EXPECT_EQ(LeadingInteger(c.text, c.bound), c.value) << c.text;
    }
}

TEST(core_values, TextToIntOfAbsentTextIsZero) {
    EXPECT_EQ(TextToInt(std::string_view{}), 0);
}

// --- IntToText ---

struct IntToTextRow {
    std::int32_t value;
    std::string expected;
};

void PrintTo(const IntToTextRow& row, std::ostream* os) {
    *os << row.value << " -> " << row.expected;
}

class core_values_IntToText : public ::testing::TestWithParam<IntToTextRow> {};

TEST_P(core_values_IntToText, Writes) {
    EXPECT_EQ(IntToText(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, core_values_IntToText,
                         ::testing::Values(IntToTextRow{0, "0"}, IntToTextRow{-1, "-1"},
                                           IntToTextRow{255, "255"},
                                           IntToTextRow{IntMin, "-2147483648"},
                                           IntToTextRow{2147483647, "2147483647"}));

// --- RealToText ---

struct RealToTextRow {
    double value;
    std::string expected;
};

void PrintTo(const RealToTextRow& row, std::ostream* os) {
    *os << row.value << " -> " << row.expected;
}

class core_values_RealToText : public ::testing::TestWithParam<RealToTextRow> {};

TEST_P(core_values_RealToText, Writes) {
    EXPECT_EQ(RealToText(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, core_values_RealToText,
    ::testing::Values(RealToTextRow{50.0, "50"}, RealToTextRow{15.0, "15"},
                      RealToTextRow{2147483648.0, "2147483648"},
                      RealToTextRow{9999999999999.0, "9999999999999"}, RealToTextRow{0.5, "0.5"},
                      RealToTextRow{12.7, "12.7"}, RealToTextRow{1.0 / 3.0, "0.3333333333333"},
                      RealToTextRow{-2.5, "-2.5"}, RealToTextRow{0.0001, "0.0001"},
                      RealToTextRow{0.00001, "1e-005"}, RealToTextRow{1e13, "1e+013"}));

INSTANTIATE_TEST_SUITE_P(
    Edges, core_values_RealToText,
    ::testing::Values(RealToTextRow{0.0, "0"}, RealToTextRow{-0.0, "-0"}, RealToTextRow{Nan, "nan"},
                      RealToTextRow{-Nan, "nan"}, RealToTextRow{Inf, "inf"},
                      RealToTextRow{-Inf, "-inf"},
                      // Rounding to 13 digits can carry into the exponent.
                      RealToTextRow{9999999999999.5, "1e+013"}, RealToTextRow{-1.5e-7, "-1.5e-007"},
                      RealToTextRow{1e100, "1e+100"}, RealToTextRow{1.25e-300, "1.25e-300"},
                      RealToTextRow{123456789012345.0, "1.234567890123e+014"},
                      RealToTextRow{std::numeric_limits<double>::max(), "1.797693134862e+308"},
                      RealToTextRow{std::numeric_limits<double>::denorm_min(),
                                    "4.940656458412e-324"}));

// --- AbsReal ---

TEST(core_values, AbsReal) {
    EXPECT_EQ(AbsReal(-5.0), 5.0);
    EXPECT_EQ(AbsReal(5.0), 5.0);
    EXPECT_EQ(AbsReal(-Inf), Inf);
    EXPECT_TRUE(std::isnan(AbsReal(Nan)));
}

// --- IntegerDivide ---

struct IntegerDivideRow {
    double dividend;
    std::vector<double> divisors;
    double expected;
};

void PrintTo(const IntegerDivideRow& row, std::ostream* os) {
    *os << row.dividend;
    for (const double divisor : row.divisors) {
        *os << " / " << divisor;
    }
    *os << " -> " << row.expected;
}

// initializer_list cannot be built from a vector at run time, so the rows use
// up to three divisors.
double Divide(const IntegerDivideRow& row) {
    const auto& d = row.divisors;
    switch (d.size()) {
        case 1:
            return IntegerDivide(row.dividend, {d[0]});
        case 2:
            return IntegerDivide(row.dividend, {d[0], d[1]});
        case 3:
            return IntegerDivide(row.dividend, {d[0], d[1], d[2]});
        default:
            ADD_FAILURE() << "unsupported row";
            return 0;
    }
}

class core_values_IntegerDivide : public ::testing::TestWithParam<IntegerDivideRow> {};

TEST_P(core_values_IntegerDivide, Divides) {
    const double result = Divide(GetParam());
    if (std::isnan(GetParam().expected)) {
        EXPECT_TRUE(std::isnan(result)) << result;
        return;
    }
    EXPECT_EQ(result, GetParam().expected);
    // A zero result is written "0", never "-0".
    EXPECT_EQ(std::signbit(result), std::signbit(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Table, core_values_IntegerDivide,
                         ::testing::Values(IntegerDivideRow{47, {3}, 15},
                                           IntegerDivideRow{7, {2}, 3},
                                           IntegerDivideRow{-7, {2}, -3},
                                           IntegerDivideRow{7, {-2}, -3},
                                           IntegerDivideRow{2, {3}, 0}, IntegerDivideRow{0, {5}, 0},
                                           IntegerDivideRow{100, {1}, 100}));

INSTANTIATE_TEST_SUITE_P(Edges, core_values_IntegerDivide,
                         ::testing::Values(
                             // Each quotient is truncated before the next division.
                             IntegerDivideRow{100, {3, 2}, 16}, IntegerDivideRow{-100, {3, 2}, -16},
                             // Zero and not-a-number divisors end with 0, wherever they stand.
                             IntegerDivideRow{5, {0}, 0}, IntegerDivideRow{5, {-0.0}, 0},
                             IntegerDivideRow{5, {Nan}, 0}, IntegerDivideRow{7, {0, 2}, 0},
                             IntegerDivideRow{7, {2, Nan}, 0}, IntegerDivideRow{Inf, {0}, 0},
                             // Zero results are +0.
                             IntegerDivideRow{-1, {3}, 0}, IntegerDivideRow{1, {-3}, 0},
                             IntegerDivideRow{-0.0, {5}, 0},
                             // Infinities follow IEEE arithmetic.
                             IntegerDivideRow{Inf, {2}, Inf}, IntegerDivideRow{-Inf, {2}, -Inf},
                             IntegerDivideRow{5, {Inf}, 0}, IntegerDivideRow{Inf, {Inf}, Nan},
                             IntegerDivideRow{Nan, {2}, Nan},
                             // The average of the ping series: a total of echo times by replies.
                             IntegerDivideRow{2147483648.0 * 3, {3}, 2147483648.0}));

// --- RealToInt ---

struct RealToIntRow {
    double value;
    std::int32_t expected;
};

void PrintTo(const RealToIntRow& row, std::ostream* os) {
    *os << std::hexfloat << row.value << std::defaultfloat << " -> " << row.expected;
}

class core_values_RealToInt : public ::testing::TestWithParam<RealToIntRow> {};

TEST_P(core_values_RealToInt, Converts) {
    EXPECT_EQ(RealToInt(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, core_values_RealToInt,
                         ::testing::Values(RealToIntRow{5.0, 5}, RealToIntRow{2.9, 2},
                                           RealToIntRow{-2.9, -2}));

INSTANTIATE_TEST_SUITE_P(
    Edges, core_values_RealToInt,
    ::testing::Values(RealToIntRow{-0.5, 0}, RealToIntRow{2147483647.9, 2147483647},
                      // Beyond 32 bits only the low 32 bits of the 64-bit value stay.
                      RealToIntRow{2147483648.0, IntMin}, RealToIntRow{4294967297.0, 1},
                      RealToIntRow{-4294967297.0, -1}, RealToIntRow{1099511627781.0, 5},
                      // The largest double below 2^63 is 2^63 - 1024.
                      RealToIntRow{9223372036854774784.0, -1024},
                      RealToIntRow{-9223372036854775808.0, 0},
                      // Outside the 64-bit range, and not-a-number.
                      RealToIntRow{9223372036854775808.0, 0}, RealToIntRow{-9.3e18, 0},
                      RealToIntRow{1e300, 0}, RealToIntRow{Inf, 0}, RealToIntRow{-Inf, 0},
                      RealToIntRow{Nan, 0}));

// --- SplitText ---

struct SplitTextRow {
    std::string text;
    std::optional<std::string> separator;  // not given when absent
    std::optional<std::int32_t> maxParts;  // no limit when absent
    std::vector<std::string> expected;
};

void PrintTo(const SplitTextRow& row, std::ostream* os) {
    *os << ::testing::PrintToString(row.text) << " by "
        << (row.separator ? ::testing::PrintToString(*row.separator) : "default") << " max "
        << (row.maxParts ? std::to_string(*row.maxParts) : "none");
}

class core_values_SplitText : public ::testing::TestWithParam<SplitTextRow> {};

TEST_P(core_values_SplitText, Splits) {
    const SplitTextRow& row = GetParam();
    const TextArray parts =
        row.separator ? SplitText(row.text, *row.separator, row.maxParts) : SplitText(row.text);
    EXPECT_EQ(parts.Parts(), row.expected);
    EXPECT_EQ(parts.Count(), static_cast<std::int32_t>(row.expected.size()));
}

using Parts = std::vector<std::string>;
constexpr std::nullopt_t NoLimit = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Table, core_values_SplitText,
    ::testing::Values(SplitTextRow{"192.168.1.20", ".", 4, Parts{"192", "168", "1", "20"}},
                      SplitTextRow{"", ".", 4, Parts{}},
                      SplitTextRow{"a.b.c.d.e", ".", 4, Parts{"a", "b", "c", "d"}},
                      SplitTextRow{"a.b", ".", 4, Parts{"a", "b"}},
                      SplitTextRow{"a.b", ".", 1, Parts{"a"}}, SplitTextRow{"a.b", ".", 0, Parts{}},
                      SplitTextRow{"a.b", ".", -1, Parts{}},
                      SplitTextRow{"a.b", ".", IntMin, Parts{}},
                      SplitTextRow{"a.b.", ".", NoLimit, Parts{"a", "b"}},
                      SplitTextRow{".a", ".", NoLimit, Parts{"", "a"}},
                      SplitTextRow{"a..b", ".", NoLimit, Parts{"a", "", "b"}},
                      SplitTextRow{"...", ".", NoLimit, Parts{"", "", ""}},
                      SplitTextRow{"abc", ".", NoLimit, Parts{"abc"}},
                      SplitTextRow{"a,b", std::nullopt, NoLimit, Parts{"a", "b"}},
                      SplitTextRow{"a.b", "", NoLimit, Parts{"a.b"}}));

INSTANTIATE_TEST_SUITE_P(
    Edges, core_values_SplitText,
    ::testing::Values(SplitTextRow{"10.0.0.1", ".", 4, Parts{"10", "0", "0", "1"}},
                      SplitTextRow{"", "", NoLimit, Parts{}},
                      // The maximum reached at the last separator drops nothing more.
                      SplitTextRow{"a.b.", ".", 2, Parts{"a", "b"}},
                      SplitTextRow{"a.b.c", ".", 2, Parts{"a", "b"}},
                      SplitTextRow{"a.b.c", ".", 3, Parts{"a", "b", "c"}},
                      // A trail byte equal to the separator is part of its character.
                      SplitTextRow{"a\x81.b", ".", NoLimit, Parts{"a\x81.b"}},
                      SplitTextRow{"\xB0\xA1\xB0\xA1", "\xA1\xB0", NoLimit,
                                   Parts{"\xB0\xA1\xB0\xA1"}},
                      // A double-byte separator, and a lead byte at the very end.
                      SplitTextRow{"1\xA3\xAE"
                                   "2",
                                   "\xA3\xAE", NoLimit, Parts{"1", "2"}},
                      SplitTextRow{"a.\xA3", ".", NoLimit, Parts{"a", "\xA3"}},
                      // A separator longer than one byte, and one longer than the text.
                      SplitTextRow{"a::b::c", "::", NoLimit, Parts{"a", "b", "c"}},
                      SplitTextRow{"a:::b", "::", NoLimit, Parts{"a", ":b"}},
                      SplitTextRow{"ab", "abc", NoLimit, Parts{"ab"}},
                      SplitTextRow{".", ".", NoLimit, Parts{""}}));

TEST(core_values, SplitTextOfAbsentTextHasNoParts) {
    EXPECT_EQ(SplitText(std::string_view{}, ".", 4).Count(), 0);
}

// --- JoinTexts and CompareTexts ---

TEST(core_values, JoinTexts) {
    EXPECT_EQ(JoinTexts({"a", std::string_view{}, "b"}), "ab");
    EXPECT_EQ(JoinTexts({"", std::string_view{}}), "");
    EXPECT_EQ(JoinTexts({"192", ".", "168", ".", "1", ".", "20"}), "192.168.1.20");
    EXPECT_EQ(JoinTexts({"\xC1\xAC\xBD\xD3\xA3\xBA", "10.0.0.1"}),
              "\xC1\xAC\xBD\xD3\xA3\xBA"
              "10.0.0.1");
}

struct CompareRow {
    std::string_view first;
    std::string_view second;
    std::int32_t expected;
};

void PrintTo(const CompareRow& row, std::ostream* os) {
    *os << ::testing::PrintToString(std::string(row.first)) << " vs "
        << ::testing::PrintToString(std::string(row.second)) << " -> " << row.expected;
}

class core_values_CompareTexts : public ::testing::TestWithParam<CompareRow> {};

TEST_P(core_values_CompareTexts, Orders) {
    EXPECT_EQ(CompareTexts(GetParam().first, GetParam().second), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, core_values_CompareTexts,
    ::testing::Values(CompareRow{std::string_view{}, "", 0}, CompareRow{"", std::string_view{}, 0},
                      CompareRow{" ", "", 1}, CompareRow{"", " ", -1}, CompareRow{"abc", "abc", 0},
                      CompareRow{"ab", "abc", -1}, CompareRow{"abd", "abc", 1},
                      CompareRow{"A", "a", -1},
                      // Bytes compare unsigned: a lead byte is above every ASCII byte.
                      CompareRow{"\xA3\xB1", "1", 1}, CompareRow{"z", "\x80", -1},
                      // No width folding.
                      CompareRow{"\xA3\xB1", "\xA3\xB2", -1}));

// --- The box round trips of the sweep and the ping series ---

struct BoxRow {
    std::string text;
    std::int32_t read;
    std::string written;
};

void PrintTo(const BoxRow& row, std::ostream* os) {
    *os << ::testing::PrintToString(row.text) << " -> " << row.read << " -> " << row.written;
}

class core_values_Box : public ::testing::TestWithParam<BoxRow> {};

TEST_P(core_values_Box, ReadsAndWritesBackTheAbsoluteValue) {
    const std::int32_t value = TextToInt(GetParam().text);
    EXPECT_EQ(value, GetParam().read);
    EXPECT_EQ(RealToText(AbsReal(value)), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, core_values_Box,
    ::testing::Values(BoxRow{"-5", -5, "5"}, BoxRow{"12.7", 12, "12"}, BoxRow{" 7", 7, "7"},
                      BoxRow{"\xA3\xB1\xA3\xB0\xA3\xB0", 100, "100"}, BoxRow{"007", 7, "7"},
                      BoxRow{"abc", 0, "0"}, BoxRow{"  \t", 0, "0"}, BoxRow{"", 0, "0"},
                      BoxRow{"2147483648", IntMin, "2147483648"}, BoxRow{"4294967296", 0, "0"}));

TEST(core_values, AverageTexts) {
    EXPECT_EQ(RealToText(IntegerDivide(47, {3})), "15");
    EXPECT_EQ(RealToText(IntegerDivide(2, {3})), "0");
}

}  // namespace
}  // namespace pelnor
