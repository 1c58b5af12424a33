// A flat look with coloured frames for the standard controls of every window.
#pragma once

#include <QColor>

namespace pelnor {

// Scheme 1, 2 or 3; any other number switches the skin off. Switching it on
// again first switches it off. It takes effect application-wide, on the
// windows that exist and on those created later.
//
// Left to their own look: labels, list and tree views, progress bars, scroll
// bars, tool buttons, picture buttons (a button with an icon and no text, one
// named "帮助", or one whose property "pelnorPicture" is true) and address
// boxes (a widget whose class name ends in "AddressBox", or whose property
// "pelnorAddressField" is true, with everything inside it).
void EnableControlSkin(int scheme);

// The frame colour of scheme 1, 2 or 3; an invalid colour for any other.
QColor SkinFrameColour(int scheme);

}  // namespace pelnor
