#include "ui/layout/control_rules.h"

#include <algorithm>
#include <string>

namespace pelnor {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

Text ShortIntegerText(std::string_view content) {
    const std::int64_t value =
        std::clamp<std::int64_t>(LeadingInteger(content, 32768), -32768, 32767);
    return value == 0 ? Text() : std::to_string(value);
}

Text AddressFieldsToText(const AddressFields& fields) {
    if (std::none_of(fields.begin(), fields.end(), [](const auto& f) { return f.has_value(); })) {
        return {};
    }
    Text text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(fields[i].value_or(0));
    }
    return text;
}

AddressFields AddressFieldsFromText(std::string_view text) {
    AddressFields fields;
    text = Trim(text);
    std::array<std::string_view, 4> parts;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t dot = text.find('.');
        if (dot == std::string_view::npos) {
            return {};
        }
        parts[i] = text.substr(0, dot);
        text.remove_prefix(dot + 1);
    }
    parts[3] = text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Anything beyond 255 is out of range, however far.
        const std::int64_t value = LeadingInteger(Trim(parts[i]), 256);
        if (value < 0 || value > 255) {
            return {};
        }
        fields[i] = static_cast<std::int32_t>(value);
    }
    return fields;
}

std::optional<AddressFields> PastedAddress(std::string_view text) {
    text = Trim(text);
    AddressFields fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) {
            if (text.empty() || text.front() != '.') {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
        std::int32_t value = 0;
        std::size_t digits = 0;
        // A fourth digit is enough to refuse the part.
        for (; digits <= 3 && digits < text.size() && text[digits] >= '0' && text[digits] <= '9';
             ++digits) {
            value = value * 10 + (text[digits] - '0');
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return std::nullopt;
        }
        fields[i] = value;
        text.remove_prefix(digits);
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    return fields;
}

bool FieldTakesPaste(std::string_view text) {
    return !text.empty() && text.size() <= 3 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void ProgressRule::WriteMaximum(std::int32_t maximum) {
    maximum_ = std::clamp(maximum, 0, Limit);
}

void ProgressRule::WritePosition(std::int32_t position) {
    position_ = std::clamp(position, 0, Limit);
}

std::int32_t ProgressRule::RangeLow() const {
    return std::min(Minimum, maximum_);
}

std::int32_t ProgressRule::RangeHigh() const {
    return std::max(Minimum, maximum_);
}

std::int32_t ProgressRule::ShownPosition() const {
    return std::min(std::max(position_, Minimum), maximum_);
}

}  // namespace pelnor
