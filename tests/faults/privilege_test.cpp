// The probe asks for no more privilege than it needs: a ping socket where the
// system allows one, else CAP_NET_RAW raised only to open the raw socket, and
// a plain message when it has neither. A program started with CAP_NET_RAW
// effective clears it first thing. The sweeps run in a copy of the scan
// driver under an unprivileged user; the window in a copy of the program.
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "testbed/lab.h"
#include "testbed/require.h"
#include "testbed/said.h"
#include "testbed/scratch_folder.h"
#include "tests/faults/driver_report.h"

namespace pelnor::faults {
namespace {

constexpr uid_t Nobody = 65534;
constexpr int CapNetRaw = 13;
constexpr int CapDacOverride = 1;
constexpr int CapSysAdmin = 21;

bool Has(const std::string& hex, int capability) {
    return (std::stoull(hex, nullptr, 16) >> capability) & 1;
}

void Figure(const std::string& line) {
    std::printf("FIGURE %s\n", line.c_str());
    std::fflush(stdout);
}

// The largest CapEff of a process's threads, and how many there are.
unsigned long long ThreadsCapEff(pid_t pid, int& threads) {
    unsigned long long most = 0;
    threads = 0;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("CapEff:", 0) == 0) {
                most = std::max(most, std::stoull(line.substr(7), nullptr, 16));
                ++threads;
            }
        }
    }
    return most;
}
const std::string NoIcmpText(texts::NoIcmp);

int RunCommand(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& word : argv) {
        command += "'" + word + "' ";
    }
    return std::system((command + ">/dev/null 2>&1").c_str());
}

class Privilege : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = lab::Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        if (std::system("command -v setcap >/dev/null") != 0) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsTools,
                              "setcap not found (package libcap2-bin)");
        }
        std::string error;
        lab::LabOptions options;
        options.answeringHosts = 2;
        lab_ = lab::Lab::Create(options, &error);
        ASSERT_TRUE(lab_) << error;

        // Copies that another user may run: one plain, one with the file capability.
        char dirTemplate[] = "/tmp/pelnor-faults-XXXXXX";
        ASSERT_NE(mkdtemp(dirTemplate), nullptr);
        dir_ = dirTemplate;
        ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
        plain_ = dir_ + "/driver";
        capable_ = dir_ + "/driver-cap";
        effective_ = dir_ + "/driver-ep";
        program_ = dir_ + "/pelnor";
        effectiveProgram_ = dir_ + "/pelnor-ep";
        for (const auto& [from, to] : {std::pair{PELNOR_SCAN_DRIVER, plain_},
                                       {PELNOR_SCAN_DRIVER, capable_},
                                       {PELNOR_SCAN_DRIVER, effective_},
                                       {PELNOR_PROGRAM, program_},
                                       {PELNOR_PROGRAM, effectiveProgram_}}) {
            std::filesystem::copy_file(from, to);
            ASSERT_EQ(chmod(to.c_str(), 0755), 0);
        }
        if (RunCommand({"setcap", "cap_net_raw+p", capable_}) != 0 ||
            RunCommand({"setcap", "cap_net_raw+ep", effective_}) != 0 ||
            RunCommand({"setcap", "cap_net_raw+ep", effectiveProgram_}) != 0) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsRoot,
                              "setcap cap_net_raw failed on " + dir_ +
                                  " (a file system without extended attributes?)");
        }
    }
    void TearDown() override {
        if (!dir_.empty()) {
            testing::RemoveFolderTree(dir_);
        }
    }

    static bool BecomeNobody() {
        return setgroups(0, nullptr) == 0 && setresgid(Nobody, Nobody, Nobody) == 0 &&
               setresuid(Nobody, Nobody, Nobody) == 0;
    }

    // Runs the driver inside the scan namespace, as nobody unless asRoot.
    Report RunAsNobody(const std::string& program, const std::vector<std::string>& arguments,
                       bool asRoot = false) {
        const std::string output = dir_ + "/output";
        const int status = lab_->ForkIn(lab::Ns::Scan, [&] {
            FILE* out = std::freopen(output.c_str(), "w", stdout);
            if (out == nullptr || (!asRoot && !BecomeNobody())) {
                return 126;
            }
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            return 127;
        });
        EXPECT_EQ(status, 0) << program;
        std::ifstream file(output);
        std::stringstream text;
        text << file.rdbuf();
        return ParseReport(text.str());
    }

    // Two answering hosts and two silent ones, whose waits let the watcher
    // see the probe's socket.
    Report Sweep(const std::string& program, bool asRoot = false) {
        return RunAsNobody(program, {"sweep", lab::HostAddress(1), lab::HostAddress(4), "150"},
                           asRoot);
    }

    // Starts the program's window (offscreen, as CTest sets it) in the scan
    // namespace, leaves it idle for a second and reads every thread's CapEff.
    // Nothing is pressed: no request is sent. False when it did not keep
    // running.
    bool IdleWindow(const std::string& program, bool asRoot, std::string& capEff, int& threads) {
        const std::string output = dir_ + "/window";
        const int status = lab_->ForkIn(lab::Ns::Scan, [&] {
            const pid_t window = fork();
            if (window == 0) {
                if (!asRoot && !BecomeNobody()) {
                    _exit(126);
                }
                std::freopen("/dev/null", "w", stderr);
                execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            int count = 0;
            const unsigned long long most = ThreadsCapEff(window, count);
            const bool running = waitpid(window, nullptr, WNOHANG) == 0;
            kill(window, SIGKILL);
            waitpid(window, nullptr, 0);
            std::ofstream(output) << std::hex << most << " " << std::dec << count << "\n";
            return running ? 0 : 10;
        });
        std::ifstream(output) >> capEff >> threads;
        return status == 0;
    }

    std::unique_ptr<lab::Lab> lab_;
    std::string dir_;
    std::string plain_;
    std::string capable_;
    std::string effective_;
    std::string program_;
    std::string effectiveProgram_;
};

