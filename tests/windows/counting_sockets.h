// The starts and clean-ups of Windows Sockets, counted (counting_sockets.cpp).
#pragma once

namespace pelnor {

struct SocketsCount {
    int starts = 0;         // every call, failed ones too
    int active = 0;         // successful starts not yet cleaned up
    int failingStarts = 0;  // the next this many starts fail without a call
};

extern SocketsCount socketsCount;

}  // namespace pelnor
