// Runs one sweep or ping series on the real probe in a headless window and
// reports what it saw, for the tests that need a process of its own (another
// user, file capabilities). Between probes it reads the calling thread's
// capabilities, and while probes wait a watcher counts the raw and ping
// sockets of the network namespace.
//
//   faults_scan_driver sweep START END DELAY
//   faults_scan_driver series HOST COUNT
//
// Output, one "key=value" a line: status, rows, answered, cap_eff_max (this
// thread, between probes), cap_eff_start (every thread, after start-up),
// cap_eff_waiting (every thread while the probes wait), cap_prm, raw_sockets,
// ping_sockets.
#include <sys/syscall.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "core/text_codec.h"
#include "probe/echo_probe.h"
#include "scan/scan.h"
#include "testbed/headless_window.h"
#include "ui/qt/qt_event_loop.h"

namespace {

// A hexadecimal field of /proc/thread-self/status, e.g. "CapEff".
unsigned long long StatusField(const std::string& name) {
    std::ifstream status("/proc/thread-self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(name + ":", 0) == 0) {
            return std::stoull(line.substr(name.size() + 1), nullptr, 16);
        }
    }
    return ~0ull;
}

// The largest CapEff of the process's threads; the main thread counts only
// while it sleeps (a probe waiting), since it raises CAP_NET_RAW around
// socket(). State and CapEff come from one read of its status file.
unsigned long long ThreadsCapEff(pid_t mainThread, bool mainOnlyAsleep) {
    unsigned long long most = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream file(task.path() / "status");
        std::stringstream text;
        text << file.rdbuf();
        bool asleep = false;
        unsigned long long capEff = 0;
        for (std::string line; std::getline(text, line);) {
            if (line.rfind("State:", 0) == 0) {
                asleep = line.find("(sleeping)") != std::string::npos;
            } else if (line.rfind("CapEff:", 0) == 0) {
                capEff = std::stoull(line.substr(7), nullptr, 16);
            }
        }
        const bool isMain = task.path().filename() == std::to_string(mainThread);
        if (!isMain || !mainOnlyAsleep || asleep) {
            most = std::max(most, capEff);
        }
    }
    return most;
}

// Sockets listed in a /proc/net table (the first line is its header).
int SocketCount(const char* table) {
    std::ifstream file(table);
    std::string line;
    int lines = -1;
    while (std::getline(file, line)) {
        ++lines;
    }
    return std::max(lines, 0);
}

class WatchingEvents final : public pelnor::EventPort {
  public:
    void ProcessPendingEvents() override {
        capEffMax_ = std::max(capEffMax_, StatusField("CapEff"));
        pelnor::QtEventPort().ProcessPendingEvents();
    }
    bool QuitRequested() override { return pelnor::QtEventPort().QuitRequested(); }
    unsigned long long CapEffMax() const { return capEffMax_; }

  private:
    unsigned long long capEffMax_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    pelnor::DropEffectiveNetRaw();
    QCoreApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    if (!((what == "sweep" && argc == 5) || (what == "series" && argc == 4))) {
        std::fprintf(stderr, "usage: %s sweep START END DELAY | series HOST COUNT\n", argv[0]);
        return 2;
    }

    std::atomic<bool> done = false;
    std::atomic<int> rawSockets = 0;
    std::atomic<int> pingSockets = 0;
    std::atomic<unsigned long long> capEffWaiting = 0;
    const auto mainThread = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread watcher([&] {
        while (!done) {
            capEffWaiting = std::max(capEffWaiting.load(), ThreadsCapEff(mainThread, true));
            rawSockets = std::max(rawSockets.load(), SocketCount("/proc/self/net/raw"));
            pingSockets = std::max(pingSockets.load(), SocketCount("/proc/self/net/icmp"));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    const unsigned long long capEffStart = ThreadsCapEff(mainThread, false);
    pelnor::CreateScanGlobals();
    pelnor::HeadlessWindow window(false);
    WatchingEvents events;
    const pelnor::ScanPorts ports{window, pelnor::SystemEchoPort(), pelnor::SystemAddressPort(),
                                  events};
    using pelnor::Control;
    if (what == "sweep") {
        window.TypeAddress(Control::起始地址, pelnor::AddressFieldsFromText(argv[2]));
        window.TypeAddress(Control::终止地址, pelnor::AddressFieldsFromText(argv[3]));
        window.TypeText(Control::延迟, argv[4]);
        window.SetChecked(false);
        pelnor::RunSweep(ports);
    } else {
        window.TypeText(Control::网络地址, argv[2]);
        window.TypeText(Control::连通次数, argv[3]);
        pelnor::RunPingSeries(ports);
    }
    done = true;
    watcher.join();

    int answered = 0;
    for (const auto& row : window.Rows()) {
        answered += row.icon == 0 ? 1 : 0;
    }
    std::printf("status=%s\n", pelnor::TextToUtf8(window.TextOf(Control::在线主机数)).c_str());
    std::printf("rows=%zu\nanswered=%d\n", window.Rows().size(), answered);
    std::printf("cap_eff_max=%llx\ncap_prm=%llx\n", events.CapEffMax(), StatusField("CapPrm"));
    std::printf("cap_eff_start=%llx\ncap_eff_waiting=%llx\n", capEffStart, capEffWaiting.load());
    std::printf("raw_sockets=%d\nping_sockets=%d\n", rawSockets.load(), pingSockets.load());
    pelnor::ReleaseScanGlobals();
    return 0;
}
