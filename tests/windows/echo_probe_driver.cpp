// Runs the Windows probe and the scan logic on orders from the Linux side of
// the lab tests, which starts it under wine inside the lab's scan namespace.
// One order per line on standard input, fields separated by tabs; one answer
// line each on standard output:
//   probe HOST TIMEOUT        -> RESULT ELAPSED_MS
//   pair HOST HOST TIMEOUT    -> both probes at once from two threads:
//                                RESULT ELAPSED_MS RESULT ELAPSED_MS
//   address TEXT              -> what inet_addr makes of it, dotted, or "none"
//   local                     -> LocalAddressList, the texts separated by spaces
//   codepage                  -> the ANSI code page of the locale wine runs in
//   sweep FIRST LAST DELAY    -> the status line, then a line per row:
//                                ADDRESS ICON TIME, then "end"
// It says "ready" before it reads the first order.
#include <winsock2.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/text_codec.h"
#include "probe/echo_probe.h"
#include "probe/local_addresses.h"
#include "scan/scan.h"
#include "testbed/headless_window.h"
#include "ui/win32/message_queue.h"

namespace pelnor {
namespace {

struct Timed {
    std::int32_t result;
    long long elapsedMs;
};

Timed TimedProbe(const std::string& host, std::int32_t timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    const std::int32_t result = EchoProbe(host, timeoutMs);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return {result, std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()};
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) {
        fields.push_back(field);
    }
    if (!line.empty() && line.back() == '\t') {
        fields.emplace_back();
    }
    return fields;
}

std::string Answer(const std::vector<std::string>& f) {
    std::ostringstream out;
    if (f.size() == 3 && f[0] == "probe") {
        const Timed t = TimedProbe(f[1], std::stoi(f[2]));
        out << t.result << ' ' << t.elapsedMs;
    } else if (f.size() == 4 && f[0] == "pair") {
        Timed first{}, second{};
        const std::int32_t timeoutMs = std::stoi(f[3]);
        std::thread other([&] { second = TimedProbe(f[2], timeoutMs); });
        first = TimedProbe(f[1], timeoutMs);
        other.join();
        out << first.result << ' ' << first.elapsedMs << ' ' << second.result << ' '
            << second.elapsedMs;
    } else if (f.size() == 2 && f[0] == "address") {
        WSADATA data;
        WSAStartup(0x0202, &data);
        in_addr address{};
        address.s_addr = inet_addr(f[1].c_str());
        out << (address.s_addr == INADDR_NONE ? "none" : inet_ntoa(address));
        WSACleanup();
    } else if (f.size() == 1 && f[0] == "local") {
        for (const std::string& address : LocalAddressList()) {
            out << address << ' ';
        }
    } else if (f.size() == 1 && f[0] == "codepage") {
        out << GetACP();
    } else if (f.size() == 4 && f[0] == "sweep") {
        HeadlessWindow window(false);
        window.WriteText(Control::起始地址, f[1]);
        window.WriteText(Control::终止地址, f[2]);
        window.WriteText(Control::延迟, f[3]);
        window.SetChecked(false);
        const ScanPorts ports{window, SystemEchoPort(), SystemAddressPort(),
                              win32::Win32EventPort()};
        CreateScanGlobals();
        RunSweep(ports);
        ReleaseScanGlobals();
        out << TextToUtf8(window.TextOf(Control::在线主机数)) << '\n';
        for (const HeadlessWindow::HostRow& row : window.Rows()) {
            out << row.cells[0] << ' ' << row.icon << ' ' << row.cells[1] << '\n';
        }
        out << "end";
    } else {
        out << "bad order";
    }
    return out.str();
}

}  // namespace
}  // namespace pelnor

int main() {
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::cout << pelnor::Answer(pelnor::Fields(line)) << std::endl;
    }
    return 0;
}
