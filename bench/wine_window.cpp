#include "bench/wine_window.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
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

}  // namespace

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
                 " " + std::to_string(sweep.times);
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
    if (inLab) {
        inLab = write(in[1], "go\n", 3) == 3;
    }
    close(in[1]);
    if (inLab) {
        ReadFrom(out[0], buffer, nullptr, Clock::now() + std::chrono::minutes(10));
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
            if (sweeps[i].network != network) {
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
    result.measured = true;
    return result;
}

}  // namespace pelnor::bench
