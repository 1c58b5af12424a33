// The name queries and the reading of their answers, on packets made here.
// Shared by the Linux and the Windows tests.
#include "probe/name_packets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "testbed/hostile_names.h"

namespace pelnor::names {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t Id = 0x1234;

std::uint32_t Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) {
    const std::uint8_t octets[] = {a, b, c, d};
    std::uint32_t address;
    std::memcpy(&address, octets, 4);
    return address;
}

const std::uint32_t Host = Address(192, 168, 1, 20);
const std::uint32_t Other = Address(192, 168, 1, 21);

void Put16(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void PutLabels(Bytes& out, const std::string& dotted) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = std::min(dotted.find('.', start), dotted.size());
        out.push_back(static_cast<std::uint8_t>(dot - start));
        out.insert(out.end(), dotted.begin() + static_cast<long>(start),
                   dotted.begin() + static_cast<long>(dot));
        if (dot == dotted.size()) {
            return;
        }
        start = dot + 1;
    }
}

void PutName(Bytes& out, const std::string& dotted) {
    PutLabels(out, dotted);
    out.push_back(0);
}

Bytes Header(unsigned flags, unsigned questions, unsigned answers, std::uint16_t id = Id) {
    Bytes out;
    Put16(out, id);
    Put16(out, flags);
    Put16(out, questions);
    Put16(out, answers);
    Put16(out, 0);
    Put16(out, 0);
    return out;
}

// A record whose data the caller appends, its length patched by EndRecord.
std::size_t BeginRecord(Bytes& out, unsigned type, unsigned rrClass) {
    Put16(out, type);
    Put16(out, rrClass);
    Put16(out, 0);
    Put16(out, 120);
    Put16(out, 0);
    return out.size();
}

void EndRecord(Bytes& out, std::size_t data) {
    const std::size_t size = out.size() - data;
    out[data - 2] = static_cast<std::uint8_t>(size >> 8);
    out[data - 1] = static_cast<std::uint8_t>(size);
}

// An answer to our PTR query: the question, then one PTR for the address.
Bytes PtrAnswer(const std::string& target, unsigned flags = 0x8400, unsigned rrClass = 1,
                std::uint32_t about = Host) {
    Bytes out = Header(flags, 1, 1);
    PutName(out, ReverseName(Host));
    Put16(out, 12);
    Put16(out, 1);
    if (about == Host) {
        Put16(out, 0xc00c);
    } else {
        PutName(out, ReverseName(about));
    }
    const std::size_t data = BeginRecord(out, 12, rrClass);
    PutName(out, target);
    EndRecord(out, data);
    return out;
}

TEST(NamePackets, ReverseNameReversesTheOctets) {
    EXPECT_EQ(ReverseName(Host), "20.1.168.192.in-addr.arpa");
    EXPECT_EQ(ReverseName(Address(0, 0, 0, 0)), "0.0.0.0.in-addr.arpa");
}

TEST(NamePackets, PtrQueryIsOneQuestionForTheReverseName) {
    Bytes expected = Header(0, 1, 0);
    PutName(expected, "20.1.168.192.in-addr.arpa");
    Put16(expected, 12);
    Put16(expected, 1);
    std::uint8_t out[MaxQuerySize];
    const std::size_t size = BuildPtrQuery(out, Id, Host);
    EXPECT_EQ(Bytes(out, out + size), expected);
    // The longest one fits; too small a buffer gets nothing.
    EXPECT_LE(BuildPtrQuery(out, Id, Address(255, 255, 255, 255)), MaxQuerySize);
    EXPECT_EQ(BuildPtrQuery(std::span(out).first(size - 1), Id, Host), 0u);
    // A query is no answer.
    EXPECT_EQ(ReadPtrAnswer(std::span(out).first(size), Id, Host), std::nullopt);
}

TEST(NamePackets, NodeStatusQueryAsksForTheNameStar) {
    Bytes expected = Header(0, 1, 0);
    expected.push_back(32);
    const std::string encoded = "CK" + std::string(30, 'A');  // '*' then 15 zeros
    expected.insert(expected.end(), encoded.begin(), encoded.end());
    expected.push_back(0);
    Put16(expected, 0x21);
    Put16(expected, 1);
    std::uint8_t out[MaxQuerySize];
    const std::size_t size = BuildNodeStatusQuery(out, Id);
    EXPECT_EQ(Bytes(out, out + size), expected);
    EXPECT_EQ(BuildNodeStatusQuery(std::span(out).first(size - 1), Id), 0u);
}

struct PtrCase {
    const char* what;
    Bytes packet;
    std::optional<std::string> name;
};

// The second record's target ends in a pointer into the first one's data.
Bytes CompressedAnswer() {
    Bytes out = Header(0x8400, 1, 2);
    PutName(out, ReverseName(Host));
    Put16(out, 12);
    Put16(out, 1);
    PutName(out, ReverseName(Other));
    std::size_t data = BeginRecord(out, 12, 1);
    const std::size_t local = out.size() + 3;  // "local" within "tv.local"
    PutName(out, "tv.local");
    EndRecord(out, data);
    Put16(out, 0xc00c);
    data = BeginRecord(out, 12, 1);
    PutLabels(out, "laptop");  // no root label: the pointer ends the name
    Put16(out, 0xc000 | static_cast<unsigned>(local));
    EndRecord(out, data);
    return out;
}

Bytes WithPointerAt(std::size_t at, unsigned target) {
    Bytes out = PtrAnswer("x");
    out.resize(at);
    Put16(out, 0xc000 | target);
    return out;
}

std::vector<PtrCase> PtrCases() {
    Bytes loop = PtrAnswer("laptop.local");
    const std::size_t answer = loop.size() - 14 - 12;  // the answer's owner pointer
    std::vector<PtrCase> cases = {
        {"plain", PtrAnswer("laptop.local"), "laptop.local"},
        {"utf-8", PtrAnswer("小明的手机.local"), "小明的手机.local"},
        {"cache-flush class", PtrAnswer("tv.local", 0x8400, 0x8001), "tv.local"},
        {"compressed, after another address's record", CompressedAnswer(), "laptop.local"},
        {"another address only", PtrAnswer("tv.local", 0x8400, 1, Other), std::nullopt},
        {"not a response", PtrAnswer("tv.local", 0x0000), std::nullopt},
        {"an error", PtrAnswer("tv.local", 0x8403), std::nullopt},
        {"another opcode", PtrAnswer("tv.local", 0x8400 | (4 << 11)), std::nullopt},
        {"another id", PtrAnswer("tv.local"), std::nullopt},
        {"a label with a dot", PtrAnswer("tv.local"), std::nullopt},
        {"a control character", PtrAnswer("tv\x01.local"), std::nullopt},
        {"not utf-8", PtrAnswer("tv\xc0\xaf.local"), std::nullopt},
        {"an empty name", PtrAnswer(""), std::nullopt},
        {"a name over 255 bytes",
         PtrAnswer(std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                   "." + std::string(63, 'd') + ".local"),
         std::nullopt},
        {"a pointer to itself", WithPointerAt(answer, static_cast<unsigned>(answer)), std::nullopt},
        {"a pointer forward", WithPointerAt(answer, static_cast<unsigned>(answer + 2)),
         std::nullopt},
        {"a bidi override, made visible", PtrAnswer("abc\u202Egpj.local"), "abc<U+202E>gpj.local"},
        {"nothing visible", PtrAnswer("\u200B"), std::nullopt},
    };
    cases[8].packet[1] ^= 1;
    Bytes& dotted = cases[9].packet;
    dotted = PtrAnswer("tvxlocal");
    dotted[dotted.size() - 7] = '.';  // one label "tv.local"
    return cases;
}

TEST(NamePackets, PtrAnswers) {
    for (const PtrCase& c : PtrCases()) {
        EXPECT_EQ(ReadPtrAnswer(c.packet, Id, Host), c.name) << c.what;
    }
}

