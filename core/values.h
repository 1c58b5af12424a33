// Value operations of the scan logic: texts are byte strings in code page 936,
// integers are 32-bit two's complement, reals are IEEE doubles.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelnor {

// Bytes in code page 936 (GBK), never holding a zero byte. A box that holds
// nothing reads as the empty text.
using Text = std::string;

// Texts at positions 1 to Count(); owns its texts.
class TextArray {
  public:
    TextArray() = default;
    explicit TextArray(std::vector<Text> parts) : parts_(std::move(parts)) {}

    std::int32_t Count() const { return static_cast<std::int32_t>(parts_.size()); }
    const Text& At(std::int32_t position) const { return parts_.at(position - 1); }
    const std::vector<Text>& Parts() const { return parts_; }

    bool operator==(const TextArray&) const = default;

  private:
    std::vector<Text> parts_;
};

// The four parts of a dotted IPv4 address at positions 1 to 4, in text order.
class OctetArray {
  public:
    std::int32_t& At(std::int32_t position) { return parts_.at(position - 1); }
    std::int32_t At(std::int32_t position) const { return parts_.at(position - 1); }

    bool operator==(const OctetArray&) const = default;

  private:
    std::array<std::int32_t, 4> parts_{};
};

// A blank: space, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool IsBlank(char byte) {
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

// The integer at the start of a text: leading blanks, one optional sign, and
// the decimal digits up to the first other character (none: no digits).
struct LeadingDigits {
    bool negative = false;
    std::string_view digits;
};
LeadingDigits SplitLeadingInteger(std::string_view text);

// Its value with the magnitude limited to bound, so within -bound..bound; 0
// without digits.
std::int64_t LeadingInteger(std::string_view text, std::int64_t bound);

// Leading blanks, one optional sign, decimal digits; full-width forms fold to
// ASCII first. Wraps modulo 2^32; a text without a number gives 0.
std::int32_t TextToInt(std::string_view text);

// Decimal digits, "-" before a negative value.
Text IntToText(std::int32_t value);

// As "%.13g" writes it, with an exponent of at least three digits.
// Not-a-number gives "nan", infinities "inf" and "-inf", negative zero "-0".
Text RealToText(double value);

double AbsReal(double value);

// Divides by each divisor in turn, truncating every quotient toward zero.
// A zero or not-a-number divisor ends the division with the result 0. A zero
// result is always +0 (so -1 / 3 writes as "0"); infinities and a
// not-a-number dividend follow IEEE arithmetic (inf / 2 is inf, 5 / inf is 0).
double IntegerDivide(double dividend, std::initializer_list<double> divisors);

// Truncates toward zero to 64 bits and keeps the low 32. Not-a-number and
// values outside the 64-bit range give 0.
std::int32_t RealToInt(double value);

// Splits at each separator, never inside a double-byte character. A negative
// maximum counts as 0; no maximum means no limit.
TextArray SplitText(std::string_view text, std::string_view separator = ",",
                    std::optional<std::int32_t> maxParts = std::nullopt);

Text JoinTexts(std::initializer_list<std::string_view> texts);

// Unsigned byte order: -1, 0 or 1.
std::int32_t CompareTexts(std::string_view first, std::string_view second);

}  // namespace pelnor