// A copy started with cap_net_raw+ep (a common habit): every thread's CapEff
// is 0 right after start-up and while the probes wait, and the sweep works.
TEST_F(Privilege, EffectiveFileCapabilityClearedAtStart) {
    ASSERT_TRUE(lab_->SetPingGroupRange(1, 0));
    const Report report = Sweep(effective_);
    EXPECT_EQ(report.at("status"), "搜索完成，此次搜索主机数：4。");
    EXPECT_EQ(report.at("answered"), "2");
    EXPECT_TRUE(Has(report.at("cap_prm"), CapNetRaw)) << "the copy did not get its capability";
    EXPECT_EQ(report.at("cap_eff_start"), "0");
    EXPECT_EQ(report.at("cap_eff_waiting"), "0");
    EXPECT_EQ(report.at("cap_eff_max"), "0");
    EXPECT_GE(std::stoi(report.at("raw_sockets")), 1);

    std::string capEff;
    int threads = 0;
    ASSERT_TRUE(IdleWindow(effectiveProgram_, false, capEff, threads));
    EXPECT_EQ(capEff, "0");
    EXPECT_GE(threads, 1);
    Figure("ep_nobody driver_cap_eff_start=" + report.at("cap_eff_start") +
           " driver_cap_eff_waiting=" + report.at("cap_eff_waiting") +
           " driver_answered=" + report.at("answered") +
           " window_threads=" + std::to_string(threads) + " window_cap_eff=" + capEff);
}

// Root keeps every capability but CAP_NET_RAW's effective bit (a program run
// through sudo still reads the user's files), and still sweeps.
TEST_F(Privilege, RootKeepsTheRestAndStillSweeps) {
    ASSERT_TRUE(lab_->SetPingGroupRange(1, 0));
    const Report report = Sweep(plain_, true);
    EXPECT_EQ(report.at("status"), "搜索完成，此次搜索主机数：4。");
    EXPECT_EQ(report.at("answered"), "2");
    EXPECT_FALSE(Has(report.at("cap_eff_start"), CapNetRaw));
    EXPECT_TRUE(Has(report.at("cap_eff_start"), CapDacOverride));
    EXPECT_TRUE(Has(report.at("cap_eff_start"), CapSysAdmin));

    std::string capEff;
    int threads = 0;
    ASSERT_TRUE(IdleWindow(program_, true, capEff, threads));
    EXPECT_FALSE(Has(capEff, CapNetRaw));
    EXPECT_TRUE(Has(capEff, CapDacOverride));
    Figure("root driver_answered=" + report.at("answered") +
           " driver_cap_eff_start=" + report.at("cap_eff_start") +
           " window_threads=" + std::to_string(threads) + " window_cap_eff=" + capEff);
}

TEST_F(Privilege, FileCapabilityRaisedOnlyToOpenTheRawSocket) {
    ASSERT_TRUE(lab_->SetPingGroupRange(1, 0));
    const Report report = Sweep(capable_);
    EXPECT_EQ(report.at("status"), testing::SweepSummary(texts::DoneSearched, 4));
    EXPECT_EQ(report.at("answered"), "2");
    EXPECT_TRUE(std::stoull(report.at("cap_prm"), nullptr, 16) & (1ull << CapNetRaw))
        << "the copy did not get its file capability";
    EXPECT_EQ(report.at("cap_eff_max"), "0") << "a capability stayed effective between probes";
    EXPECT_GE(std::stoi(report.at("raw_sockets")), 1);
    EXPECT_EQ(report.at("ping_sockets"), "0");
}

TEST_F(Privilege, PingSocketPreferredWhereAllowed) {
    ASSERT_TRUE(lab_->SetPingGroupRange(0, 2147483647));
    for (const std::string& program : {plain_, capable_}) {
        SCOPED_TRACE(program);
        const Report report = Sweep(program);
        EXPECT_EQ(report.at("status"), testing::SweepSummary(texts::DoneSearched, 4));
        EXPECT_EQ(report.at("answered"), "2");
        EXPECT_EQ(report.at("cap_eff_max"), "0");
        EXPECT_EQ(report.at("raw_sockets"), "0") << "a raw socket was opened";
        EXPECT_GE(std::stoi(report.at("ping_sockets")), 1);
    }
}

TEST_F(Privilege, NeitherSocketSaysSo) {
    ASSERT_TRUE(lab_->SetPingGroupRange(1, 0));
    const Report sweep = Sweep(plain_);
    EXPECT_EQ(sweep.at("status"), NoIcmpText);
    EXPECT_EQ(sweep.at("answered"), "0");
    const Report series = RunAsNobody(plain_, {"series", lab::HostAddress(1), "2"});
    EXPECT_EQ(series.at("status"), NoIcmpText);
}

}  // namespace
}  // namespace pelnor::faults
