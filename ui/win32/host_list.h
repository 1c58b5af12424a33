// The host list: a report-style list view with the layout's columns and the
// host icons, and the four operations of WindowControls on it. Rows and
// columns count from 0; columns by their order of creation, whatever order
// the user has dragged them into.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "core/values.h"

namespace pelnor::win32 {

// Its settings, columns and image list, on the freshly created list view.
void SetUpHostList(HWND list);

void ClearHostList(HWND list);
std::int32_t AppendHostRow(HWND list, const Text& title, std::int32_t icon);
std::int32_t HostRowCount(HWND list);
std::int32_t HostColumnCount(HWND list);
// A row or column that does not exist changes nothing.
void SetHostCell(HWND list, std::int32_t row, std::int32_t column, const Text& text);
void SetHostCell(HWND list, std::int32_t row, std::int32_t column, const std::wstring& text);
// A cell's text, at most 1023 characters; empty for one that does not exist.
std::wstring HostCellText(HWND list, std::int32_t row, std::int32_t column);

}  // namespace pelnor::win32
