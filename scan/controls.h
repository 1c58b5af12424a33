// The controls that the scan logic addresses, written once: the list gives
// the enum, the names (also the objectNames of the real window), the count
// and the iteration over all of them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// X(identifier): the identifier is the control's own name.
#define PELNOR_CONTROLS(X) \
    X(起始地址)            \
    X(终止地址)            \
    X(延迟)                \
    X(列表)                \
    X(显示在线主机)        \
    X(在线主机数)          \
    X(进度)                \
    X(网络地址)            \
    X(连通次数)            \
    X(Ping)                \
    X(搜索)                \
    X(停止搜索)

namespace pelnor {

enum class Control {
#define PELNOR_ENUMERATOR(name) name,
    PELNOR_CONTROLS(PELNOR_ENUMERATOR)
#undef PELNOR_ENUMERATOR
};

inline constexpr std::array AllControls = {
#define PELNOR_ENUMERATOR(name) Control::name,
    PELNOR_CONTROLS(PELNOR_ENUMERATOR)
#undef PELNOR_ENUMERATOR
};

inline constexpr std::size_t ControlCount = AllControls.size();

// The control's place in AllControls, for tables indexed by control.
constexpr std::size_t IndexOf(Control control) {
    return static_cast<std::size_t>(control);
}

// The control's name in UTF-8.
constexpr std::string_view NameOf(Control control) {
    constexpr std::array<std::string_view, ControlCount> names = {
#define PELNOR_NAME(name) #name,
        PELNOR_CONTROLS(PELNOR_NAME)
#undef PELNOR_NAME
    };
    return names[IndexOf(control)];
}

}  // namespace pelnor
