// The sweep and the ping series on the real probe and Qt event loop, inside
// the namespace lab.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <string>

#include "core/text_codec.h"
#include "scan/scan.h"
#include "testbed/headless_window.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "testbed/said.h"
#include "ui/qt/qt_event_loop.h"

namespace pelnor {
namespace {

class SystemPorts : public ::testing::Test {
  protected:
    void SetUp() override {
        if (auto why = lab::Lab::Available()) {
            PELNOR_GTEST_SKIP(::pelnor::testing::NeedsLab, *why);
        }
        std::string error;
        lab_ = lab::Lab::Create({.answeringHosts = 2}, &error);
        ASSERT_TRUE(lab_) << error;
        CreateScanGlobals();
    }
    void TearDown() override { ReleaseScanGlobals(); }

    std::string Status() const { return TextToUtf8(window_.TextOf(Control::在线主机数)); }

    int argc_ = 1;
    char name_[24] = "scan_system_tests";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_{argc_, argv_};
    std::unique_ptr<lab::Lab> lab_;
    HeadlessWindow window_{false};
    ScanPorts ports_{window_, SystemEchoPort(), SystemAddressPort(), QtEventPort()};
};

TEST_F(SystemPorts, SweepListsAnsweringAndSilentHosts) {
    auto inScan = lab_->EnterScan();
    window_.WriteText(Control::起始地址, lab::HostAddress(1));
    window_.WriteText(Control::终止地址, lab::HostAddress(4));
    window_.WriteText(Control::延迟, "300");
    window_.SetChecked(false);
    int pumped = 0;
    QTimer::singleShot(0, [&] { ++pumped; });

    RunSweep(ports_);

    ASSERT_EQ(window_.Rows().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const HeadlessWindow::HostRow& row = window_.Rows()[i];
        EXPECT_EQ(row.cells[0], lab::HostAddress(i + 1));
        const bool answers = i < 2;
        EXPECT_EQ(row.icon, answers ? 0 : 1) << row.cells[0];
        if (answers) {
            EXPECT_GE(std::stoi(row.cells[1]), 0) << row.cells[0];
        } else {
            EXPECT_EQ(row.cells[1], "-1") << row.cells[0];
        }
    }
    EXPECT_EQ(Status(), testing::SweepSummary(texts::DoneSearched, 4));
    EXPECT_EQ(pumped, 1);  // the pump ran the queue before the first probe
}

TEST_F(SystemPorts, PingSeriesCountsReplies) {
    auto inScan = lab_->EnterScan();
    window_.WriteText(Control::网络地址, lab::HostAddress(1));
    window_.WriteText(Control::连通次数, "2");

    RunPingSeries(ports_);

    EXPECT_TRUE(Status().starts_with(testing::PingSummaryStart(2))) << Status();
}

}  // namespace
}  // namespace pelnor