// Cut anywhere, or with a record longer than the packet, an answer gives
// nothing (ASan sees any read past the bytes).
TEST(NamePackets, TruncatedAnswersGiveNothing) {
    for (const PtrCase& c : PtrCases()) {
        for (std::size_t size = 0; size < c.packet.size(); ++size) {
            const Bytes cut(c.packet.begin(), c.packet.begin() + static_cast<long>(size));
            EXPECT_EQ(ReadPtrAnswer(cut, Id, Host), std::nullopt) << c.what << " cut at " << size;
            EXPECT_EQ(ReadNodeStatusAnswer(cut, Id), std::nullopt) << c.what << " cut at " << size;
        }
    }
    Bytes longer = PtrAnswer("laptop.local");
    longer[longer.size() - 15] = 0x40;  // the data length
    EXPECT_EQ(ReadPtrAnswer(longer, Id, Host), std::nullopt);
}

struct NetbiosName {
    std::string name;
    std::uint8_t suffix;
    unsigned flags;
};

Bytes NodeStatusAnswer(const std::vector<NetbiosName>& names, int claimed = -1,
                       unsigned flags = 0x8400) {
    Bytes out = Header(flags, 0, 1);
    out.push_back(32);
    const std::string encoded = "CK" + std::string(30, 'A');
    out.insert(out.end(), encoded.begin(), encoded.end());
    out.push_back(0);
    const std::size_t data = BeginRecord(out, 0x21, 1);
    out.push_back(static_cast<std::uint8_t>(claimed < 0 ? names.size() : claimed));
    for (const NetbiosName& entry : names) {
        std::string padded = entry.name;
        padded.resize(15, ' ');
        out.insert(out.end(), padded.begin(), padded.end());
        out.push_back(entry.suffix);
        Put16(out, entry.flags);
    }
    out.insert(out.end(), 46, 0);  // statistics
    EndRecord(out, data);
    return out;
}

TEST(NamePackets, NodeStatusAnswers) {
    const NetbiosName group = {"WORKGROUP", 0x00, 0x8400};
    const NetbiosName workstation = {"DESKTOP-7", 0x00, 0x0400};
    const NetbiosName server = {"FILES", 0x20, 0x0400};
    const NetbiosName messenger = {"MESSENGER", 0x03, 0x0400};
    const NetbiosName leaving = {"LEAVING", 0x00, 0x1400};
    const struct {
        const char* what;
        Bytes packet;
        std::optional<std::string> name;
    } cases[] = {
        {"group first", NodeStatusAnswer({group, workstation}), "DESKTOP-7"},
        {"server name", NodeStatusAnswer({messenger, server}), "FILES"},
        {"full 15 bytes", NodeStatusAnswer({{"ABCDEFGHIJKLMNO", 0x20, 0}}), "ABCDEFGHIJKLMNO"},
        {"zero padding", NodeStatusAnswer({{std::string("NAS\0\0", 5), 0x00, 0}}), "NAS"},
        {"only a group", NodeStatusAnswer({group}), std::nullopt},
        {"being released", NodeStatusAnswer({leaving, server}), "FILES"},
        {"no names", NodeStatusAnswer({}), std::nullopt},
        {"a blank name", NodeStatusAnswer({{"", 0x00, 0}}), std::nullopt},
        {"more names claimed than sent", NodeStatusAnswer({group, server}, 200), "FILES"},
        {"an error", NodeStatusAnswer({server}, -1, 0x8403), std::nullopt},
        {"not a response", NodeStatusAnswer({server}, -1, 0x0000), std::nullopt},
        {"a PTR answer", PtrAnswer("FILES"), std::nullopt},
        {"utf-8", NodeStatusAnswer({{"小明的电脑", 0x00, 0}}), "小明的电脑"},
        {"a bidi override, made visible", NodeStatusAnswer({{"a\u202Eb", 0x00, 0}}), "a<U+202E>b"},
        // Chinese Windows sends its OEM code page.
        {"code page 936", NodeStatusAnswer({{"\xD0\xA1\xC3\xF7\xB5\xC4\xB5\xE7\xC4\xD4", 0x00, 0}}),
         "小明的电脑"},
        // "学习" in code page 936 is valid UTF-8 as well: read as UTF-8.
        {"code page 936 that is utf-8 too", NodeStatusAnswer({{"\xD1\xA7\xCF\xB0", 0x00, 0}}),
         "ѧϰ"},
        {"neither, cut off", NodeStatusAnswer({{"ABC\xD0", 0x00, 0}}), std::nullopt},
        {"neither, a stray byte", NodeStatusAnswer({{"AB\xD0\x7F", 0x00, 0}}), std::nullopt},
        {"code page 936 with a control character", NodeStatusAnswer({{"\xC3\xF7\x01", 0x00, 0}}),
         std::nullopt},
        {"code page 936 with a zero", NodeStatusAnswer({{std::string("\xC3\xF7\0X", 4), 0x00, 0}}),
         std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadNodeStatusAnswer(c.packet, Id), c.name) << c.what;
    }
    EXPECT_EQ(ReadNodeStatusAnswer(NodeStatusAnswer({server}), Id + 1), std::nullopt);
    const Bytes answer = NodeStatusAnswer({group, server});
    for (std::size_t size = 0; size < answer.size() - 46; ++size) {
        const Bytes cut(answer.begin(), answer.begin() + static_cast<long>(size));
        EXPECT_EQ(ReadNodeStatusAnswer(cut, Id), std::nullopt) << "cut at " << size;
    }
}

