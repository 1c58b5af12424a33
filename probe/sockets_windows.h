// The start and clean-up of Windows Sockets, each in a file of its own: a test
// links a counting pair in place of sockets_windows.cpp.
#pragma once

namespace pelnor::detail {

// WSAStartup with this version word; its result, 0 on success.
int SocketsStartup(unsigned short version);
// WSACleanup; its result.
int SocketsCleanup();

}  // namespace pelnor::detail
