// The Windows probe under wine against the namespace lab. Under wine the echo
// requests leave from wine's service process (winedevice.exe) of the prefix's
// wineserver, not from the program: every session therefore ends the prefix's
// wineserver, starts wine inside the scan namespace, and checks that the
// prefix's wine processes live there before the first probe.
#include <fcntl.h>
#include <gtest/gtest.h>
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
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/text_codec.h"
#include "testbed/child_output.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "testbed/wine_lab.h"

namespace pelnor {
namespace {

using lab::HostAddress;
using lab::Lab;
using Clock = std::chrono::steady_clock;

constexpr int AnsweringHosts = 8;
const std::string LiveHost = HostAddress(1);
const std::string SilentHost = HostAddress(20);
// Only these names resolve inside the session; nothing asks a DNS server.
// 测试主机 is there by its international (IDN) form only.
const std::string HostsFile = "127.0.0.1 localhost\n" + HostAddress(2) + " lab-host\n" +
                              HostAddress(3) + " xn--tiq422dcjers9a\n";

// The driver program under wine, inside the scan namespace.
class WineSession {
  public:
    // With lang, wine runs in that locale; else in the test's own.
    static std::unique_ptr<WineSession> Start(const Lab& lab, std::string* error,
                                              const char* lang = nullptr) {
        std::unique_ptr<WineSession> session(new WineSession());
        if (!session->Run(lab, error, lang)) {
            return nullptr;
        }
        return session;
    }

    ~WineSession() {
        if (toDriver_ >= 0) {
            close(toDriver_);
        }
        if (child_ > 0) {
            int status = 0;
            waitpid(child_, &status, 0);
        }
        if (fromDriver_ >= 0) {
            close(fromDriver_);
        }
        lab::EndWineserver(PELNOR_WINE_LAB_PREFIX);
    }

    // One order, its answer up to the line "end" when several lines come.
    std::string Order(const std::string& line, bool untilEnd = false) {
        const std::string text = line + "\n";
        if (write(toDriver_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return "write failed";
        }
        std::string answer;
        for (;;) {
            std::string next;
            if (!ReadLine(next, 60000)) {
                return answer + "(no answer)";
            }
            if (!untilEnd || next == "end") {
                return answer + next;
            }
            answer += next + "\n";
        }
    }

    struct Timed {
        int result = -2;
        long long elapsedMs = -1;
    };
    Timed Probe(const std::string& host, int timeoutMs) {
        Timed timed;
        std::istringstream(Order("probe\t" + host + "\t" + std::to_string(timeoutMs))) >>
            timed.result >> timed.elapsedMs;
        return timed;
    }

  private:
    WineSession() = default;

    bool Run(const Lab& lab, std::string* error, const char* lang) {
        if (!lab::MakePrefix(lab, PELNOR_WINE_LAB_PREFIX, error)) {
            return false;
        }
        lab::EndWineserver(PELNOR_WINE_LAB_PREFIX);
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            *error = "pipe failed";
            return false;
        }
        const int scanFd = lab.NamespaceFd(lab::Ns::Scan);
        child_ = fork();
        if (child_ == 0) {
            if (setns(scanFd, CLONE_NEWNET) != 0) {
                _exit(lab::StartNoNamespace);
            }
            if (!lab::UseOwnHostsFile(HostsFile)) {
                _exit(lab::StartNoHostsFile);
            }
            if (lang != nullptr) {
                setenv("LANG", lang, 1);
                unsetenv("LC_ALL");
                unsetenv("LC_CTYPE");
            }
            dup2(in[0], 0);
            dup2(out[1], 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execl(PELNOR_WINE_RUN, PELNOR_WINE_RUN, PELNOR_WINE_LAB_PREFIX, PELNOR_WINDOWS_DRIVER,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toDriver_ = in[1];
        fromDriver_ = out[0];
        if (child_ < 0) {
            *error = "fork failed";
            return false;
        }
        std::string line;
        if (!ReadLine(line, 120000) || line != "ready") {
            *error = "the driver did not start under wine (" + lab::EndStartingChild(child_) +
                     "): " + line;
            child_ = -1;
            return false;
        }
        return lab::WineInLab(lab, PELNOR_WINE_LAB_PREFIX, error);
    }

    bool ReadLine(std::string& line, int timeoutMs) {
        line.clear();
        return ::pelnor::testing::ReadFrom(fromDriver_, buffer_, &line,
                                           Clock::now() + std::chrono::milliseconds(timeoutMs));
    }

    pid_t child_ = -1;
    int toDriver_ = -1;
    int fromDriver_ = -1;
    std::string buffer_;
};

class WineLab : public ::testing::Test {
  protected:
    virtual const char* Lang() const { return nullptr; }
    void SetUp() override {
        if (auto why = lab::OwnHostsFileAvailable()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsRoot, *why);
        }
        if (std::system("command -v wine >/dev/null") != 0) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsWine,
                              "wine is not installed (scripts/test.sh installs it)");
        }
        if (!std::filesystem::exists(PELNOR_WINDOWS_DRIVER)) {
            PELNOR_GTEST_SKIP(
                ::pelnor::testing::NeedsWine,
                "no Windows build (scripts/test.sh makes it): " PELNOR_WINDOWS_DRIVER);
        }
        std::string error;
        lab_ = Lab::Create({AnsweringHosts}, &error);
        ASSERT_TRUE(lab_) << error;
        wine_ = WineSession::Start(*lab_, &error, Lang());
        ASSERT_TRUE(wine_) << error;
    }
    void TearDown() override { wine_.reset(); }

