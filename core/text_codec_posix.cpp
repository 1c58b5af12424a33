#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "core/text_codec.h"

namespace pelnor {

namespace {

// U+FFFD, the replacement character, in each encoding.
constexpr std::string_view ReplacementText = "\x84\x31\xA4\x37";
constexpr std::string_view ReplacementUtf8 = "\xEF\xBF\xBD";

// Characters whose GB18030 code changed between the 2005 and 2022 editions, or
// that glibc maps its own way: glibc 2.36 leaves the private-use half of these
// unmapped, and other glibc versions use the 2005 codes. Fixing them here, as
// the 2022 edition has them, makes the mapping one-to-one on every glibc.
// A GB18030 code above 0xFFFF is a four-byte code.
struct FixedCode {
    char32_t codePoint;
    std::uint32_t code;
};

constexpr std::array<FixedCode, 48> FixedCodes{{
    {0x9FB4, 0xFE59},      {0x9FB5, 0xFE61},      {0x9FB6, 0xFE66},      {0x9FB7, 0xFE67},
    {0x9FB8, 0xFE6D},      {0x9FB9, 0xFE7E},      {0x9FBA, 0xFE90},      {0x9FBB, 0xFEA0},
    {0xE78D, 0x84318236},  {0xE78E, 0x84318238},  {0xE78F, 0x84318237},  {0xE790, 0x84318239},
    {0xE791, 0x84318330},  {0xE792, 0x84318331},  {0xE793, 0x84318332},  {0xE794, 0x84318333},
    {0xE795, 0x84318334},  {0xE796, 0x84318335},  {0xE816, 0xFE51},      {0xE817, 0xFE52},
    {0xE818, 0xFE53},      {0xE81E, 0x82359037},  {0xE826, 0x82359038},  {0xE82B, 0x82359039},
    {0xE82C, 0x82359130},  {0xE831, 0xFE6C},      {0xE832, 0x82359131},  {0xE83B, 0xFE76},
    {0xE843, 0x82359132},  {0xE854, 0x82359133},  {0xE855, 0xFE91},      {0xE864, 0x82359134},
    {0xFE10, 0xA6D9},      {0xFE11, 0xA6DB},      {0xFE12, 0xA6DA},      {0xFE13, 0xA6DC},
    {0xFE14, 0xA6DD},      {0xFE15, 0xA6DE},      {0xFE16, 0xA6DF},      {0xFE17, 0xA6EC},
    {0xFE18, 0xA6ED},      {0xFE19, 0xA6F3},      {0x20087, 0x95329031}, {0x20089, 0x95329033},
    {0x200CC, 0x95329730}, {0x215D7, 0x9536B937}, {0x2298F, 0x9630BA35}, {0x241FE, 0x9635B630},
}};

const FixedCode* FixedForCodePoint(char32_t codePoint) {
    if (codePoint < 0x9FB4 || codePoint > 0x241FE) {
        return nullptr;
    }
    const auto* found = std::find_if(FixedCodes.begin(), FixedCodes.end(),
                                     [&](const FixedCode& f) { return f.codePoint == codePoint; });
    return found == FixedCodes.end() ? nullptr : found;
}

const FixedCode* FixedForCode(std::uint32_t code) {
    const auto* found = std::find_if(FixedCodes.begin(), FixedCodes.end(),
                                     [&](const FixedCode& f) { return f.code == code; });
    return found == FixedCodes.end() ? nullptr : found;
}

void AppendCode(std::string& out, std::uint32_t code) {
    if (code > 0xFFFF) {
        out += static_cast<char>(code >> 24);
        out += static_cast<char>((code >> 16) & 0xFF);
    }
    out += static_cast<char>((code >> 8) & 0xFF);
    out += static_cast<char>(code & 0xFF);
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    }
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
}

unsigned Byte(std::string_view s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0x100;  // 0x100: past the end
}

bool InRange(unsigned byte, unsigned low, unsigned high) {
    return byte >= low && byte <= high;
}

// Length of the well-formed UTF-8 sequence at i, or 0 for a byte that starts
// none (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut off).
std::size_t Utf8Length(std::string_view s, std::size_t i, char32_t& codePoint) {
    const unsigned b0 = Byte(s, i);
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    }
    const unsigned b1 = Byte(s, i + 1);
    if (InRange(b0, 0xC2, 0xDF)) {
        if (!InRange(b1, 0x80, 0xBF)) {
            return 0;
        }
        codePoint = ((b0 & 0x1F) << 6) | (b1 & 0x3F);
        return 2;
    }
    const unsigned b2 = Byte(s, i + 2);
    if (InRange(b0, 0xE0, 0xEF)) {
        const unsigned low = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = b0 == 0xED ? 0x9F : 0xBF;
        if (!InRange(b1, low, high) || !InRange(b2, 0x80, 0xBF)) {
            return 0;
        }
        codePoint = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
        return 3;
    }
    const unsigned b3 = Byte(s, i + 3);
    if (InRange(b0, 0xF0, 0xF4)) {
        const unsigned low = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned high = b0 == 0xF4 ? 0x8F : 0xBF;
        if (!InRange(b1, low, high) || !InRange(b2, 0x80, 0xBF) || !InRange(b3, 0x80, 0xBF)) {
            return 0;
        }
        codePoint = ((b0 & 0x07) << 18) | ((b1 & 0x3F) << 12) | ((b2 & 0x3F) << 6) | (b3 & 0x3F);
        return 4;
    }
    return 0;
}

