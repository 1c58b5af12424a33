// Linked in place of probe/sockets_windows.cpp: the real calls, counted, each
// written to standard output so that a test can also see the clean-ups that
// run after main.
#include "tests/windows/counting_sockets.h"

#include <winsock2.h>

#include <cstdio>

namespace pelnor {

SocketsCount socketsCount;

namespace detail {

int SocketsStartup(unsigned short version) {
    int result = WSASYSNOTREADY;
    if (socketsCount.failingStarts > 0) {
        --socketsCount.failingStarts;
    } else {
        WSADATA data;
        result = WSAStartup(version, &data);
    }
    ++socketsCount.starts;
    if (result == 0) {
        ++socketsCount.active;
    }
    std::printf("sockets: start 0x%04x -> %d\n", version, result);
    std::fflush(stdout);
    return result;
}

int SocketsCleanup() {
    const int result = WSACleanup();
    --socketsCount.active;
    std::printf("sockets: cleanup -> %d, %d left\n", result, socketsCount.active);
    std::fflush(stdout);
    return result;
}

}  // namespace detail
}  // namespace pelnor
