// What the driven program's controls show on the screen, for the driver's
// tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pelnor {

// The control's pixels on the screen, row by row.
std::vector<std::uint32_t> OnScreen(HWND control);
// Wine copies what a window painted to the screen a little later: the
// pixels once two looks in a row agree.
std::vector<std::uint32_t> SettledOnScreen(HWND control);
// Where two looks at a control differ: how many pixels, within which box.
std::string DifferingPixels(HWND control, const std::vector<std::uint32_t>& one,
                            const std::vector<std::uint32_t>& other);

}  // namespace pelnor
