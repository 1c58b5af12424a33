// Scripted stand-ins for the probe, the local addresses and the event loop.
// They write their calls into the headless window's log, so that one log
// shows the whole order of a sweep or a ping series.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text_codec.h"
#include "core/values.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "scan/scan_ports.h"
#include "ui/headless/headless_window.h"

namespace pelnor::testing {

inline Text T(std::string_view utf8) {
    return Utf8ToText(utf8);
}

class ScriptedEcho final : public EchoPort {
  public:
    struct Call {
        Text host;
        std::int32_t timeoutMs;
    };

    explicit ScriptedEcho(HeadlessWindow& window) : window_(window) {}

    // Results for one host, one per call in turn; the last repeats. A host
    // without results never answers.
    void Answer(const Text& host, std::vector<std::int32_t> results) {
        results_[host] = std::move(results);
    }
    void LackPermission() { lackPermission_ = true; }
    // Runs just before the result of the given call (1-based) is returned.
    void During(int call, std::function<void()> action) { during_[call] = std::move(action); }

    std::int32_t EchoProbe(const Text& hostText, std::int32_t timeoutMs) override {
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
        window_.Note("EchoProbe " + TextToUtf8(hostText) + " " + std::to_string(timeoutMs) + " = " +
                     std::to_string(result));
        return result;
    }
    bool LastProbeLackedPermission() override { return lackPermission_; }

    const std::vector<Call>& Calls() const { return calls_; }

  private:
    HeadlessWindow& window_;
    std::map<Text, std::vector<std::int32_t>> results_;
    std::map<Text, std::size_t> perHost_;
    std::map<int, std::function<void()>> during_;
    std::vector<Call> calls_;
    bool lackPermission_ = false;
};

class FixedAddresses final : public AddressPort {
  public:
    std::vector<Text> addresses;
    TextArray LocalAddressList() override { return TextArray(addresses); }
};

class ScriptedEvents final : public EventPort {
  public:
    explicit ScriptedEvents(HeadlessWindow& window) : window_(window) {}

    // Runs inside the given pump call (1-based), as a handler would.
    void At(int pass, std::function<void()> handler) { handlers_[pass] = std::move(handler); }
    // A click made while no pump runs: handled by the next one.
    void Post(std::function<void()> handler) { posted_.push_back(std::move(handler)); }

    void ProcessPendingEvents() override {
        ++pumps_;
        window_.Note("ProcessPendingEvents");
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
    HeadlessWindow& window_;
    std::map<int, std::function<void()>> handlers_;
    std::vector<std::function<void()>> posted_;
    int pumps_ = 0;
};

// The texts written to one control, in order, as the log shows them.
inline std::vector<std::string> TextsWritten(const HeadlessWindow& window, Control control) {
    const std::string mark = "WriteText " + std::string(NameOf(control)) + " ";
    std::vector<std::string> written;
    for (const std::string& line : window.Log()) {
        if (line.rfind(mark, 0) == 0) {
            written.push_back(line.substr(mark.size()));
        }
    }
    return written;
}

// A window and the three fakes, with fresh scan globals.
struct ScanRig {
    HeadlessWindow window;
    ScriptedEcho echo{window};
    FixedAddresses addresses;
    ScriptedEvents events{window};
    ScanPorts ports{window, echo, addresses, events};

    ScanRig() {
        CreateScanGlobals();
        RunFlag = 0;
    }
    ~ScanRig() { ReleaseScanGlobals(); }

    void Range(const Text& start, const Text& end) {
        window.TypeAddress(Control::起始地址, AddressFieldsFromText(start));
        window.TypeAddress(Control::终止地址, AddressFieldsFromText(end));
    }
    std::string Status() const { return TextToUtf8(window.TextOf(Control::在线主机数)); }
};

}  // namespace pelnor::testing
