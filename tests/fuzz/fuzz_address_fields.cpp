// The address box write rule against arbitrary texts, and its round trip
// through the read rule and the sweep's split; the paste rule against both.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/values.h"
#include "ui/layout/control_rules.h"

namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// What the sweep does with a box's text: four parts read as numbers, or none.
void CheckSplitsLikeTheSweep(const pelnor::AddressFields& fields) {
    const pelnor::Text text = pelnor::AddressFieldsToText(fields);
    const pelnor::TextArray parts = pelnor::SplitText(text, ".", 4);
    if (text.empty()) {
        Check(parts.Count() == 0);
        return;
    }
    Check(parts.Count() == 4);
    for (std::int32_t i = 1; i <= 4; ++i) {
        const std::int32_t value = pelnor::TextToInt(parts.At(i));
        Check(value == fields[static_cast<std::size_t>(i - 1)].value_or(0));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) {
        return 0;  // a text never holds a zero byte
    }

    const pelnor::AddressFields fields = pelnor::AddressFieldsFromText(text);
    std::size_t filled = 0;
    for (const auto& field : fields) {
        if (field) {
            ++filled;
            Check(*field >= 0 && *field <= 255);
        }
    }
    Check(filled == 0 || filled == 4);  // all four or none
    if (filled == 4) {
        Check(pelnor::AddressFieldsFromText(pelnor::AddressFieldsToText(fields)) == fields);
    } else {
        Check(pelnor::AddressFieldsToText(fields).empty());
    }
    CheckSplitsLikeTheSweep(fields);

    // A paste fills all four fields only with what writing the text would.
    if (const std::optional<pelnor::AddressFields> pasted = pelnor::PastedAddress(text)) {
        Check(*pasted == fields && filled == 4);
        Check(!pelnor::FieldTakesPaste(text));
    }

    // A box the user left partly blank: blank fields read as 0.
    if (size >= 5) {
        pelnor::AddressFields typed;
        for (std::size_t i = 0; i < 4; ++i) {
            if ((data[4] >> i) & 1) {
                typed[i] = data[i];
            }
        }
        CheckSplitsLikeTheSweep(typed);
        const pelnor::AddressFields back =
            pelnor::AddressFieldsFromText(pelnor::AddressFieldsToText(typed));
        for (std::size_t i = 0; i < 4; ++i) {
            if ((data[4] & 0x0f) == 0) {
                Check(!back[i]);
            } else {
                Check(back[i] == typed[i].value_or(0));
            }
        }
    }
    return 0;
}
