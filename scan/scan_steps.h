// Steps that the sweep and the ping series share.
#pragma once

#include <cstdint>

#include "core/values.h"
#include "scan/window_controls.h"

namespace pelnor::detail {

// Writes back the absolute value of the number that the box reads, then the
// fallback when that reads as 0.
void NormaliseNumberBox(WindowControls& window, Control box, const Text& fallback);

// Held while a sweep or a ping series runs. The pump inside either may call a
// handler again (assistive technology, another frontend) even with the buttons
// disabled; a nested run would reuse the first one's state, so it is refused.
class ScanRun {
  public:
    ScanRun() : entered_(!running_) { running_ = true; }
    ~ScanRun() {
        if (entered_) {
            running_ = false;
        }
    }
    ScanRun(const ScanRun&) = delete;
    ScanRun& operator=(const ScanRun&) = delete;
    // False inside another run: return at once, changing nothing.
    bool Entered() const { return entered_; }

  private:
    static inline bool running_ = false;
    bool entered_;
};

// The attempt after this one of a series of count, or 0 after the last; it
// never steps past count, so no count can make it wrap.
std::int32_t NextAttempt(std::int32_t attempt, std::int32_t count);

}  // namespace pelnor::detail
