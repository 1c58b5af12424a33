// What the driven program's controls show on the screen, and its host list's
// menu chosen as the user would, for the driver's tests.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/windows/driven_program.h"
#include "ui/layout/host_list_menu.h"

namespace pelnor {

// The control's pixels on the screen, row by row.
std::vector<std::uint32_t> OnScreen(HWND control);
// Wine copies what a window painted to the screen a little later: the
// pixels once two looks in a row agree.
std::vector<std::uint32_t> SettledOnScreen(HWND control);
// Where two looks at a control differ: how many pixels, within which box.
std::string DifferingPixels(HWND control, const std::vector<std::uint32_t>& one,
                            const std::vector<std::uint32_t>& other);
// Opens the list's menu by Shift+F10 and chooses the item by its access key.
void ChooseFromListMenu(const Program& program, layout::ListCommand command);

}  // namespace pelnor
