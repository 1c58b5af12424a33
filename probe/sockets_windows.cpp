#include "probe/sockets_windows.h"

#include <winsock2.h>

namespace pelnor::detail {

int SocketsStartup(unsigned short version) {
    WSADATA data;
    return WSAStartup(version, &data);
}

int SocketsCleanup() {
    return WSACleanup();
}

}  // namespace pelnor::detail
