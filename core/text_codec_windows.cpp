// Code page 936 through the system's own tables; UTF-8 goes through UTF-16.
#include "core/text_codec_windows.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "core/text_codec.h"

namespace pelnor {
namespace {

// Neither side may hold a zero byte.
template <typename String>
String WithoutZeros(String text) {
    text.erase(std::remove(text.begin(), text.end(), typename String::value_type{}), text.end());
    return text;
}

std::wstring ToWide(unsigned int codePage, std::string_view bytes) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), size, wide.data(), length);
    return WithoutZeros(std::move(wide));
}

std::string FromWide(unsigned int codePage, std::wstring_view wide) {
    if (wide.empty() || wide.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    // No look-alike for a character that the code page lacks: "?" shows the
    // loss instead of hiding it. UTF-8 takes no flags.
    const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int length =
        WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), size, bytes.data(), length, nullptr, nullptr);
    return WithoutZeros(std::move(bytes));
}

}  // namespace

std::wstring TextToWide(std::string_view text) {
    return ToWide(TextCodePage, text);
}

Text WideToText(std::wstring_view wide) {
    return FromWide(TextCodePage, wide);
}

std::wstring Utf8ToWide(std::string_view utf8) {
    return ToWide(CP_UTF8, utf8);
}

std::string WideToUtf8(std::wstring_view wide) {
    return FromWide(CP_UTF8, wide);
}

Text Utf8ToText(std::string_view utf8) {
    return WideToText(Utf8ToWide(utf8));
}

std::string TextToUtf8(std::string_view text) {
    return FromWide(CP_UTF8, TextToWide(text));
}

}  // namespace pelnor
