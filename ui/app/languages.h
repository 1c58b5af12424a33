// The languages the program speaks, and the one it speaks to a user: chosen
// once at start from the user's preferred UI languages, in their order.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "scan/catalogue.h"

namespace pelnor::app {

struct Language {
    // The language subtag that picks it, lower case.
    std::string_view subtag;
    const catalogue::Table& table;
};

// One line a language; its table in scan/catalogue_<tag>.h.
std::span<const Language> Languages();

// By each tag's language subtag (before the first '-' or '_', in any case),
// the first that has a table; a list that names languages but none of them
// gives English. A list that names none ("C", "POSIX", "C.UTF-8", empty, as
// Linux gives where no language is set) gives Chinese, as the program was
// written.
const catalogue::Table& TableFor(std::span<const std::string> tags);

}  // namespace pelnor::app