// Length of the GB18030 sequence at i by its form (one, two or four bytes), or
// 0 for a byte that starts none. Whether the code is assigned is iconv's call.
std::size_t Gb18030Length(std::string_view s, std::size_t i, std::uint32_t& code) {
    const unsigned b0 = Byte(s, i);
    if (b0 < 0x80) {
        code = b0;
        return 1;
    }
    if (!InRange(b0, 0x81, 0xFE)) {
        return 0;
    }
    const unsigned b1 = Byte(s, i + 1);
    if (InRange(b1, 0x40, 0x7E) || InRange(b1, 0x80, 0xFE)) {
        code = (b0 << 8) | b1;
        return 2;
    }
    const unsigned b2 = Byte(s, i + 2);
    const unsigned b3 = Byte(s, i + 3);
    if (InRange(b1, 0x30, 0x39) && InRange(b2, 0x81, 0xFE) && InRange(b3, 0x30, 0x39)) {
        code = (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
        return 4;
    }
    return 0;
}

// One converter per thread and direction, opened on first use: opening one
// loads the gconv module and is far dearer than a conversion.
class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (IsOpen()) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return handle_; }

  private:
    iconv_t handle_;
};

// How one direction reads its input and writes the characters that iconv is
// not asked about.
struct Direction {
    // Length of the well-formed sequence at i (0 if none); sets `fixed` when
    // the sequence is one of FixedCodes.
    std::size_t (*read)(std::string_view s, std::size_t i, const FixedCode*& fixed);
    void (*writeFixed)(std::string& out, const FixedCode& fixed);
    std::string_view replacement;
};

std::size_t ReadUtf8(std::string_view s, std::size_t i, const FixedCode*& fixed) {
    char32_t codePoint = 0;
    const std::size_t length = Utf8Length(s, i, codePoint);
    fixed = length >= 3 ? FixedForCodePoint(codePoint) : nullptr;
    return length;
}

std::size_t ReadGb18030(std::string_view s, std::size_t i, const FixedCode*& fixed) {
    std::uint32_t code = 0;
    const std::size_t length = Gb18030Length(s, i, code);
    fixed = length >= 2 ? FixedForCode(code) : nullptr;
    return length;
}

constexpr Direction ToText{ReadUtf8,
                           [](std::string& out, const FixedCode& f) { AppendCode(out, f.code); },
                           ReplacementText};
constexpr Direction ToUtf8{
    ReadGb18030, [](std::string& out, const FixedCode& f) { AppendUtf8(out, f.codePoint); },
    ReplacementUtf8};

// Converts a run of well-formed sequences with iconv; a sequence that iconv
// cannot map becomes one replacement character.
void ConvertRun(iconv_t handle, const Direction& direction, std::string_view run,
                std::string& out) {
    if (run.empty()) {
        return;
    }
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(run.data());
    std::size_t inLeft = run.size();
    std::size_t written = out.size();
    out.resize(written + run.size() * 2 + 8);
    while (inLeft > 0) {
        char* outPos = out.data() + written;
        std::size_t outLeft = out.size() - written;
        const std::size_t done = iconv(handle, &in, &inLeft, &outPos, &outLeft);
        written = out.size() - outLeft;
        if (done != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        const FixedCode* fixed = nullptr;
        const std::size_t offset = run.size() - inLeft;
        const std::size_t length = std::max<std::size_t>(1, direction.read(run, offset, fixed));
        out.resize(written);
        out.append(direction.replacement);
        written = out.size();
        out.resize(written + inLeft * 2 + 8);
        in += length;
        inLeft -= std::min(length, inLeft);
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(written);
}

std::string Convert(const Converter& converter, const Direction& direction,
                    std::string_view input) {
    // Both encodings agree with ASCII on bytes below 0x80, and most texts
    // (addresses, numbers) hold nothing else.
    if (std::all_of(input.begin(), input.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        std::string out(input);
        std::erase(out, '\0');  // U+0000 has no place in either kind of text
        return out;
    }

    std::string out;
    out.reserve(input.size() * 2);
    std::size_t runBegin = 0;
    std::size_t i = 0;
    auto flush = [&] {
        const std::string_view run = input.substr(runBegin, i - runBegin);
        if (converter.IsOpen()) {
            ConvertRun(converter.Handle(), direction, run, out);
        } else {
            // Without the gconv module only ASCII can be trusted.
            for (const char byte : run) {
                if (static_cast<unsigned char>(byte) < 0x80) {
                    out += byte;
                } else {
                    out.append(direction.replacement);
                }
            }
        }
    };
    while (i < input.size()) {
        const FixedCode* fixed = nullptr;
        const std::size_t length = direction.read(input, i, fixed);
        if (length != 0 && input[i] != '\0' && fixed == nullptr) {
            i += length;
            continue;
        }
        flush();
        if (fixed != nullptr) {
            direction.writeFixed(out, *fixed);
            i += length;
        } else {
            if (length == 0) {
                out.append(direction.replacement);
            }
            ++i;  // a bad byte, or a zero byte, which is dropped
        }
        runBegin = i;
    }
    flush();
    return out;
}

}  // namespace

Text Utf8ToText(std::string_view utf8) {
    thread_local const Converter converter("GB18030", "UTF-8");
    return Convert(converter, ToText, utf8);
}

std::string TextToUtf8(std::string_view text) {
    thread_local const Converter converter("UTF-8", "GB18030");
    return Convert(converter, ToUtf8, text);
}

}  // namespace pelnor
