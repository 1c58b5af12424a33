// The echo probe against a hostile responder: only the answer to this very
// request counts, on both the ping socket and the raw socket.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "probe/echo_probe.h"
#include "tests/faults/hostile_lab.h"

namespace pelnor::faults {
namespace {

using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy. A check of behaviour, not a benchmark.
constexpr long SlackMs = 250;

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
            GTEST_SKIP() << *why;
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

INSTANTIATE_TEST_SUITE_P(Sockets, ProbeUnderFaults,
                         ::testing::Values(SocketKind::Ping, SocketKind::Raw),
                         [](const auto& info) { return std::string(NameOf(info.param)); });

}  // namespace
}  // namespace pelnor::faults
