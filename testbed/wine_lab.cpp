#include "testbed/wine_lab.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace pelnor::lab {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

void EndWineserver(const std::string& prefix) {
    const char* argv[] = {PELNOR_WINE_SERVER, prefix.c_str(), "end", nullptr};
    pid_t child = -1;
    if (posix_spawn(&child, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) ==
        0) {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

bool MakePrefix(const Lab& lab, const std::string& prefix, std::string* error) {
    // Left to a program's first start, a start that failed had the session's
    // end stop wine's first boot half-way, and every later session failed on
    // the half-made prefix: the harness makes it, marks it, and retries what
    // testbed/wine_flakes.txt lists.
    const RunResult boot = lab.ExecIn(Ns::Scan, {PELNOR_HARNESS, "prefix", prefix});
    if (boot.exitCode != 0) {
        *error = "could not make the wine prefix " + prefix + ": " + boot.output;
        return false;
    }
    // A retry shows in the test's output.
    std::cerr << boot.output;
    return true;
}

std::string EndStartingChild(pid_t child) {
    int status = 0;
    // A child that has just closed its output may not be waitable yet.
    pid_t ended = 0;
    for (int tries = 0; tries < 100 && ended == 0; ++tries) {
        ended = waitpid(child, &status, WNOHANG);
        if (ended == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return "no answer in time";
    }
    if (ended < 0) {
        return "not a child";
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status));
    }
    switch (const int code = WEXITSTATUS(status)) {
        case StartNoNamespace:
            return "exit status " + std::to_string(code) + ": could not enter the scan namespace";
        case StartNoHostsFile:
            return "exit status " + std::to_string(code) + ": " + OwnHostsFileUnavailableText;
        default:
            return "exit status " + std::to_string(code);
    }
}

bool WineInLab(const Lab& lab, const std::string& prefix, std::string* error) {
    using Clock = std::chrono::steady_clock;
    struct stat scan {};
    fstat(lab.NamespaceFd(Ns::Scan), &scan);
    const std::string marker = "WINEPREFIX=" + prefix + '\0';
    // Wine's services come up well after the program answers when the
    // machine is busy (a full test run): wait long, return at once.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    for (;;) {
        bool device = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string pid = entry.path().filename();
            if (pid.find_first_not_of("0123456789") != std::string::npos ||
                ReadAll("/proc/" + pid + "/environ").find(marker) == std::string::npos) {
                continue;
            }
            struct stat net {};
            if (stat(("/proc/" + pid + "/ns/net").c_str(), &net) != 0) {
                continue;  // gone meanwhile
            }
            const std::string command = ReadAll("/proc/" + pid + "/cmdline");
            if (net.st_ino != scan.st_ino || net.st_dev != scan.st_dev) {
                *error = "wine process " + pid + " is outside the lab: " + command;
                return false;
            }
            device = device || command.find("winedevice.exe") != std::string::npos;
        }
        if (device) {
            return true;
        }
        if (Clock::now() > deadline) {
            *error = "no winedevice.exe of the prefix found";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

std::string WindowsPath(std::string path) {
    for (char& c : path) {
        c = c == '/' ? '\\' : c;
    }
    return "Z:" + path;
}

}  // namespace pelnor::lab
