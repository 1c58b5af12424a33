#include <cstdio>
#include <sstream>
#include <string>
#include <thread>

#include "bench/win32/echo_floor.h"
#include "testbed/require.h"
#include "testbed/win32/driven_program.h"

namespace pelnor {
namespace {

// For bench/ only (no test runs it): each sweep of PELNOR_BENCH_SWEEPS
// ("NETWORK DELAY TIMES LAST", ';' between sweeps) over NETWORK.1 to .LAST, timed
// from the click of Search until Search is enabled again and, when the last
// row answered, its MAC shows: the sweep's last read of the table, which a
// slow table leaves to a worker after the summary, counts in the sweep. The
// button's state is read every 10 ms from wine's server, not from the
// program: a message to the program every few milliseconds slows the sweep
// it measures (a status read every 2 ms made it slower under wine 8); the
// cell is asked for only once the button is enabled. Right before each sweep
// the same addresses are probed by icmp.dll alone, the floor under wine.
// Prints "floor NETWORK/LAST MS" and "sweep NETWORK/LAST MS ROWS ANSWERED"
// for each.
// The MAC, the first details column, which wine's list answers for while the
// details columns are hidden too; and how long the last read may take at
// most.
constexpr int MacColumn = static_cast<int>(layout::HostListColumns.size());
constexpr auto MacWait = std::chrono::seconds(2);

class Bench : public Window {
  protected:
    void SetUp() override {
        if (Env("PELNOR_BENCH_SWEEPS").empty()) {
            PELNOR_GTEST_NOT_THIS_RUN("PELNOR_BENCH_SWEEPS names no sweep");
        }
        Window::SetUp();
    }
};

TEST_F(Bench, Sweeps) {
    std::istringstream sweeps(Env("PELNOR_BENCH_SWEEPS"));
    P().SetChecked(false);
    for (std::string sweep; std::getline(sweeps, sweep, ';');) {
        unsigned parts[3] = {};
        int delayMs = 0, times = 0, last = 0;
        ASSERT_EQ(std::sscanf(sweep.c_str(), "%u.%u.%u %d %d %d", &parts[0], &parts[1], &parts[2],
                              &delayMs, &times, &last),
                  6)
            << sweep;
        const std::string network = sweep.substr(0, sweep.find(' '));
        const std::string key = network + "/" + std::to_string(last);
        P().SetAddress(Control::起始地址, network, 1);
        P().SetAddress(Control::终止地址, network, last);
        P().SetText(Control::延迟, std::to_string(delayMs));
        for (int time = 0; time < times; ++time) {
            const double floorMs = EchoFloorMs(network, delayMs, last);
            ASSERT_GE(floorMs, 0) << "icmp.dll cannot be had";
            std::printf("floor %s %.3f\n", key.c_str(), floorMs);
            const HWND search = P().Control(Control::搜索);
            P().Click(Control::搜索);
            const auto start = Clock::now();
            const auto poll = [&](bool enabled, auto limit) {
                while (!IsWindowEnabled(search) != !enabled) {
                    if (Clock::now() - start > limit) {
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return true;
            };
            ASSERT_TRUE(poll(false, std::chrono::seconds(10))) << "the sweep did not start";
            ASSERT_TRUE(poll(true, std::chrono::minutes(2))) << P().Status();
            auto end = Clock::now();
            // A host off the scan's link has no MAC to wait for: then the
            // button's time is the sweep's.
            const int last = P().Rows() - 1;
            if (last >= 0 && P().Icon(last) == 0) {
                // Timed after the answer: a program that reads on its own
                // thread answers only then.
                const auto enabled = end;
                bool shown = false;
                while (!(shown = !P().Cell(last, MacColumn).empty()) &&
                       Clock::now() - enabled < MacWait) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                end = shown ? Clock::now() : enabled;
            }
            const auto ms = std::chrono::duration<double, std::milli>(end - start).count();
            ASSERT_TRUE(P().Status().starts_with(Done)) << P().Status();
            int answered = 0;
            for (int row = 0; row < P().Rows(); ++row) {
                answered += P().Icon(row) == 0 ? 1 : 0;
            }
            std::printf("sweep %s %.3f %d %d\n", key.c_str(), ms, P().Rows(), answered);
            std::fflush(stdout);
        }
    }
}

}  // namespace
}  // namespace pelnor
