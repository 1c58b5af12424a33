#include <atomic>

#include "probe/echo_platform.h"
#include "probe/echo_probe.h"

namespace pelnor {
namespace {

// Advances on every call, so that a late reply to an earlier request never
// passes for the answer to the current one.
std::atomic<std::uint16_t> nextSequence{0};

}  // namespace

EchoOutcome EchoProbeOutcome(std::string_view hostText, std::int32_t timeoutMs) {
    const std::uint16_t sequence = nextSequence.fetch_add(1, std::memory_order_relaxed);
    std::uint32_t address = 0;
    if (!detail::ResolveTarget(hostText, address)) {
        return {};
    }
    return detail::SendEcho(address, timeoutMs < 0 ? 0 : timeoutMs, sequence);
}

std::int32_t EchoProbe(std::string_view hostText, std::int32_t timeoutMs) {
    return EchoProbeOutcome(hostText, timeoutMs).roundTripMs;
}

}  // namespace pelnor
