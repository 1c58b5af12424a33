// Windows' display-language order, read through a stand-in of
// GetUserPreferredUILanguages: zh-* gives Chinese, anything else English.
#include "ui/win32/ui_languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"

namespace pelnor {
namespace {

// The list that the stand-in gives, as the system writes it: each name
// ended by a null, then one more; a null pointer makes the call fail.
const wchar_t* given = nullptr;
std::size_t givenSize = 0;

BOOL WINAPI Given(DWORD flags, PULONG count, PZZWSTR buffer, PULONG size) {
    if (given == nullptr || flags != MUI_LANGUAGE_NAME) {
        return FALSE;
    }
    *count = 0;
    for (std::size_t i = 0; i + 1 < givenSize; ++i) {
        *count += given[i] == L'\0' ? 1 : 0;
    }
    if (buffer == nullptr) {
        *size = static_cast<ULONG>(givenSize);
        return TRUE;
    }
    if (*size < givenSize) {
        return FALSE;
    }
    std::copy(given, given + givenSize, buffer);
    return TRUE;
}

template <std::size_t N>
void Give(const wchar_t (&list)[N]) {
    given = list;
    givenSize = N;  // the literal's own null is the list's last
}

TEST(UiLanguages, TheListComesInOrder) {
    Give(L"de-DE\0zh-CN\0en-US\0");
    EXPECT_EQ(win32::PreferredUiLanguages(Given),
              (std::vector<std::string>{"de-DE", "zh-CN", "en-US"}));
    given = nullptr;
    EXPECT_TRUE(win32::PreferredUiLanguages(Given).empty());
}

TEST(UiLanguages, ChineseForZhElseEnglish) {
    struct Case {
        const char* what;
        void (*give)();
        const catalogue::Table* chosen;
    };
    const Case cases[] = {
        {"zh-CN", [] { Give(L"zh-CN\0"); }, &catalogue::Chinese},
        {"zh-TW", [] { Give(L"zh-TW\0"); }, &catalogue::Chinese},
        {"zh-Hant-TW", [] { Give(L"zh-Hant-TW\0"); }, &catalogue::Chinese},
        {"en-US", [] { Give(L"en-US\0"); }, &catalogue::English},
        {"de-DE", [] { Give(L"de-DE\0"); }, &catalogue::English},
        {"en-GB, zh-CN", [] { Give(L"en-GB\0zh-CN\0"); }, &catalogue::English},
        {"de-DE, zh-CN", [] { Give(L"de-DE\0zh-CN\0"); }, &catalogue::Chinese},
        {"fr-FR, de-DE", [] { Give(L"fr-FR\0de-DE\0"); }, &catalogue::English},
        {"the call fails", [] { given = nullptr; }, &catalogue::English},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        row.give();
        EXPECT_EQ(&win32::TableForUser(Given), row.chosen);
    }
}

// The test harness pins the Chinese window (scripts/wine-env.sh), whose
// LC_MESSAGES wine turns into the one entry of the system's list.
TEST(UiLanguages, TheHarnessGivesChinese) {
    EXPECT_EQ(win32::PreferredUiLanguages(GetUserPreferredUILanguages),
              std::vector<std::string>{"zh-CN"});
    EXPECT_EQ(&win32::TableForUser(), &catalogue::Chinese);
}

}  // namespace
}  // namespace pelnor
