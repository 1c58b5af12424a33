// Steps that the sweep and the ping series share.
#pragma once

#include "core/values.h"
#include "scan/window_controls.h"

namespace pelnor::detail {

// Writes back the absolute value of the number that the box reads, then the
// fallback when that reads as 0.
void NormaliseNumberBox(WindowControls& window, Control box, const Text& fallback);

}  // namespace pelnor::detail
