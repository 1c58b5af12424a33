// The user's preferred UI languages, as Windows' display-language order
// gives them.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "scan/catalogue.h"

namespace pelnor::win32 {

// GetUserPreferredUILanguages' signature, so that a test gives the list.
using PreferredUiLanguagesQuery = BOOL(WINAPI*)(DWORD flags, PULONG count, PZZWSTR buffer,
                                                PULONG size);

// The tags in order ("zh-CN", "en-US"), empty where the query fails.
std::vector<std::string> PreferredUiLanguages(PreferredUiLanguagesQuery query);

// Windows always names a language: Chinese for zh-*, else English.
const catalogue::Table& TableForUser(PreferredUiLanguagesQuery query = GetUserPreferredUILanguages);

}  // namespace pelnor::win32