TEST(NamePackets, ShowableNames) {
    const struct {
        std::string text;
        std::optional<std::string> shown;
    } cases[] = {
        {"laptop", "laptop"},
        {"打印机-2F", "打印机-2F"},
        {"emoji-\xf0\x9f\x93\xb1", "emoji-\xf0\x9f\x93\xb1"},
        {"my laptop", "my laptop"},
        {"", std::nullopt},
        {"tab\there", std::nullopt},
        {"del\x7f", std::nullopt},
        {"c1-\xc2\x85", std::nullopt},
        {"overlong-\xc0\xae", std::nullopt},
        {"surrogate-\xed\xa0\x80", std::nullopt},
        {"beyond-\xf4\x90\x80\x80", std::nullopt},
        {"cut-\xe6\x89", std::nullopt},
        {"lone-\x80", std::nullopt},
        // Each character that reorders text or breaks its line, wherever it stands.
        {"\u202Aa\u202Bb\u202Cc\u202Dd\u202E", "<U+202A>a<U+202B>b<U+202C>c<U+202D>d<U+202E>"},
        {"a\u061Cb\u200Ec\u200Fd", "a<U+061C>b<U+200E>c<U+200F>d"},
        {"\u2066a\u2067b\u2068c\u2069", "<U+2066>a<U+2067>b<U+2068>c<U+2069>"},
        {"a\u2028b\u2029", "a<U+2028>b<U+2029>"},
        {"name\uFEFF", "name<U+FEFF>"},
        // Nothing visible.
        {"\uFEFF", std::nullopt},
        {"\u202E", std::nullopt},
        {"\u200E\u2067\u2069", std::nullopt},
        {"\u2028\u2029", std::nullopt},
        {"   ", std::nullopt},
        {"\u00A0\u3000\u2003\u2800", std::nullopt},
        {"\u200B\u200C\u200D\u2060\u00AD", std::nullopt},
        {"\u3164\uFE0F\U000E0041", std::nullopt},
        // Joiners, and invisible characters beside visible ones, stay.
        {"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645",
         "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645"},
        {" \u200Bx", " \u200Bx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShowableName(c.text), c.shown) << c.text;
    }
}

// The shared table of what hosts may send: the check of a name gives what
// the window shows ("" for no name).
TEST(NamePackets, HostileNamesAreShownAsTheTableSays) {
    for (const auto& hostile : pelnor::testing::HostileNames) {
        const std::string shown = hostile.shown;
        EXPECT_EQ(ShowableName(hostile.sent),
                  shown.empty() ? std::nullopt : std::optional<std::string>(shown))
            << hostile.name;
        // What is shown is shown as it is.
        if (!shown.empty()) {
            EXPECT_EQ(ShowableName(shown), shown) << hostile.name;
        }
    }
}

}  // namespace
}  // namespace pelnor::names
