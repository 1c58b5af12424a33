// One ICMP echo request to one IPv4 host.
#pragma once

#include <cstdint>
#include <string_view>

namespace pelnor {

inline constexpr std::int32_t DefaultEchoTimeoutMs = 10000;

// Why a probe gave -1, where that matters to the user: a sweep of silent hosts
// and a program that may not send ICMP at all both give -1 everywhere, and
// only the second can be mended by the user (ping_group_range, a capability).
enum class ProbeFailure {
    None,          // an answer, a silent host, or an ordinary failure
    NoPermission,  // the system allows this program no ICMP socket at all
};

struct EchoOutcome {
    std::int32_t roundTripMs = -1;
    ProbeFailure failure = ProbeFailure::None;
};

// Sends one echo request without data to the host (the inet_addr forms of a
// dotted address first, then name resolution, first IPv4 address) and waits
// up to timeoutMs for its answer. The round-trip time in whole milliseconds
// (under 1 ms is 0), or -1 when no answer came or anything failed, with the
// reason. An ICMP error message that quotes the request counts as an answer.
EchoOutcome EchoProbeOutcome(std::string_view hostText,
                             std::int32_t timeoutMs = DefaultEchoTimeoutMs);

// The time alone.
std::int32_t EchoProbe(std::string_view hostText, std::int32_t timeoutMs = DefaultEchoTimeoutMs);

// Clears CAP_NET_RAW from the calling thread's effective set, leaving every
// other capability as it is; the probe raises it again only around socket()
// where it is permitted. First thing in main, before any thread exists, since
// threads inherit the set of their creator.
void DropEffectiveNetRaw();

}  // namespace pelnor
