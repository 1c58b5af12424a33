// Conversion between UTF-8 (the toolkit, the sources) and the program's code page 936
// texts. GB18030 is used on the code page side: it is a superset of GBK that
// holds every Unicode character, so the round trip loses nothing.
// The characters that GB18030-2022 moved are fixed at their 2022 codes, so the
// mapping is the same one-to-one map whatever the glibc version.
// Every input byte that starts no well-formed sequence (stray, overlong,
// surrogate or cut off) becomes one U+FFFD and decoding goes on at the next
// byte; a well-formed code without a character becomes one U+FFFD. U+0000 is
// dropped, since neither side may hold a zero byte.
#pragma once

#include <string>
#include <string_view>

#include "core/values.h"

namespace pelnor {

Text Utf8ToText(std::string_view utf8);
std::string TextToUtf8(std::string_view text);

// A fixed UTF-8 text in the program's code page, converted once.
template <const std::string_view& Utf8>
const Text& Cp936() {
    static const Text text = Utf8ToText(Utf8);
    return text;
}

}  // namespace pelnor
