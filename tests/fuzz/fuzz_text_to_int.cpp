// TextToInt against arbitrary texts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/values.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) {
        return 0;  // a text never holds a zero byte
    }
    const std::int32_t value = pelnor::TextToInt(text);
    // What IntToText writes reads back as the same number.
    Check(pelnor::TextToInt(pelnor::IntToText(value)) == value);
    // A number ends at the first character that is not a digit.
    Check(pelnor::TextToInt(text + "x") == value);
    Check(pelnor::TextToInt(text + ".5") == value);
    return 0;
}
