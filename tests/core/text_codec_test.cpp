#include "core/text_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace pelnor {
namespace {

const std::string ReplacementText = "\x84\x31\xA4\x37";  // U+FFFD in GB18030
const std::string ReplacementUtf8 = "\xEF\xBF\xBD";

// UTF-8 of one scalar value.
std::string EncodeUtf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

struct CodecRow {
    std::string utf8;
    std::string text;
};

void PrintTo(const CodecRow& row, std::ostream* os) {
    *os << ::testing::PrintToString(row.utf8) << " <-> " << ::testing::PrintToString(row.text);
}

class core_codec_RoundTrip : public ::testing::TestWithParam<CodecRow> {};

TEST_P(core_codec_RoundTrip, ConvertsBothWays) {
    EXPECT_EQ(Utf8ToText(GetParam().utf8), GetParam().text);
    EXPECT_EQ(TextToUtf8(GetParam().text), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, core_codec_RoundTrip,
    ::testing::Values(CodecRow{"", ""}, CodecRow{"Ping 127.0.0.1 -1", "Ping 127.0.0.1 -1"},
                      CodecRow{"搜索", "\xCB\xD1\xCB\xF7"},
                      CodecRow{"开始搜索……", "\xBF\xAA\xCA\xBC\xCB\xD1\xCB\xF7\xA1\xAD\xA1\xAD"},
                      CodecRow{"本机IP：",
                               "\xB1\xBE\xBB\xFA"
                               "IP\xA3\xBA"},
                      // Outside GBK: four-byte GB18030 forms.
                      CodecRow{"\U00020000", "\x95\x32\x82\x36"},
                      CodecRow{"\u0080", "\x81\x30\x81\x30"},
                      CodecRow{"ok \U0001F600", "ok \x94\x39\xFC\x36"},
                      // Codes that the 2022 edition moved, and that glibc maps its own way.
                      CodecRow{"\uFE12", "\xA6\xDA"}, CodecRow{"\uE78E", "\x84\x31\x82\x38"},
                      CodecRow{"\u9FB4", "\xFE\x59"}, CodecRow{"\uE81E", "\x82\x35\x90\x37"},
                      CodecRow{"\uE816", "\xFE\x51"}, CodecRow{"\U00020087", "\x95\x32\x90\x31"}));

TEST(core_codec, EveryScalarValueSurvivesTheRoundTrip) {
    std::string all;
    all.reserve(0x110000 * 4);
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            all += EncodeUtf8(c);
        }
    }
    const Text text = Utf8ToText(all);
    EXPECT_EQ(text.find('\0'), Text::npos);
    // Compare without printing megabytes on a failure.
    const std::string back = TextToUtf8(text);
    ASSERT_EQ(back.size(), all.size());
    EXPECT_TRUE(back == all);
}

// Every two-byte and four-byte code of GB18030 stands for one character (the
// four-byte BMP range skips the surrogates), which maps back to that code.
TEST(core_codec, EveryCodeSurvivesTheRoundTrip) {
    std::string all;
    std::size_t count = 0;
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail != 0x7F) {
                all += {static_cast<char>(lead), static_cast<char>(trail)};
                ++count;
            }
        }
    }
    auto addFour = [&](unsigned linear) {
        all +=
            {static_cast<char>(0x81 + linear / 12600), static_cast<char>(0x30 + linear / 1260 % 10),
             static_cast<char>(0x81 + linear / 10 % 126), static_cast<char>(0x30 + linear % 10)};
        ++count;
    };
    for (unsigned linear = 0; linear < 39420; ++linear) {  // the rest of the BMP
        addFour(linear);
    }
    for (unsigned linear = 189000; linear < 189000 + 0x100000; ++linear) {  // planes 1 to 16
        addFour(linear);
    }
    const std::string utf8 = TextToUtf8(all);

    std::size_t characters = 0;
    std::size_t replacements = 0;
    for (std::size_t i = 0; i < utf8.size(); ++characters) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        replacements += utf8.compare(i, length, ReplacementUtf8) == 0;
        i += length;
    }
    EXPECT_EQ(characters, count);
    EXPECT_EQ(replacements, 1u);  // the code of U+FFFD itself
    const Text back = Utf8ToText(utf8);
    ASSERT_EQ(back.size(), all.size());
    EXPECT_TRUE(back == all);
}