    std::unique_ptr<Lab> lab_;
    std::unique_ptr<WineSession> wine_;
};

TEST_F(WineLab, LoopbackAndLiveHostAnswer) {
    for (const std::string host : {"127.0.0.1", "localhost", LiveHost.c_str(), "lab-host"}) {
        const WineSession::Timed probe = wine_->Probe(host, 2000);
        EXPECT_GE(probe.result, 0) << host;
        EXPECT_LT(probe.result, 500) << host;
        EXPECT_LT(probe.elapsedMs, 1000) << host;
    }
}

TEST_F(WineLab, SilentHostGivesMinusOneAfterTheTimeout) {
    const WineSession::Timed probe = wine_->Probe(SilentHost, 1000);
    EXPECT_EQ(probe.result, -1);
    EXPECT_GE(probe.elapsedMs, 950);
    EXPECT_LT(probe.elapsedMs, 3000);
}

TEST_F(WineLab, TimeoutZeroIsHandedOn) {
    // Wine 8 still returns an answer that comes within a few milliseconds
    // (loopback and the lab's hosts do), and gives up on a silent host at once.
    for (const std::string host : {"127.0.0.1", LiveHost.c_str()}) {
        const WineSession::Timed probe = wine_->Probe(host, 0);
        std::printf("timeout 0, %s: %d after %lld ms\n", host.c_str(), probe.result,
                    probe.elapsedMs);
        EXPECT_LT(probe.elapsedMs, 500) << host;
    }
    const WineSession::Timed silent = wine_->Probe(SilentHost, 0);
    EXPECT_EQ(silent.result, -1);
    EXPECT_LT(silent.elapsedMs, 500);
}

TEST_F(WineLab, RouterUnreachableCountsAsAnswer) {
    const WineSession::Timed probe = wine_->Probe(lab::UnreachableAddress(1), 3000);
    EXPECT_GE(probe.result, 0);
    EXPECT_LT(probe.elapsedMs, 2000);
}

TEST_F(WineLab, UnresolvableTextSendsNothing) {
    for (const std::string host : {"no-such-host.invalid", "10.77.0.300"}) {
        const std::uint64_t sent = lab_->ScanTxPackets();
        const WineSession::Timed probe = wine_->Probe(host, 3000);
        EXPECT_EQ(probe.result, -1) << host;
        EXPECT_LT(probe.elapsedMs, 1000) << host;
        EXPECT_EQ(lab_->ScanTxPackets(), sent) << host;
    }
}

TEST_F(WineLab, EmptyTextProbesTheLocalHost) {
    // gethostbyname("") gives the local host, which answers.
    const WineSession::Timed probe = wine_->Probe("", 2000);
    EXPECT_GE(probe.result, 0);
}

TEST_F(WineLab, InetAddrForms) {
    // The forms that Windows' inet_addr takes besides four decimal parts; wine
    // 8 takes them too. Each one names the live host.
    for (const char* form : {"10.0115.0.01", "0x0a.0x4d.0.0x1", "10.77.1", "172818433"}) {
        EXPECT_EQ(wine_->Order(std::string("address\t") + form), LiveHost) << form;
        EXPECT_GE(wine_->Probe(form, 2000).result, 0) << form;
    }
}

TEST_F(WineLab, TwoThreadsProbeIndependently) {
    std::istringstream answer(wine_->Order("pair\t" + LiveHost + "\t" + SilentHost + "\t1000"));
    int live = -2, silent = -2;
    long long liveMs = -1, silentMs = -1;
    answer >> live >> liveMs >> silent >> silentMs;
    EXPECT_GE(live, 0);
    EXPECT_LT(liveMs, 800);
    EXPECT_EQ(silent, -1);
    EXPECT_GE(silentMs, 950);

    std::istringstream both(
        wine_->Order("pair\t" + HostAddress(3) + "\t" + HostAddress(4) + "\t2000"));
    both >> live >> liveMs >> silent >> silentMs;
    EXPECT_GE(live, 0);
    EXPECT_GE(silent, 0);
}

// Wine answers the machine's own name with the addresses of its interfaces:
// inside the scan namespace, the scan link's.
TEST_F(WineLab, LocalAddressListHoldsTheScanLink) {
    const std::string list = wine_->Order("local");
    std::printf("local addresses under wine in the lab: %s\n", list.c_str());
    EXPECT_NE((" " + list).find(" " + std::string(lab::ScanAddress) + " "), std::string::npos)
        << list;
}

// Wine lists one address for each interface (loopback left out): twelve more links
// inside the scan namespace, each with an address of its own.
TEST_F(WineLab, LocalAddressListStopsAtTen) {
    wine_.reset();  // the addresses are read when wine starts
    std::string commands;
    for (int link = 0; link < 12; ++link) {
        const std::string name = "ex" + std::to_string(link);
        commands += "link add " + name + "a type veth peer name " + name + "b\n" +
                    "address add 10.79." + std::to_string(link) + ".1/24 dev " + name + "a\n" +
                    "link set " + name + "a up\nlink set " + name + "b up\n";
    }
    ASSERT_EQ(lab_->ExecIn(lab::Ns::Scan, {"ip", "-batch", "-"}, commands).exitCode, 0);
    std::string error;
    wine_ = WineSession::Start(*lab_, &error);
    ASSERT_TRUE(wine_) << error;

    std::istringstream list(wine_->Order("local"));
    std::vector<std::string> addresses;
    for (std::string address; list >> address;) {
        addresses.push_back(address);
    }
    EXPECT_EQ(addresses.size(), 10u) << list.str();
}

TEST_F(WineLab, SweepThroughTheScanLogic) {
    const std::string answer = wine_->Order(
        "sweep\t" + HostAddress(7) + "\t" + HostAddress(10) + "\t300", /*untilEnd=*/true);
    std::istringstream lines(answer);
    std::string status;
    std::getline(lines, status);
    EXPECT_EQ(status, "搜索完成，此次搜索主机数：4。");
    for (int last = 7; last <= 10; ++last) {
        std::string address, time;
        int icon = -2;
        lines >> address >> icon >> time;
        EXPECT_EQ(address, HostAddress(last));
        const bool answers = last <= AnsweringHosts;
        EXPECT_EQ(icon, answers ? 0 : 1) << address;
        if (answers) {
            EXPECT_GE(std::stoi(time), 0) << address;
        } else {
            EXPECT_EQ(time, "-1") << address;
        }
    }
}

// Under wine in a locale whose ANSI code page is not 936, where the name's own
// bytes would mean nothing to the resolver.
class WineLocale : public WineLab, public ::testing::WithParamInterface<const char*> {
  protected:
    const char* Lang() const override { return GetParam(); }
};

TEST_P(WineLocale, ChineseHostNameResolvesByItsInternationalForm) {
    EXPECT_NE(wine_->Order("codepage"), "936");
    const WineSession::Timed chinese = wine_->Probe(Utf8ToText("测试主机"), 2000);
    EXPECT_GE(chinese.result, 0);
    EXPECT_LT(chinese.elapsedMs, 1000);
    // ASCII names as before.
    EXPECT_GE(wine_->Probe("lab-host", 2000).result, 0);
    const std::uint64_t sent = lab_->ScanTxPackets();
    EXPECT_EQ(wine_->Probe(Utf8ToText("无此主机"), 2000).result, -1);
    EXPECT_EQ(lab_->ScanTxPackets(), sent);
}

INSTANTIATE_TEST_SUITE_P(Langs, WineLocale, ::testing::Values("C", "en_US.UTF-8"),
                         [](const auto& info) {
                             return std::string(info.param[0] == 'C' ? "C" : "EnglishUs");
                         });

}  // namespace
}  // namespace pelnor
