// The host list: a report-style list view with the layout's columns and the
// host icons, and the four operations of WindowControls on it. Rows and
// columns count from 0; columns by their order of creation, whatever order
// the user has dragged them into.
#pragma once

#include <windows.h>

#include <cstdint>

#include "core/values.h"

namespace pelnor::win32 {

// Its settings, columns and image list, on the freshly created list view.
void SetUpHostList(HWND list);

void ClearHostList(HWND list);
std::int32_t AppendHostRow(HWND list, const Text& title, std::int32_t icon);
std::int32_t HostRowCount(HWND list);
// A row or column that does not exist changes nothing.
void SetHostCell(HWND list, std::int32_t row, std::int32_t column, const Text& text);

}  // namespace pelnor::win32
