// The system's half of EchoProbe where the program builds its own echo
// requests: echo_probe_posix.cpp keeps the sequence count, and the system's
// file supplies these (Linux: echo_probe_linux.cpp). On Windows IcmpSendEcho
// numbers its own requests, and echo_probe_windows.cpp is the whole probe.
#pragma once

#include <cstdint>
#include <string_view>

#include "probe/echo_probe.h"

namespace pelnor::detail {

// The inet_addr forms of a dotted address first, else the first IPv4 address
// of the name. The address is in network byte order. False: no address, and
// no request may be sent.
bool ResolveTarget(std::string_view hostText, std::uint32_t& address);

// Sends one echo request numbered from this count (the platform may add an
// offset of its own) and waits up to timeoutMs (0: only an answer that is
// already there) for its answer.
EchoOutcome SendEcho(std::uint32_t address, std::int32_t timeoutMs, std::uint16_t sequence);

}  // namespace pelnor::detail
