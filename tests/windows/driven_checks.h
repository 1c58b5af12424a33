// What several groups of the window tests check or do on the driven program:
// controls as the layout describes them, the clipboard, leaving the window
// and coming back, and the status line's summaries.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "testbed/win32/driven_program.h"
#include "ui/layout/layout.h"

namespace pelnor {

COLORREF ScreenPixel(int x, int y);

// Class, parent, place, Tab stop, border and text of every control.
void ExpectAsDescribed(const Program& program, HWND window, const layout::WindowSpec& spec,
                       const std::function<HWND(std::string_view)>& find);

void PutOnClipboard(const std::wstring& text);
// The clipboard's text, or nullopt while another window holds it open.
std::optional<std::wstring> ClipboardText();

// Minimised and restored as by the caption's buttons, or left for another
// window and activated again.
enum class Away { Minimised, Switched };

// Leaves the window by that way (for another window, OTHER) and comes back.
void GoAwayAndBack(const Program& program, Away away, HWND other);

// Every enabled control of the Tab cycle has the focus again after each way
// of leaving the window.
void ExpectFocusKeptAway(const Program& program, std::initializer_list<Away> ways);

// The text that Copy All puts on the clipboard, or nothing.
std::optional<std::string> CopiedAll(const Program& program);

// The status line's summary: BEFORE, then COUNT and the full stop.
std::string Summary(std::string_view before, int count);

}  // namespace pelnor
