// The probe asks for no more privilege than it needs: a ping socket where the
// system allows one, else CAP_NET_RAW raised only to open the raw socket, and
// a plain message when it has neither. The sweeps run in a copy of the scan
// driver under an unprivileged user.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fakes/said.h"
#include "tests/faults/driver_report.h"
#include "tests/lab/lab.h"

namespace pelnor::faults {
namespace {

constexpr uid_t Nobody = 65534;
constexpr int CapNetRaw = 13;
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
            GTEST_SKIP() << *why;
        }
        if (std::system("command -v setcap >/dev/null") != 0) {
            GTEST_SKIP() << "setcap not found (package libcap2-bin)";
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
        std::filesystem::copy_file(PELNOR_SCAN_DRIVER, plain_);
        std::filesystem::copy_file(PELNOR_SCAN_DRIVER, capable_);
        ASSERT_EQ(chmod(plain_.c_str(), 0755), 0);
        ASSERT_EQ(chmod(capable_.c_str(), 0755), 0);
        if (RunCommand({"setcap", "cap_net_raw+p", capable_}) != 0) {
            GTEST_SKIP() << "setcap cap_net_raw+p failed on " << dir_
                         << " (a file system without extended attributes?)";
        }
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    // Runs the driver as nobody inside the scan namespace.
    Report RunAsNobody(const std::string& program, const std::vector<std::string>& arguments) {
        const std::string output = dir_ + "/output";
        const int status = lab_->ForkIn(lab::Ns::Scan, [&] {
            FILE* out = std::freopen(output.c_str(), "w", stdout);
            if (out == nullptr || setgroups(0, nullptr) != 0 ||
                setresgid(Nobody, Nobody, Nobody) != 0 || setresuid(Nobody, Nobody, Nobody) != 0) {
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
    Report Sweep(const std::string& program) {
        return RunAsNobody(program, {"sweep", lab::HostAddress(1), lab::HostAddress(4), "150"});
    }

    std::unique_ptr<lab::Lab> lab_;
    std::string dir_;
    std::string plain_;
    std::string capable_;
};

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
