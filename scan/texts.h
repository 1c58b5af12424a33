// The Chinese table's texts by name, in UTF-8, where a constant is needed:
// the layout's design-time contents and what the tests expect. The scan
// logic itself takes its texts from the chosen table (scan/catalogue.h).
#pragma once

#include <string_view>

#include "scan/catalogue_zh_cn.h"

namespace pelnor::texts {

#define PELNOR_TEXT(key) inline constexpr std::string_view key = catalogue::Chinese.key.utf8;
PELNOR_TEXT_KEYS(PELNOR_TEXT)
#undef PELNOR_TEXT

}  // namespace pelnor::texts
