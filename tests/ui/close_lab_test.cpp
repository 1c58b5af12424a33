// The program as a subprocess in the lab: closed by a window manager's close
// while it sends, it sends nothing more and ends when the probe under way
// ends; and a host name in Chinese in the host box, in any locale.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testbed/child_output.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "testbed/said.h"

namespace pelnor {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// 测试主机 is known by its international (IDN) form only.
const std::string HostsFile = "127.0.0.1 localhost\n" + lab::HostAddress(2) + " lab-host\n" +
                              lab::HostAddress(3) + " xn--tiq422dcjers9a\n";

// ui_close_driver inside the scan namespace, with the lab's hosts file, its
// standard input and output on pipes.
class Driver {
  public:
    Driver(const lab::Lab& lab, const std::vector<std::string>& arguments, const char* lang) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        const int scanFd = lab.NamespaceFd(lab::Ns::Scan);
        pid_ = fork();
        if (pid_ == 0) {
            if (setns(scanFd, CLONE_NEWNET) != 0 || !lab::UseOwnHostsFile(HostsFile)) {
                _exit(126);
            }
            if (lang != nullptr) {
                setenv("LANG", lang, 1);
                setenv("LC_ALL", lang, 1);
            }
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            std::vector<char*> argv{const_cast<char*>(PELNOR_CLOSE_DRIVER)};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toDriver_ = in[1];
        fromDriver_ = out[0];
    }
    ~Driver() {
        if (pid_ > 0 && exitCode_ == -2) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(toDriver_);
        close(fromDriver_);
    }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // A window manager's close.
    bool Close() const { return write(toDriver_, "close\n", 6) == 6; }

    // Waits for a line that begins with prefix; the rest of it, or nothing.
    std::optional<std::string> LineStarting(const std::string& prefix, Clock::time_point deadline) {
        for (std::size_t from = 0;;) {
            for (std::size_t end; (end = output_.find('\n', from)) != std::string::npos;
                 from = end + 1) {
                if (output_.compare(from, prefix.size(), prefix) == 0) {
                    return output_.substr(from + prefix.size(), end - from - prefix.size());
                }
            }
            std::string line;
            if (!testing::ReadFrom(fromDriver_, pending_, &line, deadline)) {
                return std::nullopt;
            }
            output_ += line + '\n';
        }
    }

    // Waits for the end; the exit code, -1 for a signal, -2 on the deadline.
    int Exit(Clock::time_point deadline) {
        testing::ReadFrom(fromDriver_, pending_, nullptr, deadline);
        output_ += pending_;
        pending_.clear();
        for (; exitCode_ == -2 && Clock::now() < deadline;
             std::this_thread::sleep_for(milliseconds(5))) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return exitCode_;
    }
    std::string Output() const { return output_ + pending_; }

  private:
    pid_t pid_ = -1;
    int toDriver_ = -1;
    int fromDriver_ = -1;
    int exitCode_ = -2;
    // Every whole line read so far, and what came after the last one.
    std::string output_;
    std::string pending_;
};

class ProgramInLab : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = lab::Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        std::string error;
        lab_ = lab::Lab::Create({}, &error);
        ASSERT_TRUE(lab_) << error;
    }
    std::unique_ptr<lab::Lab> lab_;
};

struct CloseCase {
    const char* name;
    std::vector<std::string> arguments;
    int probeMs;  // how long the probe under way waits for its silent host
};

void PrintTo(const CloseCase& row, std::ostream* os) {
    *os << row.name;
}

class ClosedWhileSending : public ProgramInLab, public ::testing::WithParamInterface<CloseCase> {};

// The close comes just after a request has gone out, so the probe under way
// still waits for most of its time; nothing may follow it.
TEST_P(ClosedWhileSending, SendsNothingMoreAndEndsWithTheProbe) {
    const CloseCase& row = GetParam();
    const std::uint64_t before = lab_->ScanEchoRequests();
    Driver driver(*lab_, row.arguments, nullptr);
    const auto started = Clock::now();
    while (lab_->ScanEchoRequests() == before &&
           Clock::now() < started + std::chrono::seconds(30)) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    const std::uint64_t sent = lab_->ScanEchoRequests();
    ASSERT_GT(sent, before) << "no request went out: " << driver.Output();
    ASSERT_TRUE(driver.Close());
    const auto closed = Clock::now();
    const int exitCode = driver.Exit(closed + milliseconds(row.probeMs + 10000));
    const auto ended = std::chrono::duration_cast<milliseconds>(Clock::now() - closed).count();
    std::printf("%s: ended %lld ms after the close\n", row.name, static_cast<long long>(ended));
    EXPECT_EQ(exitCode, 0) << driver.Output();
    EXPECT_EQ(lab_->ScanEchoRequests(), sent) << driver.Output();
    // The probe under way ends, then the program; not one more probe's time.
    EXPECT_LT(ended, row.probeMs + 1500) << driver.Output();
    EXPECT_NE(driver.Output().find("scan globals released\n"), std::string::npos)
        << driver.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClosedWhileSending,
    ::testing::Values(
        // Silent addresses only, 3 s each.
        CloseCase{"Sweep",
                  {"sweep", lab::HostAddress(100), lab::HostAddress(200), "stdin", "3000"},
                  3000},
        // A silent host: each request of the series waits 10 s.
        CloseCase{"PingSeries", {"ping", lab::HostAddress(250), "5", "stdin"}, 10000}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* host;  // UTF-8, as typed
    const char* lang;
};

void PrintTo(const NameCase& row, std::ostream* os) {
    *os << row.name;
}

class HostNames : public ProgramInLab, public ::testing::WithParamInterface<NameCase> {};

TEST_P(HostNames, PingSeriesAnswers) {
    const NameCase& row = GetParam();
    Driver driver(*lab_, {"ping", row.host, "3", "stdin"}, row.lang);
    const std::optional<std::string> status =
        driver.LineStarting("status ", Clock::now() + std::chrono::seconds(30));
    ASSERT_TRUE(status) << driver.Output();
    EXPECT_EQ(status->rfind(testing::PingSummaryStart(3), 0), 0u) << *status;
    ASSERT_TRUE(driver.Close());
    EXPECT_EQ(driver.Exit(Clock::now() + std::chrono::seconds(10)), 0) << driver.Output();
}

INSTANTIATE_TEST_SUITE_P(Names, HostNames,
                         ::testing::Values(NameCase{"ChineseInTheCLocale", "测试主机", "C"},
                                           NameCase{"ChineseInAUtf8Locale", "测试主机", "C.UTF-8"},
                                           NameCase{"AsciiInTheCLocale", "lab-host", "C"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelnor
