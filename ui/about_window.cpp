#include "ui/about_window.h"

namespace pelnor {

void OpenAboutWindow() {}

}  // namespace pelnor
