// The language chosen from the user's list, by language subtag, first match
// first; a list that names no language keeps the program's Chinese.
#include "ui/app/languages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"

namespace pelnor {
namespace {

// A LANGUAGE-style list, entries split at ':'.
std::vector<std::string> Tags(std::string_view list) {
    std::vector<std::string> tags;
    std::size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        tags.emplace_back(list.substr(start, end - start));
        start = end + 1;
    }
    return tags;
}

struct Case {
    const char* list;
    const catalogue::Table* chosen;
};

TEST(Languages, TheFirstLanguageWithATableIsChosen) {
    const Case cases[] = {
        {"zh_CN", &catalogue::Chinese},
        {"zh_TW", &catalogue::Chinese},
        {"zh-Hant-TW", &catalogue::Chinese},
        {"ZH-cn", &catalogue::Chinese},
        {"zh-CN:zh-Hans-CN:zh", &catalogue::Chinese},
        {"en_US", &catalogue::English},
        {"en-US:zh-CN", &catalogue::English},
        {"en_GB:zh_CN", &catalogue::English},
        {"de_DE", &catalogue::English},
        {"de_DE:zh_CN", &catalogue::Chinese},
        {"fr-FR:de-DE", &catalogue::English},
        {"zhx-CN", &catalogue::English},
        // Where no language is set.
        {"C", &catalogue::Chinese},
        {"POSIX", &catalogue::Chinese},
        {"C.UTF-8", &catalogue::Chinese},
        {"", &catalogue::Chinese},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.list);
        EXPECT_EQ(&app::TableFor(Tags(row.list)), row.chosen);
    }
}

TEST(Languages, EachLanguageIsPickedByItsOwnSubtag) {
    for (const app::Language& language : app::Languages()) {
        const std::vector<std::string> tags{std::string(language.subtag) + "-XX"};
        EXPECT_EQ(&app::TableFor(tags), &language.table) << language.subtag;
    }
}

}  // namespace
}  // namespace pelnor
