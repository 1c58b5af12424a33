// The status texts that tests expect, made from the program's texts, for the
// tests whose subject is not the text itself.
#pragma once

#include <string>
#include <string_view>

#include "scan/texts.h"

namespace pelnor::testing {

// A sweep's summary: the prefix, the number of rows and the full stop.
inline std::string SweepSummary(std::string_view prefix, int rows) {
    return std::string(prefix) + std::to_string(rows) + std::string(texts::FullStop);
}

// A ping series' summary up to its average.
inline std::string PingSummaryStart(int replies) {
    return std::string(texts::DoneBefore) + std::to_string(replies) +
           std::string(texts::DoneAverage);
}

}  // namespace pelnor::testing
