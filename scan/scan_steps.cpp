#include "scan/scan_steps.h"

#include "core/text_codec.h"

namespace pelnor::detail {

void NormaliseNumberBox(WindowControls& window, Control box, const Text& fallback) {
    const std::int32_t typed = TextToInt(window.ReadText(box));
    window.WriteText(box, RealToText(AbsReal(static_cast<double>(typed))));
    if (TextToInt(window.ReadText(box)) == 0) {
        window.WriteText(box, fallback);
    }
}

const Text& NoIcmpText() {
    static const Text text = Utf8ToText("无法Ping：本程序无权使用ICMP。");
    return text;
}

std::int32_t NextAttempt(std::int32_t attempt, std::int32_t count) {
    return attempt < count ? attempt + 1 : 0;
}

}  // namespace pelnor::detail
