// The window under faults: closed in the middle of a sweep, of a ping series
// or with the About window open; the About window during a sweep; Search and
// Stop pressed by turns. Each scenario runs the window in a driver process in
// the lab, under a time limit, so that a crash, a hang or a leak report shows
// as its exit status.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testbed/lab.h"
#include "testbed/require.h"
#include "testbed/said.h"
#include "tests/faults/driver_report.h"

namespace pelnor::faults {
namespace {

// Far above what any scenario needs; ends a hang.
constexpr const char* TimeLimitSeconds = "60";

class WindowUnderFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = lab::Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        std::string error;
        lab::LabOptions options;
        options.answeringHosts = 4;
        lab_ = lab::Lab::Create(options, &error);
        ASSERT_TRUE(lab_) << error;
    }

    // The driver's report; its exit status must be 0 (not a crash, not the
    // time limit's kill, not a sanitizer's report).
    Report Run(const std::string& scenario, int first, int last) {
        const auto result = lab_->ExecIn(
            lab::Ns::Scan, {"timeout", "-s", "KILL", TimeLimitSeconds, PELNOR_WINDOW_DRIVER,
                            scenario, lab::HostAddress(first), lab::HostAddress(last)});
        EXPECT_EQ(result.exitCode, 0) << scenario << ":\n" << result.output;
        std::printf("%s:\n%s", scenario.c_str(), result.output.c_str());
        return ParseReport(result.output);
    }

    static int Number(const Report& report, const std::string& key) {
        const auto it = report.find(key);
        return it == report.end() ? -100 : std::stoi(it->second);
    }

    std::unique_ptr<lab::Lab> lab_;
};

// Closing clears the run flag: the probe under way when the close is handled
// is the last one.
TEST_F(WindowUnderFaults, ClosedDuringSweep) {
    Report report = Run("close-sweep", 1, 200);
    EXPECT_EQ(Number(report, "probes_at_close"), 2);
    EXPECT_LE(Number(report, "probes"), 3);
}

// The series sees the quit request after its current request and ends.
TEST_F(WindowUnderFaults, ClosedDuringPingSeries) {
    Report report = Run("close-series", 1, 1);
    EXPECT_EQ(Number(report, "probes_at_close"), 3);
    EXPECT_LE(Number(report, "probes"), 4);
}

TEST_F(WindowUnderFaults, ClosedWithAboutWindowOpen) {
    Report report = Run("close-about", 1, 200);
    EXPECT_EQ(Number(report, "about_seen"), 1);
    EXPECT_EQ(Number(report, "probes_at_close"), 2)
        << "a probe ran while the About window was open";
    EXPECT_LE(Number(report, "probes"), 3);
}

// The sweep waits while the About window is open and goes on to its end
// once it closes.
TEST_F(WindowUnderFaults, AboutWindowDuringSweep) {
    Report report = Run("about-sweep", 1, 6);
    EXPECT_EQ(Number(report, "about_seen"), 1);
    EXPECT_EQ(Number(report, "probes_at_close"), 2)
        << "a probe ran while the About window was open";
    EXPECT_EQ(Number(report, "probes"), 6);
    EXPECT_EQ(report["status"], testing::SweepSummary(texts::DoneAnswering, 4));
    EXPECT_EQ(Number(report, "idle"), 1);
}

// Every press lands in a pump between probes; the last sweep was stopped or
// ran out, and the buttons are idle again.
TEST_F(WindowUnderFaults, SearchAndStopByTurns) {
    Report report = Run("alternate", 1, 200);
    EXPECT_GE(Number(report, "probes"), 2);
    EXPECT_TRUE(report["status"].starts_with(texts::StoppedAnswering) ||
                report["status"].starts_with(texts::StoppedSearched))
        << report["status"];
    EXPECT_EQ(Number(report, "idle"), 1);
}

}  // namespace
}  // namespace pelnor::faults
