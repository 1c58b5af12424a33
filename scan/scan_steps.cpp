#include "scan/scan_steps.h"

namespace pelnor::detail {

void NormaliseNumberBox(WindowControls& window, Control box, const Text& fallback) {
    const std::int32_t typed = TextToInt(window.ReadText(box));
    window.WriteText(box, RealToText(AbsReal(static_cast<double>(typed))));
    if (TextToInt(window.ReadText(box)) == 0) {
        window.WriteText(box, fallback);
    }
}

}  // namespace pelnor::detail
