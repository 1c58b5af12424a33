// Conversion between UTF-8 (Qt, the sources) and the program's code page 936
// texts. GB18030 is used on the code page side: it is a superset of GBK that
// holds every Unicode character, so the round trip loses nothing.
#pragma once

#include <string>
#include <string_view>

#include "core/values.h"

namespace pelnor {

Text Utf8ToText(std::string_view utf8);
std::string TextToUtf8(std::string_view text);

}  // namespace pelnor
