// Texts at the window's edge: every text that the user sees goes through the
// wide-character API. The layout's texts are UTF-8; the program's own texts
// are code page 936 (core/text_codec_windows.h).
#pragma once

#include <string>
#include <string_view>

namespace pelnor::win32 {

std::wstring Wide(std::string_view utf8);

}  // namespace pelnor::win32
