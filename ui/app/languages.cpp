#include "ui/app/languages.h"

#include <array>

#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"

namespace pelnor::app {
namespace {

constexpr std::array<Language, 2> Spoken{{
    {"zh", catalogue::Chinese},
    {"en", catalogue::English},
}};

std::string LowerSubtag(std::string_view tag) {
    std::string subtag(tag.substr(0, tag.find_first_of("-_")));
    for (char& c : subtag) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return subtag;
}

// The C locale's names, which name no language.
bool NamesALanguage(std::string_view tag) {
    const std::string subtag = LowerSubtag(tag.substr(0, tag.find('.')));
    return !subtag.empty() && subtag != "c" && subtag != "posix";
}

}  // namespace

std::span<const Language> Languages() {
    return Spoken;
}

const catalogue::Table& TableFor(std::span<const std::string> tags) {
    bool named = false;
    for (const std::string& tag : tags) {
        const std::string subtag = LowerSubtag(tag);
        for (const Language& language : Spoken) {
            if (subtag == language.subtag) {
                return language.table;
            }
        }
        named = named || NamesALanguage(tag);
    }
    return named ? catalogue::English : catalogue::Chinese;
}

}  // namespace pelnor::app
