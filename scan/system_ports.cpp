#include <vector>

#include "probe/echo_probe.h"
#include "probe/local_addresses.h"
#include "scan/scan_ports.h"

namespace pelnor {
namespace {

class SystemEcho final : public EchoPort {
  public:
    std::int32_t EchoProbe(const Text& hostText, std::int32_t timeoutMs) override {
        return pelnor::EchoProbe(hostText, timeoutMs);
    }
    bool LastProbeLackedPermission() override {
        return LastProbeFailure() == ProbeFailure::NoPermission;
    }
};

class SystemAddresses final : public AddressPort {
  public:
    // Dotted addresses are plain ASCII, the same bytes in code page 936.
    TextArray LocalAddressList() override { return TextArray(pelnor::LocalAddressList()); }
};

}  // namespace

EchoPort& SystemEchoPort() {
    static SystemEcho port;
    return port;
}

AddressPort& SystemAddressPort() {
    static SystemAddresses port;
    return port;
}

}  // namespace pelnor
