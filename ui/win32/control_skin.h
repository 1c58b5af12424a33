// The control skin: the standard controls of every window of this thread drawn
// flat, with frames in the scheme's colour and gradient button faces.
#pragma once

#include <cstdint>

namespace pelnor::win32 {

// Scheme 1, 2 or 3; any other number switches the skin off. Switching it on
// again first switches it off. It takes push buttons, check boxes, radio
// buttons, edit boxes (not the fields of an address box), combo boxes, spin
// buttons and group boxes, those that exist and those created later; labels,
// picture buttons, address boxes, list views, progress bars and scroll bars
// keep their own look.
void EnableControlSkin(std::int32_t scheme);

// The scheme in use, 0 when the skin is off.
std::int32_t ControlSkinScheme();

}  // namespace pelnor::win32
