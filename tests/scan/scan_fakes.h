// The scan tests' rig: the headless window with the fake ports writing into
// its log.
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
#include "testbed/fake_ports.h"
#include "testbed/headless_window.h"

namespace pelnor::testing {

inline Text T(std::string_view utf8) {
    return Utf8ToText(utf8);
}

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
    ScriptedEcho echo{[this](std::string line) { window.Note(std::move(line)); }};
    FixedAddresses addresses;
    ScriptedEvents events{[this](std::string line) { window.Note(std::move(line)); }};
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
