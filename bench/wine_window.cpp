#include "bench/wine_window.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "bench/support.h"
#include "testbed/child_output.h"
#include "testbed/wine_lab.h"

namespace pelnor::bench {
namespace {

using Clock = std::chrono::steady_clock;
using pelnor::testing::ReadFrom;

const std::string Prefix = PELNOR_BENCH_WINE_PREFIX;

// An echo request as the hosts namespace received it.
struct Arrival {
    std::int64_t ns = 0;
    std::uint32_t to = 0;  // host byte order
};

// Every ICMP echo request that reaches the hosts namespace, timed by a
// thread that lives there: a raw ICMP socket gets a copy of each.
class Capture {
  public:
    explicit Capture(int hostsFd) {
        thread_ = std::thread([this, hostsFd] {
            if (setns(hostsFd, CLONE_NEWNET) != 0) {
                return;
            }
            const int raw = OpenRawIcmpSocket();
            if (raw < 0) {
                return;
            }
            unsigned char packet[1500];
            while (!stop_.load()) {
                pollfd wait{raw, POLLIN, 0};
                if (poll(&wait, 1, 100) <= 0) {
                    continue;
                }
                const ssize_t size = recv(raw, packet, sizeof packet, 0);
                const std::int64_t now = NowNs();
                const std::size_t header = (packet[0] & 0x0F) * 4u;
                if (size < static_cast<ssize_t>(header + 8) || packet[header] != 8) {
                    continue;
                }
                std::uint32_t to = 0;
                std::memcpy(&to, packet + 16, sizeof to);
                arrivals_.push_back({now, ntohl(to)});
            }
            close(raw);
        });
    }
    // Ends the capture and gives what it saw, in order.
    std::vector<Arrival> End() {
        stop_.store(true);
        thread_.join();
        return std::move(arrivals_);
    }

