// A name for one IPv4 address, only when the user asks for names: first the
// system's reverse lookup (getnameinfo; GetNameInfoW on Windows, which also
// asks NetBIOS and LLMNR), and where that gives none, the host itself by
// multicast DNS (unicast to its UDP 5353) and by NetBIOS node status (its
// UDP 137), both at once, each with its own timeout. Blocks the calling
// thread; never call it on the path of a probe.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>

namespace pelnor {

// How long the host itself is given to answer each of its two queries. Hosts
// of the LAN answer within milliseconds.
inline constexpr int HostNameQueryTimeoutMs = 500;

// address: IPv4 in network byte order. The name in UTF-8, or empty when none
// was found or stop was requested before a query could start; no query starts
// once stop is requested.
std::string LookUpName(std::uint32_t address, std::stop_token stop,
                       int hostQueryTimeoutMs = HostNameQueryTimeoutMs);

namespace detail {

// Holds the system's sockets library for one lookup: Windows Sockets 2.2
// there (it counts its users), nothing elsewhere.
class SocketsInUse {
  public:
    SocketsInUse();
    ~SocketsInUse();
    SocketsInUse(const SocketsInUse&) = delete;
    SocketsInUse& operator=(const SocketsInUse&) = delete;
    bool Started() const { return started_; }

  private:
    bool started_ = false;
};

// The two steps of LookUpName, each while sockets are in use.
// The system resolver's name, empty when it has none. On Linux the calling
// thread's resolver waits at most 1 s for each name server, once.
std::string SystemName(std::uint32_t address);

// Asks the host itself, both queries at once; the first name that comes.
std::string AskHost(std::uint32_t address, int timeoutMs);

}  // namespace detail
}  // namespace pelnor
