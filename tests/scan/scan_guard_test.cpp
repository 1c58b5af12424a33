// The scan logic's own guards: no nested run, no counter that wraps.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "scan/scan_steps.h"
#include "scan_fakes.h"

namespace pelnor::testing {
namespace {

enum class Run { Sweep, Series };

void Start(Run run, const ScanPorts& ports) {
    run == Run::Sweep ? RunSweep(ports) : RunPingSeries(ports);
}

void Prepare(ScanRig& rig) {
    rig.Range("10.0.0.1", "10.0.0.4");
    rig.window.TypeText(Control::网络地址, "host.test");
    rig.window.TypeText(Control::连通次数, "4");
    rig.echo.Answer("10.0.0.2", {3});
    rig.echo.Answer("host.test", {9});
}

struct NestedCase {
    const char* name;
    Run outer;
    Run inner;
};

class NestedRun : public ::testing::TestWithParam<NestedCase> {};

// A handler called again from inside the pump (assistive technology, another
// frontend) while the buttons are disabled returns at once: nothing it would
// write appears, and the first run goes on exactly as alone.
TEST_P(NestedRun, ReturnsAtOnceAndChangesNothing) {
    ScanRig alone;
    Prepare(alone);
    Start(GetParam().outer, alone.ports);

    ScanRig nested;
    Prepare(nested);
    std::size_t linesBefore = 0;
    std::size_t linesAfter = 0;
    nested.events.At(2, [&] {
        linesBefore = nested.window.Log().size();
        Start(GetParam().inner, nested.ports);
        linesAfter = nested.window.Log().size();
    });
    Start(GetParam().outer, nested.ports);

    EXPECT_EQ(linesAfter, linesBefore);
    EXPECT_EQ(nested.window.Log(), alone.window.Log());

    // Once the first run has ended, the next one starts as usual.
    const std::size_t probes = nested.echo.Calls().size();
    Start(GetParam().inner, nested.ports);
    EXPECT_GT(nested.echo.Calls().size(), probes);
}

INSTANTIATE_TEST_SUITE_P(Cases, NestedRun,
                         ::testing::Values(NestedCase{"SweepInSweep", Run::Sweep, Run::Sweep},
                                           NestedCase{"SeriesInSweep", Run::Sweep, Run::Series},
                                           NestedCase{"SweepInSeries", Run::Series, Run::Sweep},
                                           NestedCase{"SeriesInSeries", Run::Series, Run::Series}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another frontend whose address boxes hold any text: the headless window's
// hold only what the address control lets a user type.
class AnyAddressWindow final : public WindowControls {
  public:
    AnyAddressWindow(HeadlessWindow& window, Text address) : window_(window), address_(address) {}
    Text ReadText(Control control) override {
        return control == Control::起始地址 || control == Control::终止地址
                   ? address_
                   : window_.ReadText(control);
    }
    void WriteText(Control control, const Text& text) override { window_.WriteText(control, text); }
    void SetDisabled(Control control, std::int32_t disabled) override {
        window_.SetDisabled(control, disabled);
    }
    std::int32_t IsChecked(Control control) override { return window_.IsChecked(control); }
    void ClearHostList() override { window_.ClearHostList(); }
    std::int32_t AppendHostRow(const Text& title, std::int32_t icon) override {
        return window_.AppendHostRow(title, icon);
    }
    std::int32_t HostRowCount() override { return window_.HostRowCount(); }
    void SetHostCell(std::int32_t row, std::int32_t column, const Text& text) override {
        window_.SetHostCell(row, column, text);
    }
    std::int32_t ReadProgressPosition() override { return window_.ReadProgressPosition(); }
    void WriteProgressPosition(std::int32_t position) override {
        window_.WriteProgressPosition(position);
    }
    void WriteProgressMaximum(std::int32_t maximum) override {
        window_.WriteProgressMaximum(maximum);
    }

  private:
    HeadlessWindow& window_;
    Text address_;
};

// Stepping past the largest last part ends the loop instead of wrapping.
TEST(Sweep, LargestLastPartGivesOneProbeThenTheSummary) {
    ScanRig rig;
    rig.window.SetChecked(false);
    AnyAddressWindow window(rig.window, "10.0.0.2147483647");
    const ScanPorts ports{window, rig.echo, rig.addresses, rig.events};

    RunSweep(ports);

    ASSERT_EQ(rig.echo.Calls().size(), 1u);
    EXPECT_EQ(rig.echo.Calls()[0].host, "10.0.0.2147483647");
    EXPECT_EQ(rig.Status(), "搜索完成，此次搜索主机数：1。");
}

struct StepCase {
    std::int32_t attempt;
    std::int32_t count;
    std::int32_t next;
};

class SeriesStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(SeriesStep, NeverStepsPastTheCount) {
    EXPECT_EQ(detail::NextAttempt(GetParam().attempt, GetParam().count), GetParam().next);
}

constexpr std::int32_t Largest = std::numeric_limits<std::int32_t>::max();

INSTANTIATE_TEST_SUITE_P(Cases, SeriesStep,
                         ::testing::Values(StepCase{0, 3, 1}, StepCase{2, 3, 3}, StepCase{3, 3, 0},
                                           StepCase{0, 0, 0}, StepCase{0, -5, 0},
                                           StepCase{Largest - 1, Largest, Largest},
                                           StepCase{Largest, Largest, 0}));

}  // namespace
}  // namespace pelnor::testing
