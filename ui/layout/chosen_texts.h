// The windows' described texts (layout.h, in Chinese) in the language chosen
// at start: a row's caption, content or spoken text, a window's title, a
// column's title. The frontends ask at their edge, so that the description
// stays the one the windows are tested against.
#pragma once

#include <span>
#include <string_view>

#include "scan/catalogue.h"

namespace pelnor::layout {

// The keys of the texts that the windows' rows, titles and columns hold.
std::span<const catalogue::Key> WindowTextKeys();

// The chosen table's text of the key whose Chinese text this is, the version
// line and the About text joined from the chosen table; any other text (a
// name, a number) as it is.
std::string_view InChosen(std::string_view described);

}  // namespace pelnor::layout
