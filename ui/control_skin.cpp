#include "ui/control_skin.h"

namespace pelnor {

void EnableControlSkin(int) {}

}  // namespace pelnor
