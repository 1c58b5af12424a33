#include "probe/neighbours.h"

namespace pelnor {

bool AnsweredDuringProbe(const NeighbourEntry& entry, std::int64_t sinceProbeStartMs) {
    return entry.state == NeighbourState::Reachable && entry.confirmedAgeMs >= 0 &&
           entry.confirmedAgeMs < sinceProbeStartMs + NeighbourAgeStepMs;
}

}  // namespace pelnor
