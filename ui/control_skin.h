// A flat look with coloured frames for the standard controls of every window.
#pragma once

namespace pelnor {

// Scheme 1, 2 or 3; any other number switches the skin off.
void EnableControlSkin(int scheme);

}  // namespace pelnor
