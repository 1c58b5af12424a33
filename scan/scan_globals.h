// The scan logic's globals: the scan range of the running or last sweep and
// the sweep's run flag. The scan logic and its tests use them; the windows
// reach them only through the entry points of scan.h.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "scan/window_controls.h"

namespace pelnor {

extern TextArray OctetTexts;
extern OctetArray StartOctets;
extern OctetArray EndOctets;
// 1 while a sweep may go on; StopSweep clears it.
extern std::int32_t RunFlag;

// Splits the address text into OctetTexts and reads its four parts into the
// target; a part that the text lacks reads as 0.
void LoadOctets(const Text& addressText, OctetArray& target);
// True when the parts are those of a whole address: a blank box, or a text
// with fewer than three ".", gives fewer than four.
bool HoldsFourParts(const TextArray& parts);
// An end below the start becomes 255; the end box is rewritten with the
// start's first three parts.
void FixEndAddress(WindowControls& window);

}  // namespace pelnor
