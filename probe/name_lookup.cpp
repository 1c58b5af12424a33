#include "probe/name_lookup.h"

namespace pelnor {

std::string LookUpName(std::uint32_t address, std::stop_token stop, int hostQueryTimeoutMs) {
    const detail::SocketsInUse sockets;
    if (stop.stop_requested() || !sockets.Started()) {
        return {};
    }
    std::string name = detail::SystemName(address);
    // The system lookup may have outlived a cancel: ask nothing more then.
    if (name.empty() && !stop.stop_requested()) {
        name = detail::AskHost(address, hostQueryTimeoutMs);
    }
    return name;
}

}  // namespace pelnor