struct BadRow {
    std::string input;
    std::string expected;
};

void PrintTo(const BadRow& row, std::ostream* os) {
    *os << ::testing::PrintToString(row.input) << " -> " << ::testing::PrintToString(row.expected);
}

class core_codec_BadUtf8 : public ::testing::TestWithParam<BadRow> {};

TEST_P(core_codec_BadUtf8, BecomesReplacements) {
    EXPECT_EQ(Utf8ToText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, core_codec_BadUtf8,
    ::testing::Values(BadRow{"a\xFF"
                             "b",
                             "a" + ReplacementText + "b"},
                      // A cut-off sequence at the end: one replacement per byte.
                      BadRow{"\xE6\x90", ReplacementText + ReplacementText},
                      // An encoded surrogate and an overlong form are not characters.
                      BadRow{"\xED\xA0\x80", ReplacementText + ReplacementText + ReplacementText},
                      BadRow{"\xC0\xAF", ReplacementText + ReplacementText},
                      // A stray continuation byte before a good character.
                      BadRow{"\x80\xE6\x90\x9C", ReplacementText + "\xCB\xD1"},
                      // U+0000 is dropped.
                      BadRow{std::string("a\0b", 3), "ab"},
                      BadRow{std::string("\xE6\x90\x9C\0", 4), "\xCB\xD1"}));

class core_codec_BadText : public ::testing::TestWithParam<BadRow> {};

TEST_P(core_codec_BadText, BecomesReplacements) {
    EXPECT_EQ(TextToUtf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, core_codec_BadText,
                         ::testing::Values(BadRow{"a\x80"
                                                  "b",
                                                  "a" + ReplacementUtf8 + "b"},
                                           BadRow{"\xFF", ReplacementUtf8},
                                           // A lead byte with a trail byte that no character has.
                                           BadRow{"\x81 1", ReplacementUtf8 + " 1"},
                                           // A lead byte cut off at the end.
                                           BadRow{"\xCB\xD1\xCB", "搜" + ReplacementUtf8},
                                           BadRow{"\x84\x31\xA4",
                                                  ReplacementUtf8 + "1" + ReplacementUtf8},
                                           BadRow{std::string("a\0b", 3), "ab"}));

TEST(core_codec, CutOffInputLeavesNothingForTheNextCall) {
    EXPECT_EQ(TextToUtf8("\xCB"), ReplacementUtf8);
    EXPECT_EQ(TextToUtf8("\xD1"), ReplacementUtf8);
    EXPECT_EQ(Utf8ToText("\xE6\x90"), ReplacementText + ReplacementText);
    EXPECT_EQ(Utf8ToText("\x9C"), ReplacementText);
}

TEST(core_codec, LongTextGrowsTheBuffer) {
    std::string utf8;
    for (int i = 0; i < 5000; ++i) {
        utf8 += "\u0080\U0001F600搜";
    }
    EXPECT_EQ(TextToUtf8(Utf8ToText(utf8)), utf8);
}

TEST(core_codec, ThreadsConvertIndependently) {
    auto work = [](const std::string& utf8, bool& ok) {
        ok = true;
        for (int i = 0; i < 2000 && ok; ++i) {
            ok = TextToUtf8(Utf8ToText(utf8)) == utf8;
        }
    };
    bool first = false;
    bool second = false;
    std::thread other(work, std::string("开始搜索……"), std::ref(first));
    work("本机IP：\U00020000", second);
    other.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
}

}  // namespace
}  // namespace pelnor
