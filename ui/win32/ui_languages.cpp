#include "ui/win32/ui_languages.h"

#include "core/text_codec_windows.h"
#include "scan/catalogue_en.h"
#include "ui/app/languages.h"

namespace pelnor::win32 {

std::vector<std::string> PreferredUiLanguages(PreferredUiLanguagesQuery query) {
    ULONG count = 0;
    ULONG size = 0;
    if (!query(MUI_LANGUAGE_NAME, &count, nullptr, &size) || size == 0) {
        return {};
    }
    std::wstring names(size, L'\0');
    if (!query(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
        return {};
    }
    // Names each ended by a null, the list by another.
    std::vector<std::string> tags;
    for (std::size_t start = 0; start < names.size() && names[start] != L'\0';) {
        const std::size_t end = names.find(L'\0', start);
        tags.push_back(WideToUtf8(std::wstring_view(names).substr(start, end - start)));
        start = end == std::wstring::npos ? names.size() : end + 1;
    }
    return tags;
}

const catalogue::Table& TableForUser(PreferredUiLanguagesQuery query) {
    const std::vector<std::string> tags = PreferredUiLanguages(query);
    return tags.empty() ? catalogue::English : app::TableFor(tags);
}

}  // namespace pelnor::win32
