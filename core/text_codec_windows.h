// The program's texts at the edge of a Win32 window: code page 936 to and from
// UTF-16, with the code page named, so that the texts come out the same on a
// Windows of any language, whatever its ANSI code page. Utf8ToText and
// TextToUtf8 go through UTF-16 and these on Windows: GBK only, without the
// four-byte GB18030 forms of the Linux codec (code page 54936, which wine 8
// lacks).
#pragma once

#include <string>
#include <string_view>

#include "core/values.h"

namespace pelnor {

inline constexpr unsigned int TextCodePage = 936;

// A byte that starts no character of the code page becomes U+30FB, as the
// system's own conversion gives it; U+0000 is dropped.
std::wstring TextToWide(std::string_view text);
// A character that the code page lacks becomes "?"; U+0000 is dropped.
Text WideToText(std::wstring_view wide);
// UTF-8, as the layout's texts are, to UTF-16; U+0000 is dropped.
std::wstring Utf8ToWide(std::string_view utf8);
// UTF-16 to UTF-8, for what leaves the program as UTF-8; U+0000 is dropped.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace pelnor
