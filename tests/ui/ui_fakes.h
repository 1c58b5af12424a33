// Ports for window tests that must not touch the network.
#pragma once

#include <functional>
#include <vector>

#include "scan/scan_ports.h"

namespace pelnor::test {

// Never sends anything: records the hosts and answers as told.
class FakeEcho : public EchoPort {
  public:
    EchoOutcome EchoProbe(const Text& hostText, std::int32_t) override {
        calls.push_back(hostText);
        if (onProbe) {
            onProbe(static_cast<int>(calls.size()));
        }
        return {answer, ProbeFailure::None};
    }

    std::vector<Text> calls;
    std::int32_t answer = -1;
    std::function<void(int)> onProbe;
};

// A documentation range, so that the default range is never a real network.
class FakeAddresses : public AddressPort {
  public:
    TextArray LocalAddressList() override { return TextArray(addresses); }

    std::vector<Text> addresses{"192.0.2.23", "198.51.100.7"};
};

}  // namespace pelnor::test
