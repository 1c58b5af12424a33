// The modal About window with the help text.
#pragma once

namespace pelnor {

// Opens the About window and returns once it has been closed.
void OpenAboutWindow();

}  // namespace pelnor
