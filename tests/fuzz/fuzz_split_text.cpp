// SplitText against arbitrary texts, separators and maximums. Input: one byte
// for the maximum, one for the separator's length, the separator, the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/values.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool HasLeadByte(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // 0xff: no maximum; otherwise -3 to 9.
    const std::optional<std::int32_t> maxParts =
        data[0] == 0xff ? std::nullopt : std::optional<std::int32_t>(data[0] % 13 - 3);
    const std::size_t separatorSize = std::min<std::size_t>(data[1] % 4, size - 2);
    const std::string separator(reinterpret_cast<const char*>(data + 2), separatorSize);
    const std::string text(reinterpret_cast<const char*>(data + 2 + separatorSize),
                           size - 2 - separatorSize);
    if (separator.find('\0') != std::string::npos || text.find('\0') != std::string::npos) {
        return 0;  // a text never holds a zero byte
    }

    const pelnor::TextArray parts = pelnor::SplitText(text, separator, maxParts);
    if (maxParts) {
        Check(parts.Count() <= std::max(0, *maxParts));
    }
    if (text.empty() || (maxParts && *maxParts <= 0)) {
        Check(parts.Count() == 0);
    }
    if (separator.empty() && !text.empty() && (!maxParts || *maxParts > 0)) {
        Check(parts.Count() == 1 && parts.At(1) == text);
    }

    // The parts joined by the separator are the text's beginning; without a
    // limit they are all of it, but for one dropped separator at the end.
    std::string joined;
    for (std::int32_t i = 1; i <= parts.Count(); ++i) {
        if (i > 1) {
            joined += separator;
        }
        joined += parts.At(i);
    }
    Check(std::string_view(text).starts_with(joined));
    if (!maxParts && !separator.empty() && !HasLeadByte(text) && !HasLeadByte(separator)) {
        Check(joined == text || joined + separator == text);
    }

    // As the program calls it.
    Check(pelnor::SplitText(text, ".", 4).Count() <= 4);
    return 0;
}
