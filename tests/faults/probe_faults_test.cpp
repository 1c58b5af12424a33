// The echo probe against a hostile responder: only the answer to this very
// request counts, on both the ping socket and the raw socket.
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "probe/echo_probe.h"
#include "testbed/hostile_lab.h"
#include "testbed/require.h"
#include "tests/faults/driver_report.h"

namespace pelnor::faults {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy. A check of behaviour, not a benchmark.
constexpr long SlackMs = 250;
// What a probe may take past its deadline however fast strays arrive.
#if defined(__SANITIZE_ADDRESS__)
constexpr long FloodSlackMs = 200;
#else
constexpr long FloodSlackMs = 50;
#endif

// A figure for docs/reliability.md, which scripts/reliability.sh collects.
void Figure(const std::string& line) {
    std::printf("FIGURE %s\n", line.c_str());
    std::fflush(stdout);
}

// A scratch file for the responder's log, removed with the object.
class LogFile {
  public:
    LogFile() {
        char path[] = "/tmp/pelnor-responder-XXXXXX";
        const int fd = mkstemp(path);
        if (fd >= 0) {
            close(fd);
        }
        path_ = path;
    }
    ~LogFile() { std::filesystem::remove(path_); }
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;
    const std::string& Path() const { return path_; }
    std::vector<std::string> Lines() const {
        std::ifstream file(path_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // The "flood PACKETS MS" line, once the flood has ended (up to 10 s).
    bool FloodFigures(long& packets, long& ms) const {
        for (int i = 0; i < 200; ++i) {
            for (const std::string& line : Lines()) {
                if (std::sscanf(line.c_str(), "flood %ld %ld", &packets, &ms) == 2) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

  private:
    std::string path_;
};

struct Timed {
    std::int32_t result;
    long elapsedMs;
};

Timed TimedProbe(const std::string& host, std::int32_t timeoutMs) {
    const auto start = Clock::now();
    const std::int32_t result = EchoProbe(host, timeoutMs);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return {result, static_cast<long>(elapsed.count())};
}

class ProbeUnderFaults : public ::testing::TestWithParam<SocketKind> {
  protected:
    static void SetUpTestSuite() {
        if (lab::Lab::Available()) {
            return;
        }
        std::string error;
        lab_ = CreateHostileLab(&error).release();
        if (!lab_) {
            error_ = new std::string(error);
        }
    }
    static void TearDownTestSuite() {
        delete lab_;
        lab_ = nullptr;
        delete error_;
        error_ = nullptr;
    }
    void SetUp() override {
        if (auto why = lab::Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        ASSERT_TRUE(lab_) << (error_ ? *error_ : "no lab");
        ASSERT_TRUE(UseSocket(*lab_, GetParam()));
    }

    static lab::Lab* lab_;
    static std::string* error_;
};

lab::Lab* ProbeUnderFaults::lab_ = nullptr;
std::string* ProbeUnderFaults::error_ = nullptr;

struct HostileCase {
    const char* mode;
    bool answers;  // true: the time of the answer; false: -1 after the timeout
};

// Every way of answering that the responder knows, and what the probe makes of it.
const std::vector<HostileCase> HostileCases = {
    {"reply", true},
    {"twice", true},
    {"reply-options", true},
    {"unreachable", true},
    {"unreachable-options", true},
    {"other-id", false},
    {"other-seq", false},
    {"other-source", false},
    {"bad-checksum", false},
    {"short", false},
    {"unreachable-other", false},
    {"unreachable-long", false},
    {"unreachable-cut", false},
    {"silent", false},
};

TEST_P(ProbeUnderFaults, HostileAnswers) {
    constexpr int DelayMs = 40;
    constexpr std::int32_t TimeoutMs = 300;
    for (const HostileCase& c : HostileCases) {
        SCOPED_TRACE(c.mode);
        Responder responder(*lab_, {"--mode", c.mode, "--delay-ms", std::to_string(DelayMs),
                                    "--source", SecondAddress, "--time-ms", "5000"});
        ASSERT_TRUE(responder.Ready());
        auto inScan = lab_->EnterScan();
        const Timed first = TimedProbe(Target, TimeoutMs);
        if (c.answers) {
            EXPECT_GE(first.result, DelayMs);
            EXPECT_LE(first.result, DelayMs + SlackMs);
            EXPECT_LE(first.elapsedMs, first.result + SlackMs);
        } else {
            EXPECT_EQ(first.result, -1);
            EXPECT_GE(first.elapsedMs, TimeoutMs);
            EXPECT_LE(first.elapsedMs, TimeoutMs + SlackMs);
        }
        // The next probe takes its own answer, never something left from the
        // first one (for "twice" the copy arrives while this one waits).
        const Timed second = TimedProbe(Target, TimeoutMs);
        if (c.answers) {
            EXPECT_GE(second.result, DelayMs);
        } else {
            EXPECT_EQ(second.result, -1);
        }
    }
}

// A reply or an error later than the timeout is not credited to the next probe.
TEST_P(ProbeUnderFaults, LateAnswerGoesToNobody) {
    constexpr int DelayMs = 200;
    for (const char* mode : {"reply", "unreachable"}) {
        SCOPED_TRACE(mode);
        Responder responder(
            *lab_, {"--mode", mode, "--delay-ms", std::to_string(DelayMs), "--time-ms", "5000"});
        ASSERT_TRUE(responder.Ready());
        auto inScan = lab_->EnterScan();
        EXPECT_EQ(TimedProbe(Target, 100).result, -1);
        // The late answer to the first request arrives about 100 ms into this
        // wait; its own answer only after 200 ms.
        const Timed second = TimedProbe(Target, 1000);
        EXPECT_GE(second.result, DelayMs);
        EXPECT_LT(second.result, 1000);
    }
}

// Strays neither end the wait early nor stretch it past its deadline.
TEST_P(ProbeUnderFaults, FloodOfStrays) {
    {
        Responder responder(*lab_, {"--mode", "silent", "--flood-us", "200", "--time-ms", "5000"});
        ASSERT_TRUE(responder.Ready());
        auto inScan = lab_->EnterScan();
        // The flood starts with the first request it sees.
        const Timed silent = TimedProbe(Target, 400);
        EXPECT_EQ(silent.result, -1);
        EXPECT_GE(silent.elapsedMs, 400);
        EXPECT_LE(silent.elapsedMs, 400 + SlackMs);
        const Timed again = TimedProbe(Target, 400);
        EXPECT_EQ(again.result, -1);
        EXPECT_GE(again.elapsedMs, 400);
        EXPECT_LE(again.elapsedMs, 400 + SlackMs);
    }
    {
        Responder responder(*lab_, {"--mode", "reply", "--delay-ms", "150", "--flood-us", "200",
                                    "--time-ms", "5000"});
        ASSERT_TRUE(responder.Ready());
        auto inScan = lab_->EnterScan();
        for (int i = 0; i < 2; ++i) {
            const Timed answered = TimedProbe(Target, 1000);
            EXPECT_GE(answered.result, 150);
            EXPECT_LE(answered.result, 150 + SlackMs);
        }
    }
}

// Strays from four threads, as fast as the machine sends them, with the true
// reply only at three times the timeout: the probe gives -1 by its deadline,
// neither held past it by the strays nor crediting the reply. Replies with a
// wrong sequence number fill the normal queue; errors quoting one fill a ping
// socket's error queue.
TEST_P(ProbeUnderFaults, FloodAsFastAsTheMachineSends) {
    constexpr std::int32_t TimeoutMs = 200;
    for (const char* kind : {"replies", "errors"}) {
        SCOPED_TRACE(kind);
        LogFile log;
        Responder responder(*lab_, {"--mode", "reply", "--delay-ms", std::to_string(3 * TimeoutMs),
                                    "--flood-threads", "4", "--flood-kind", kind, "--flood-ms",
                                    "2000", "--log", log.Path(), "--time-ms", "5000"});
        ASSERT_TRUE(responder.Ready());
        long worstMs = 0;
        {
            auto inScan = lab_->EnterScan();
            // The flood starts with the first request; the later probes wait in it.
            for (int i = 0; i < 4; ++i) {
                const Timed probe = TimedProbe(Target, TimeoutMs);
                EXPECT_EQ(probe.result, -1);
                EXPECT_GE(probe.elapsedMs, TimeoutMs);
                EXPECT_LE(probe.elapsedMs, TimeoutMs + FloodSlackMs);
                worstMs = std::max(worstMs, probe.elapsedMs);
            }
        }
        long packets = 0;
        long ms = 0;
        ASSERT_TRUE(log.FloodFigures(packets, ms));
        Figure("flood_fast_" + std::string(kind) + "_" + NameOf(GetParam()) +
               " pps=" + std::to_string(packets * 1000 / std::max(ms, 1L)) +
               " timeout_ms=200 worst_ms=" + std::to_string(worstMs));
    }
}

// A flood that the probe can drain (50,000 strays a second) still lets it find
// the true reply inside the timeout.
TEST_P(ProbeUnderFaults, DrainableFloodStillFindsTheReply) {
    constexpr int DelayMs = 100;
    LogFile log;
    Responder responder(*lab_, {"--mode", "reply", "--delay-ms", std::to_string(DelayMs),
                                "--flood-threads", "1", "--flood-pps", "50000", "--flood-ms",
                                "2000", "--log", log.Path(), "--time-ms", "5000"});
    ASSERT_TRUE(responder.Ready());
    long worstMs = 0;
    {
        auto inScan = lab_->EnterScan();
        for (int i = 0; i < 4; ++i) {
            const Timed probe = TimedProbe(Target, 1000);
            EXPECT_GE(probe.result, DelayMs);
            EXPECT_LE(probe.result, DelayMs + FloodSlackMs);
            worstMs = std::max<long>(worstMs, probe.result);
        }
    }
    long packets = 0;
    long ms = 0;
    ASSERT_TRUE(log.FloodFigures(packets, ms));
    Figure(std::string("flood_drainable_") + NameOf(GetParam()) +
           " pps=" + std::to_string(packets * 1000 / std::max(ms, 1L)) +
           " reply_ms=100 worst_ms=" + std::to_string(worstMs));
}

// Two copies of a prober, each pid 1 of its own PID namespace, in one network
// namespace; the responder answers only the first copy of each (identifier,
// sequence). Each copy gets all its own answers, and none was shared.
TEST_P(ProbeUnderFaults, TwoPidNamespacesTakeOnlyTheirOwnAnswers) {
    constexpr int Requests = 20;
    LogFile log;
    Responder responder(*lab_, {"--mode", "first-copy", "--delay-ms", "20", "--log", log.Path(),
                                "--time-ms", "20000"});
    ASSERT_TRUE(responder.Ready());
    const int scanFd = lab_->NamespaceFd(lab::Ns::Scan);
    std::vector<pid_t> copies;
    std::vector<std::string> outputs;
    for (int copy = 0; copy < 2; ++copy) {
        outputs.push_back(log.Path() + ".copy" + std::to_string(copy));
        const std::string& output = outputs.back();
        const pid_t pid = fork();
        if (pid == 0) {
            if (setns(scanFd, CLONE_NEWNET) != 0 || unshare(CLONE_NEWPID) != 0) {
                _exit(120);
            }
            const pid_t first = fork();
            if (first == 0) {
                if (getpid() != 1 || std::freopen(output.c_str(), "w", stdout) == nullptr) {
                    _exit(121);
                }
                const std::string count = std::to_string(Requests);
                execl(PELNOR_SCAN_DRIVER, PELNOR_SCAN_DRIVER, "series", Target.c_str(),
                      count.c_str(), static_cast<char*>(nullptr));
                _exit(122);
            }
            int status = 0;
            waitpid(first, &status, 0);
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 123);
        }
        copies.push_back(pid);
    }
    for (const pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    for (const std::string& output : outputs) {
        std::ifstream file(output);
        std::stringstream text;
        text << file.rdbuf();
        std::filesystem::remove(output);
        const Report report = ParseReport(text.str());
        ASSERT_TRUE(report.count("status")) << text.str();
        EXPECT_EQ(
            report.at("status").rfind("完成Ping操作：共" + std::to_string(Requests) + "次", 0), 0u)
            << report.at("status");
    }
    int answered = 0;
    for (const std::string& line : log.Lines()) {
        answered += line.rfind("answered ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(answered, 2 * Requests) << "requests with the same identifier and sequence";
    Figure(std::string("pid_namespaces_") + NameOf(GetParam()) + " copies=2 requests=" +
           std::to_string(Requests) + " distinct_answered=" + std::to_string(answered));
}

struct PacketCase {
    const char* mode;
    bool answers;
    std::vector<std::string> extra;  // more responder arguments
    bool fromRouter = false;         // sent on the scan link by the router itself
};

// The same packets judged alike on both sockets.
const std::vector<PacketCase> PacketCases = {
    {"reply", true, {}},
    {"source-quench", true, {}},
    {"unreachable-15", true, {}},
    {"unreachable-16", false, {}},
    {"time-exceeded", true, {}},
    {"reassembly", false, {}},
    {"parameter-problem", true, {}},
    {"redirect", false, {}},
    {"unreachable-small-total", true, {}},
    {"reply-broadcast", false, {"--device", "r0"}, true},
    {"reply-subnet-broadcast", false, {"--device", "r0"}, true},
    {"reply-multicast", false, {"--device", "r0"}, true},
    {"reply", true, {"--data-bytes", "4080"}},
    {"reply", true, {"--data-bytes", "4089"}},
    {"reply", true, {"--data-bytes", "65507"}},
};

std::string CaseName(const PacketCase& c) {
    std::string name = c.mode;
    for (const std::string& word : c.extra) {
        if (word.rfind("--", 0) != 0 && word != "r0") {
            name += "-" + word;
        }
    }
    return name;
}

bool SetLabMtu(const lab::Lab& lab, int mtu) {
    const std::string value = std::to_string(mtu);
    const std::vector<std::pair<lab::Ns, std::string>> links = {{lab::Ns::Scan, "s0"},
                                                                {lab::Ns::Router, "r0"},
                                                                {lab::Ns::Router, "r1"},
                                                                {lab::Ns::Hosts, "h0"}};
    for (const auto& [ns, link] : links) {
        if (lab.ExecIn(ns, {"ip", "link", "set", "dev", link, "mtu", value}).exitCode != 0) {
            return false;
        }
    }
    return true;
}

TEST_P(ProbeUnderFaults, PacketModesJudgedAlikeOnBothPaths) {
    constexpr int DelayMs = 30;
    constexpr std::int32_t TimeoutMs = 300;
    // Room for the largest reply; the router answers no echo itself, so that
    // the broadcasts it sends are the only answers to a request to it.
    ASSERT_TRUE(SetLabMtu(*lab_, 65535));
    ASSERT_TRUE(lab_->WriteSysctl(lab::Ns::Router, "net/ipv4/icmp_echo_ignore_all", "1"));
    for (const PacketCase& c : PacketCases) {
        const std::string name = CaseName(c);
        SCOPED_TRACE(name);
        std::vector<std::string> arguments{
            "--mode", c.mode, "--delay-ms", std::to_string(DelayMs), "--time-ms", "5000"};
        arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
        Responder responder(*lab_, arguments, c.fromRouter ? lab::Ns::Router : lab::Ns::Hosts);
        ASSERT_TRUE(responder.Ready());
        auto inScan = lab_->EnterScan();
        const Timed probe = TimedProbe(c.fromRouter ? lab::RouterAddress : Target, TimeoutMs);
        if (c.answers) {
            EXPECT_GE(probe.result, DelayMs);
            EXPECT_LE(probe.result, DelayMs + SlackMs);
        } else {
            EXPECT_EQ(probe.result, -1);
        }
        std::printf("PACKET %s %s %d\n", name.c_str(), NameOf(GetParam()), probe.result);
    }
    EXPECT_TRUE(lab_->WriteSysctl(lab::Ns::Router, "net/ipv4/icmp_echo_ignore_all", "0"));
    EXPECT_TRUE(SetLabMtu(*lab_, 1500));
}

// Makes one system call fail with EINVAL for the rest of this process (a
// forked child): every call of it, or setsockopt of one level and option.
bool RefuseCall(unsigned int call, int level = -1, int option = -1) {
#if defined(__x86_64__)
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    if (level >= 0) {
        // The low halves of the level and option arguments (little-endian).
        for (const auto& [at, value] : {std::pair{offsetof(seccomp_data, args[1]), level},
                                        std::pair{offsetof(seccomp_data, args[2]), option}}) {
            filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, static_cast<std::uint32_t>(at)));
            filter.push_back(
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(value), 1, 0));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        }
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    static_cast<void>(call);
    static_cast<void>(level);
    static_cast<void>(option);
    return false;
#endif
}

struct RefusedCase {
    const char* name;
    SocketKind path;  // where the call is made
    unsigned int call;
    int level;
    int option;
    bool answers;  // false: -1 at once instead of the answer
};

// A socket option the probe relies on, or its wait, failing: -1 for that call
// at once, never a quiet change of what counts or a spin to the deadline. The
// receive stamps only sharpen the time: without them the answer still counts.
const std::vector<RefusedCase> RefusedCases = {
    {"IP_RECVERR", SocketKind::Ping, SYS_setsockopt, IPPROTO_IP, IP_RECVERR, false},
    {"ICMP_FILTER", SocketKind::Raw, SYS_setsockopt, SOL_RAW, 1, false},
    {"IP_PKTINFO", SocketKind::Raw, SYS_setsockopt, IPPROTO_IP, IP_PKTINFO, false},
    {"SO_TIMESTAMPNS", SocketKind::Ping, SYS_setsockopt, SOL_SOCKET, SO_TIMESTAMPNS, true},
    {"SO_TIMESTAMPNS", SocketKind::Raw, SYS_setsockopt, SOL_SOCKET, SO_TIMESTAMPNS, true},
    {"ppoll", SocketKind::Ping, SYS_ppoll, -1, -1, false},
    {"ppoll", SocketKind::Raw, SYS_ppoll, -1, -1, false},
};

TEST_P(ProbeUnderFaults, FailingCallsGiveMinusOne) {
#if !defined(__x86_64__)
    PELNOR_GTEST_NOT_THIS_RUN("the seccomp filter here is written for x86-64");
#endif
    constexpr int DelayMs = 30;
    constexpr std::int32_t TimeoutMs = 1000;
    Responder responder(
        *lab_, {"--mode", "reply", "--delay-ms", std::to_string(DelayMs), "--time-ms", "10000"});
    ASSERT_TRUE(responder.Ready());
    for (const RefusedCase& c : RefusedCases) {
        if (c.path != GetParam()) {
            continue;
        }
        SCOPED_TRACE(c.name);
        const int status = lab_->ForkIn(lab::Ns::Scan, [&] {
            if (!RefuseCall(c.call, c.level, c.option)) {
                return 10;
            }
            const Timed probe = TimedProbe(Target, TimeoutMs);
            if (c.answers) {
                return probe.result >= DelayMs ? 0 : 11;
            }
            return probe.result != -1 ? 12 : probe.elapsedMs >= TimeoutMs / 2 ? 13 : 0;
        });
        EXPECT_EQ(status, 0) << "10: no filter, 11: no answer, 12: an answer, 13: waited";
    }
}

INSTANTIATE_TEST_SUITE_P(Sockets, ProbeUnderFaults,
                         ::testing::Values(SocketKind::Ping, SocketKind::Raw),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace pelnor::faults
