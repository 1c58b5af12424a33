#include "scan/catalogue.h"

#include <array>

#include "core/text_codec.h"
#include "scan/catalogue_zh_cn.h"

namespace pelnor::catalogue {
namespace {

struct Speaking {
    const Table* table = &Chinese;
    std::array<Text, KeyCount> cp936{};
    bool converted = false;
};

Speaking& CurrentTable() {
    static Speaking spoken;
    return spoken;
}

}  // namespace

void Choose(const Table& table) {
    Speaking& spoken = CurrentTable();
    spoken.table = &table;
    spoken.converted = false;
}

const Table& Chosen() {
    return *CurrentTable().table;
}

std::string_view Utf8(Key key) {
    return TextOf(Chosen(), key);
}

const Text& Cp936(Key key) {
    Speaking& spoken = CurrentTable();
    // All at once: the scan logic asks from the window's thread alone.
    if (!spoken.converted) {
        for (const Key each : AllKeys) {
            spoken.cp936[static_cast<std::size_t>(each)] = Utf8ToText(TextOf(*spoken.table, each));
        }
        spoken.converted = true;
    }
    return spoken.cp936[static_cast<std::size_t>(key)];
}

}  // namespace pelnor::catalogue
