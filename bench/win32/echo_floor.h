// The floor of a sweep under wine, for the benchmark: icmp.dll alone, with
// one handle for all requests and no window, so that what the program adds
// per row is told from what wine's echo path costs.
#pragma once

#include <string>

namespace pelnor {

// The time in ms to send one echo request to each of NETWORK.1 to .last in
// turn, waiting up to delayMs for each reply; negative when icmp.dll cannot
// be had.
double EchoFloorMs(const std::string& network, int delayMs, int last = 255);

}  // namespace pelnor
