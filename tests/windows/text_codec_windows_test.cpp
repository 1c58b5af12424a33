// Code page 936 through the system's conversion, named explicitly.
#include "core/text_codec_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text_codec.h"

namespace pelnor {
namespace {

struct Pair {
    const char* text;
    const wchar_t* wide;
};

class core_codec_windows_Pairs : public testing::TestWithParam<Pair> {};

TEST_P(core_codec_windows_Pairs, ConvertBothWays) {
    EXPECT_EQ(TextToWide(GetParam().text), GetParam().wide);
    EXPECT_EQ(WideToText(GetParam().wide), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, core_codec_windows_Pairs,
    testing::Values(Pair{"", L""}, Pair{"192.168.0.1", L"192.168.0.1"},
                    // 开始搜索…… and the full-width digits that TextToInt folds.
                    Pair{"\xBF\xAA\xCA\xBC\xCB\xD1\xCB\xF7\xA1\xAD\xA1\xAD",
                         L"\u5F00\u59CB\u641C\u7D22\u2026\u2026"},
                    Pair{"\xA3\xB1\xA3\xB2", L"\uFF11\uFF12"},
                    // The ideographic space and the last code of the set.
                    Pair{"\xA1\xA1", L"\u3000"}, Pair{"\xFE\x4F", L"\uFA29"}));

// Every code of the code page that stands for a character comes back as the
// same bytes.
TEST(core_codec_windows, EveryDoubleByteCodeSurvivesTheRoundTrip) {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F) {
                continue;
            }
            const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
            const std::wstring wide = TextToWide(code);
            ASSERT_EQ(wide.size(), 1u) << lead << " " << trail;
            if (wide[0] == L'\u30FB' && code != "\xA1\xA4") {
                continue;  // a code without a character
            }
            EXPECT_EQ(WideToText(wide), code) << std::hex << lead << " " << trail;
            ++characters;
        }
    }
    // GBK's 21886 characters, user-defined areas included, less those the
    // tables leave empty.
    EXPECT_GE(characters, 21000);
}

// Every character of the Basic Multilingual Plane that the code page holds
// comes back unchanged.
TEST(core_codec_windows, EveryCharacterItHoldsSurvivesTheRoundTrip) {
    for (wchar_t c = 1; c < 0xFFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::wstring wide(1, c);
        const Text text = WideToText(wide);
        if (text == "?" && c != L'?') {
            continue;  // not in the code page
        }
        EXPECT_EQ(TextToWide(text), wide) << static_cast<unsigned>(c);
    }
}

TEST(core_codec_windows, ZerosAreDropped) {
    EXPECT_EQ(TextToWide(std::string("a\0b", 3)), L"ab");
    EXPECT_EQ(WideToText(std::wstring(L"a\0b", 3)), "ab");
}

TEST(core_codec_windows, UnmappedCharacterBecomesQuestionMark) {
    EXPECT_EQ(WideToText(L"a\u20A9b"), "a?b");
    // Windows writes one "?" for a character outside the BMP, wine one for
    // each of its two UTF-16 units.
    const Text outside = WideToText(L"a\U0001F600b");
    EXPECT_TRUE(outside == "a?b" || outside == "a??b") << outside;
}

TEST(core_codec_windows, Utf8GoesThroughTheCodePage) {
    EXPECT_EQ(Utf8ToText("连接：10.0.0.1"),
              "\xC1\xAC\xBD\xD3\xA3\xBA"
              "10.0.0.1");
    EXPECT_EQ(TextToUtf8("\xC1\xAC\xBD\xD3\xA3\xBA"), "连接：");
}

}  // namespace
}  // namespace pelnor
