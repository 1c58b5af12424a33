#include "core/values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace pelnor {

namespace {

constexpr unsigned char FirstLeadByte = 0x80;

bool IsLeadByte(char byte) {
    return static_cast<unsigned char>(byte) >= FirstLeadByte;
}

// The single byte that a full-width double-byte character stands for, or 0
// when the pair is kept as it is.
char FoldFullWidth(unsigned char lead, unsigned char trail) {
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
        // The row of full-width ASCII forms: 0xA3A4 (yen) lands on '$' and
        // 0xA3FE (macron) on '~' by the same subtraction.
        return static_cast<char>(trail - 0x80);
    }
    if (lead == 0xA1) {
        switch (trail) {
            case 0xA1:
                return ' ';
            case 0xAB:
                return '~';
            case 0xEE:
            case 0xEF:
                return '*';
            default:
                break;
        }
    }
    return 0;
}

std::string FoldText(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char byte = text[i];
        if (!IsLeadByte(byte)) {
            folded.push_back(byte);
            continue;
        }
        if (i + 1 == text.size()) {
            break;  // a lead byte without its trail byte is dropped
        }
        const char trail = text[i + 1];
        const char single =
            FoldFullWidth(static_cast<unsigned char>(byte), static_cast<unsigned char>(trail));
        if (single != 0) {
            folded.push_back(single);
        } else {
            folded.push_back(byte);
            folded.push_back(trail);
        }
        ++i;
    }
    return folded;
}

// Widens the exponent of a "%g" text to at least three digits: "1e-05" gives
// "1e-005".
void WidenExponent(std::string& text) {
    const std::size_t mark = text.find('e');
    if (mark == std::string::npos) {
        return;
    }
    const std::size_t digits = mark + 2;  // past the exponent's sign
    const std::size_t count = text.size() - digits;
    if (count < 3) {
        text.insert(digits, 3 - count, '0');
    }
}

}  // namespace

LeadingDigits SplitLeadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    LeadingDigits leading;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        leading.negative = text[i] == '-';
        ++i;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    leading.digits = text.substr(i, end - i);
    return leading;
}

std::int64_t LeadingInteger(std::string_view text, std::int64_t bound) {
    const LeadingDigits leading = SplitLeadingInteger(text);
    std::int64_t value = 0;
    for (const char digit : leading.digits) {
        value = std::min<std::int64_t>(value * 10 + (digit - '0'), bound);
    }
    return leading.negative ? -value : value;
}

std::int32_t TextToInt(std::string_view text) {
    const std::string folded = FoldText(text);
    const LeadingDigits leading = SplitLeadingInteger(folded);
    // Unsigned arithmetic gives the modulo 2^32 wrap-around without overflow.
    std::uint32_t value = 0;
    for (const char digit : leading.digits) {
        value = value * 10u + static_cast<std::uint32_t>(digit - '0');
    }
    if (leading.negative) {
        value = 0u - value;
    }
    return static_cast<std::int32_t>(value);
}

Text IntToText(std::int32_t value) {
    return std::to_string(value);
}

Text RealToText(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    // std::to_chars writes "%.13g" in the "C" locale whatever the process
    // locale is, so the decimal point stays "." under the toolkit's setlocale().
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    Text text(buffer, result.ptr);
    WidenExponent(text);
    return text;
}

double AbsReal(double value) {
    return value < 0 ? -value : value;
}

double IntegerDivide(double dividend, std::initializer_list<double> divisors) {
    double value = dividend;
    for (const double divisor : divisors) {
        if (divisor == 0 || std::isnan(divisor)) {
            return 0;
        }
        value = std::trunc(value / divisor);
    }
    // A quotient such as -1 / 3 truncates to -0, which would be written "-0";
    // a whole-number result of zero is plain 0.
    return value == 0 ? 0.0 : value;
}

std::int32_t RealToInt(double value) {
    // 2^63 is exact as a double; anything from there up (or below -2^63), and
    // NaN, has no 64-bit value and must not reach the cast.
    constexpr double Limit = 9223372036854775808.0;
    const double whole = std::trunc(value);
    if (!(whole >= -Limit && whole < Limit)) {
        return 0;
    }
    const auto wide = static_cast<std::uint64_t>(static_cast<std::int64_t>(whole));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(wide));
}

TextArray SplitText(std::string_view text, std::string_view separator,
                    std::optional<std::int32_t> maxParts) {
    std::optional<std::int32_t> remaining = maxParts;
    if (remaining && *remaining < 0) {
        remaining = 0;
    }
    if (text.empty() || remaining == 0) {
        return {};
    }
    if (separator.empty()) {
        return TextArray({Text(text)});
    }
    std::vector<Text> parts;
    std::size_t position = 0;
    std::size_t partBegin = 0;
    while (text.size() - position >= separator.size()) {
        if (text.compare(position, separator.size(), separator) == 0) {
            parts.emplace_back(text.substr(partBegin, position - partBegin));
            position += separator.size();
            partBegin = position;
            if (remaining && --*remaining == 0) {
                return TextArray(std::move(parts));
            }
        } else if (IsLeadByte(text[position])) {
            if (position + 1 == text.size()) {
                break;
            }
            position += 2;  // never match a separator at a trail byte
        } else {
            ++position;
        }
    }
    if (partBegin < text.size()) {
        parts.emplace_back(text.substr(partBegin));
    }
    return TextArray(std::move(parts));
}

Text JoinTexts(std::initializer_list<std::string_view> texts) {
    std::size_t length = 0;
    for (const std::string_view text : texts) {
        length += text.size();
    }
    Text joined;
    joined.reserve(length);
    for (const std::string_view text : texts) {
        joined.append(text);
    }
    return joined;
}

std::int32_t CompareTexts(std::string_view first, std::string_view second) {
    const std::size_t common = first.size() < second.size() ? first.size() : second.size();
    // memcmp compares as unsigned char, which is the order wanted here.
    const int order = common == 0 ? 0 : std::memcmp(first.data(), second.data(), common);
    if (order != 0) {
        return order < 0 ? -1 : 1;
    }
    if (first.size() == second.size()) {
        return 0;
    }
    return first.size() < second.size() ? -1 : 1;
}

}  // namespace pelnor