  private:
    std::atomic<bool> stop_ = false;
    std::vector<Arrival> arrivals_;
    std::thread thread_;
};

double MeanGapMs(const std::vector<Arrival>& pass, const int (&rows)[2]) {
    double sum = 0;
    int gaps = 0;
    for (int row = rows[0]; row <= rows[1] && row < static_cast<int>(pass.size()); ++row) {
        sum += static_cast<double>(pass[row].ns - pass[row - 1].ns) / 1e6;
        ++gaps;
    }
    return gaps == 0 ? 0 : sum / gaps;
}

// Each sweep's requests, as the driver sent them: the floor, then the sweep,
// each over .1 to .last in turn.
void AddGaps(const std::vector<Arrival>& arrivals, const std::vector<WineSweep>& sweeps,
             std::vector<WineSweepRuns>& runs) {
    std::vector<std::vector<Arrival>> passes;
    for (const Arrival& arrival : arrivals) {
        if (passes.empty() || arrival.to <= passes.back().back().to) {
            passes.emplace_back();
        }
        passes.back().push_back(arrival);
    }
    std::size_t next = 0;
    for (std::size_t i = 0; i < sweeps.size(); ++i) {
        in_addr network{};
        if (inet_pton(AF_INET, (sweeps[i].network + ".0").c_str(), &network) != 1) {
            continue;
        }
        const std::uint32_t base = ntohl(network.s_addr);
        for (int time = 0; time < sweeps[i].times * 2; ++time) {
            while (next < passes.size() && (passes[next].front().to & 0xFFFFFF00u) != base) {
                ++next;
            }
            if (next == passes.size()) {
                return;
            }
            const std::vector<Arrival>& pass = passes[next++];
            if (time % 2 == 1 && static_cast<int>(pass.size()) > LateRows[1]) {
                runs[i].earlyGapMs.push_back(MeanGapMs(pass, EarlyRows));
                runs[i].lateGapMs.push_back(MeanGapMs(pass, LateRows));
            }
        }
    }
}

}  // namespace

double LateToEarly(const WineSweepRuns& runs) {
    std::vector<double> each;
    for (std::size_t i = 0; i < runs.earlyGapMs.size() && i < runs.lateGapMs.size(); ++i) {
        each.push_back(runs.lateGapMs[i] / runs.earlyGapMs[i]);
    }
    return each.empty() ? 0 : Median(each);
}

double OverheadPerAddressMs(const WineSweepRuns& runs, int addresses) {
    std::vector<double> each;
    for (std::size_t i = 0; i < runs.ms.size() && i < runs.floorMs.size(); ++i) {
        each.push_back((runs.ms[i] - runs.floorMs[i]) / addresses);
    }
    return Median(each);
}

double RatioToFloor(const WineSweepRuns& runs) {
    std::vector<double> each;
    for (std::size_t i = 0; i < runs.ms.size() && i < runs.floorMs.size(); ++i) {
        each.push_back(runs.ms[i] / runs.floorMs[i]);
    }
    return Median(each);
}

WineWindowRun MeasureWineWindow(const lab::Lab& lab, const std::string& display,
                                const std::vector<WineSweep>& sweeps) {
    WineWindowRun result;
    if (display.empty()) {
        result.why = "no X server (bench/run.sh gives one)";
        return result;
    }
    if (std::system("command -v wine >/dev/null && command -v wineserver >/dev/null") != 0) {
        result.why = "wine is not installed";
        return result;
    }
    if (!std::filesystem::exists(PELNOR_BENCH_WINDOW_DRIVER) ||
        !std::filesystem::exists(PELNOR_BENCH_WINDOWS_PROGRAM)) {
        result.why = "no Windows build (bench/run.sh makes it)";
        return result;
    }
    std::string order;
    for (const WineSweep& sweep : sweeps) {
        order += (order.empty() ? "" : ";") + sweep.network + " " + std::to_string(sweep.delayMs) +
                 " " + std::to_string(sweep.times) + " " + std::to_string(sweep.last);
    }
    lab::EndWineserver(Prefix);
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        result.why = "pipe failed";
        return result;
    }
    const int scanFd = lab.NamespaceFd(lab::Ns::Scan);
    const pid_t child = fork();
    if (child == 0) {
        if (setns(scanFd, CLONE_NEWNET) != 0 || !lab::UseOwnHostsFile("127.0.0.1 localhost\n")) {
            _exit(126);
        }
        // The harness tells of a retry on the benchmark's own output (3).
        const int own = fcntl(2, F_DUPFD, 10);
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        dup2(own, 3);
        close(own);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("PELNOR_PROGRAM", lab::WindowsPath(PELNOR_BENCH_WINDOWS_PROGRAM).c_str(), 1);
        setenv("PELNOR_BENCH_SWEEPS", order.c_str(), 1);
        execl("/bin/bash", "bash", "-c",
              "\"$0\" prefix \"$1\" --fonts >/dev/null 2>&3 3>&- && "
              "exec \"$2\" \"$1\" \"$3\" --gtest_filter=Bench.* 3>&-",
              PELNOR_BENCH_HARNESS, Prefix.c_str(), PELNOR_BENCH_WINE_RUN,
              PELNOR_BENCH_WINDOW_DRIVER, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string buffer, line, error;
    // A fresh prefix is made on the first start, which takes a while.
    const bool ready = ReadFrom(out[0], buffer, &line, Clock::now() + std::chrono::seconds(180)) &&
                       line == "ready";
    bool inLab = ready && lab::WineInLab(lab, Prefix, &error);
    std::vector<Arrival> arrivals;
    if (inLab) {
        Capture capture(lab.NamespaceFd(lab::Ns::Hosts));
        inLab = write(in[1], "go\n", 3) == 3;
        close(in[1]);
        if (inLab) {
            ReadFrom(out[0], buffer, nullptr, Clock::now() + std::chrono::minutes(10));
        }
        arrivals = capture.End();
    } else {
        close(in[1]);
    }
    close(out[0]);
    if (!inLab) {
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    lab::EndWineserver(Prefix);
    if (!ready) {
        result.why = "the driver did not start under wine: " + line + buffer;
        return result;
    }
    if (!inLab) {
        result.why = error;
        return result;
    }
    result.sweeps.resize(sweeps.size());
    std::istringstream lines(buffer);
    for (std::string text; std::getline(lines, text);) {
        std::istringstream words(text);
        std::string word, network;
        double ms = 0;
        int rows = 0, answered = 0;
        if (!(words >> word >> network >> ms) ||
            (word == "sweep" && !(words >> rows >> answered))) {
            continue;
        }
        for (std::size_t i = 0; i < sweeps.size(); ++i) {
            if (sweeps[i].network + "/" + std::to_string(sweeps[i].last) != network) {
                continue;
            }
            if (word == "floor") {
                result.sweeps[i].floorMs.push_back(ms);
            } else if (word == "sweep") {
                result.sweeps[i].ms.push_back(ms);
                result.sweeps[i].rows = rows;
                result.sweeps[i].answered = answered;
            }
        }
    }
    bool complete = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    for (std::size_t i = 0; i < sweeps.size(); ++i) {
        complete = complete && static_cast<int>(result.sweeps[i].ms.size()) == sweeps[i].times &&
                   result.sweeps[i].floorMs.size() == result.sweeps[i].ms.size();
    }
    if (!complete) {
        result.why = "the window driver failed:\n" + buffer;
        return result;
    }
    AddGaps(arrivals, sweeps, result.sweeps);
    result.measured = true;
    return result;
}

}  // namespace pelnor::bench
