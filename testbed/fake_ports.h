// Stand-ins for the probe, the local addresses and the event loop, for the
// scan tests and the window tests alike; none sends anything. Each can write
// its calls into a log (the headless window's), so that one log shows the
// whole order of a sweep or a ping series.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/text_codec.h"
#include "core/values.h"
#include "scan/scan_ports.h"

namespace pelnor::testing {

// Takes one line of the log.
using Note = std::function<void(std::string)>;

// A documentation range, so that a default range is never a real network.
inline const std::vector<Text> DocumentationAddresses = {"192.0.2.23", "198.51.100.7"};

class ScriptedEcho final : public EchoPort {
  public:
    struct Call {
        Text host;
        std::int32_t timeoutMs;
    };

    explicit ScriptedEcho(Note note = {}) : note_(std::move(note)) {}

    // Results for one host, one per call in turn; the last repeats. A host
    // without results never answers.
    void Answer(const Text& host, std::vector<std::int32_t> results) {
        results_[host] = std::move(results);
    }
    void LackPermission() { lackPermission_ = true; }
    // Runs just before the result of the given call (1-based) is returned.
    void During(int call, std::function<void()> action) { during_[call] = std::move(action); }

    EchoOutcome EchoProbe(const Text& hostText, std::int32_t timeoutMs) override {
        calls_.push_back({hostText, timeoutMs});
        std::int32_t result = -1;
        if (auto found = results_.find(hostText);
            found != results_.end() && !found->second.empty()) {
            const std::size_t asked = perHost_[hostText]++;
            result = found->second[std::min(asked, found->second.size() - 1)];
        }
        if (auto action = during_.find(static_cast<int>(calls_.size())); action != during_.end()) {
            action->second();
        }
        if (note_) {
            note_("EchoProbe " + TextToUtf8(hostText) + " " + std::to_string(timeoutMs) + " = " +
                  std::to_string(result));
        }
        return {result,
                lackPermission_ && result == -1 ? ProbeFailure::NoPermission : ProbeFailure::None};
    }

    const std::vector<Call>& Calls() const { return calls_; }

  private:
    Note note_;
    std::map<Text, std::vector<std::int32_t>> results_;
    std::map<Text, std::size_t> perHost_;
    std::map<int, std::function<void()>> during_;
    std::vector<Call> calls_;
    bool lackPermission_ = false;
};

class FixedAddresses final : public AddressPort {
  public:
    explicit FixedAddresses(std::vector<Text> list = {}) : addresses(std::move(list)) {}

    std::vector<Text> addresses;
    TextArray LocalAddressList() override { return TextArray(addresses); }
};

class ScriptedEvents final : public EventPort {
  public:
    explicit ScriptedEvents(Note note = {}) : note_(std::move(note)) {}

    // Runs inside the given pump call (1-based), as a handler would.
    void At(int pass, std::function<void()> handler) { handlers_[pass] = std::move(handler); }
    // A click made while no pump runs: handled by the next one.
    void Post(std::function<void()> handler) { posted_.push_back(std::move(handler)); }

    void ProcessPendingEvents() override {
        ++pumps_;
        if (note_) {
            note_("ProcessPendingEvents");
        }
        if (auto handler = handlers_.find(pumps_); handler != handlers_.end()) {
            handler->second();
        }
        for (std::function<void()>& handler : std::exchange(posted_, {})) {
            handler();
        }
    }
    bool QuitRequested() override { return quitting; }

    int Pumps() const { return pumps_; }
    bool quitting = false;

  private:
    Note note_;
    std::map<int, std::function<void()>> handlers_;
    std::vector<std::function<void()>> posted_;
    int pumps_ = 0;
};

}  // namespace pelnor::testing
