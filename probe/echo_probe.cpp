#include "probe/echo_probe.h"

#include <atomic>

#include "probe/echo_platform.h"

namespace pelnor {
namespace {

thread_local ProbeFailure lastFailure = ProbeFailure::None;

// Advances on every call, so that a late reply to an earlier request never
// passes for the answer to the current one.
std::atomic<std::uint16_t> nextSequence{1};

}  // namespace

std::int32_t EchoProbe(std::string_view hostText, std::int32_t timeoutMs) {
    lastFailure = ProbeFailure::None;
    const std::uint16_t sequence = nextSequence.fetch_add(1, std::memory_order_relaxed);
    std::uint32_t address = 0;
    if (!detail::ResolveTarget(hostText, address)) {
        return -1;
    }
    const detail::EchoOutcome outcome =
        detail::SendEcho(address, timeoutMs < 0 ? 0 : timeoutMs, sequence);
    lastFailure = outcome.failure;
    return outcome.roundTripMs;
}

ProbeFailure LastProbeFailure() {
    return lastFailure;
}

}  // namespace pelnor
