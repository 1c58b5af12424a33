// How the address boxes and the progress bar keep their values. The real
// window and the headless one both follow these rules.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/values.h"

namespace pelnor {

// The four fields of an address box; an empty optional is a blank field.
using AddressFields = std::array<std::optional<std::int32_t>, 4>;

// The empty text when every field is blank, else the four values joined by
// "." with a blank field read as 0.
Text AddressFieldsToText(const AddressFields& fields);

// Trims the text, cuts it at its first three "." and reads each part as a
// signed decimal number; all four fields blank unless every value is 0 to 255.
AddressFields AddressFieldsFromText(std::string_view text);

// A paste into any field of an address box fills all four fields when the
// text is one whole dotted address: four decimal values of 0 to 255 with one
// to three digits each, blanks allowed before and after it and nowhere else.
// Only ASCII characters count, so the text may be UTF-8 or code page 936.
std::optional<AddressFields> PastedAddress(std::string_view text);

// Any other paste goes to the field's own paste only when it is one to three
// digits and nothing else; otherwise it changes nothing.
bool FieldTakesPaste(std::string_view text);

// The content that a short-integer box takes when it loses the focus: leading
// blanks, an optional sign and digits read as a number limited to -32768 to
// 32767 and written back in decimal, "0" as the empty text.
Text ShortIntegerText(std::string_view content);

// A progress bar's stored values. The minimum never changes.
class ProgressRule {
  public:
    static constexpr std::int32_t Minimum = 1;
    static constexpr std::int32_t Limit = 32767;

    void WriteMaximum(std::int32_t maximum);
    void WritePosition(std::int32_t position);
    std::int32_t ReadPosition() const { return position_; }
    std::int32_t Maximum() const { return maximum_; }

    // What the bar shows: a range from the smaller to the larger of minimum
    // and maximum, and the stored position held inside it.
    std::int32_t RangeLow() const;
    std::int32_t RangeHigh() const;
    std::int32_t ShownPosition() const;

  private:
    std::int32_t maximum_ = 100;
    std::int32_t position_ = 0;
};

}  // namespace pelnor
