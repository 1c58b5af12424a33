#include "ui/win32/tab_cycle.h"

#include <algorithm>
#include <vector>

namespace pelnor::win32 {

bool CanTakeInput(HWND control) {
    return IsWindowEnabled(control) && IsWindowVisible(control);
}

HWND NextInTabCycle(const BuiltWindow& window, HWND from, bool backward) {
    std::vector<std::size_t> cycle;
    for (std::size_t i = 0; i < window.controls.size(); ++i) {
        if (window.spec->controls[i].tabOrder != layout::NotInTabCycle) {
            cycle.push_back(i);
        }
    }
    std::sort(cycle.begin(), cycle.end(), [&](std::size_t a, std::size_t b) {
        return window.spec->controls[a].tabOrder < window.spec->controls[b].tabOrder;
    });
    if (cycle.empty()) {
        return nullptr;
    }
    const int holding = window.IndexHolding(from);
    const auto at = std::find(cycle.begin(), cycle.end(), static_cast<std::size_t>(holding));
    const std::size_t count = cycle.size();
    // Outside the cycle, start as if just before the first (after the last).
    std::size_t position = at != cycle.end() ? static_cast<std::size_t>(at - cycle.begin())
                           : backward        ? 0
                                             : count - 1;
    for (std::size_t step = 0; step < count; ++step) {
        position = backward ? (position + count - 1) % count : (position + 1) % count;
        const HWND control = window.controls[cycle[position]];
        if (CanTakeInput(control)) {
            return control;
        }
    }
    return nullptr;
}

}  // namespace pelnor::win32
