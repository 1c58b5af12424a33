// The modal About window with the help text.
#pragma once

#include <string>

namespace pelnor {

// Opens the About window and returns once it has been closed, or once the
// program is quitting. Meant as the click handler of the help button; it may
// run inside the event pump of a sweep or a ping series, which then waits.
void OpenAboutWindow();

// The help text, UTF-8, its lines joined by CR LF.
std::string HelpText();

}  // namespace pelnor
