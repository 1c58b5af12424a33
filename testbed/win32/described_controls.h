// Finds the controls of the program's windows, from another process too, by
// what the layout says of them: each has the id FirstControlId plus its place
// in the layout, below the parent that the layout gives it.
#pragma once

#include <windows.h>

#include <string_view>

#include "ui/layout/layout.h"
#include "ui/win32/window_parts.h"

namespace pelnor::win32 {

// The control NAME of window, which is built from spec, or null.
inline HWND DescribedControl(HWND window, const layout::WindowSpec& spec, std::string_view name) {
    for (std::size_t i = 0; i < spec.controls.size(); ++i) {
        const layout::ControlSpec& control = spec.controls[i];
        if (layout::NameOf(control) == name) {
            const HWND parent =
                control.parent.empty() ? window : DescribedControl(window, spec, control.parent);
            return parent == nullptr ? nullptr
                                     : GetDlgItem(parent, FirstControlId + static_cast<int>(i));
        }
    }
    return nullptr;
}

// The name of control among those of window, or "" when it is none of them.
inline std::string_view DescribedName(HWND window, const layout::WindowSpec& spec, HWND control) {
    const int index = GetDlgCtrlID(control) - FirstControlId;
    if (control == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= spec.controls.size()) {
        return {};
    }
    const std::string_view name = layout::NameOf(spec.controls[static_cast<std::size_t>(index)]);
    return DescribedControl(window, spec, name) == control ? name : std::string_view{};
}

}  // namespace pelnor::win32
