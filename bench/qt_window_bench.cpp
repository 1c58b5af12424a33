// Sweeps through the real main window (offscreen) with the real probe and
// event pump, and says how long each sweep took next to the floor of the same
// hosts measured just before it. Run by pelnor_bench inside its lab.
//
//   pelnor_bench_window PREFIX REPS
//
// Output lines: "sweep FLOOR_NS WALL_NS ROWS ANSWERED", then "hwm_kib N",
// "rss_kib N" and "accessible 0|1" (an accessibility bridge is active) once
// all sweeps are done.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <cfenv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/lab_guard.h"
#include "bench/support.h"
#include "probe/echo_probe.h"
#include "scan/scan_ports.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/start_program.h"

namespace {

// The default range must come from the lab too, never from the machine.
class LabAddresses final : public pelnor::AddressPort {
  public:
    explicit LabAddresses(std::string first) : first_(std::move(first)) {}
    pelnor::TextArray LocalAddressList() override { return pelnor::TextArray({first_}); }

  private:
    std::string first_;
};

void RunSweeps(pelnor::MainWindow& window, const std::string& prefix, int reps, int last) {
    std::vector<std::string> addresses;
    for (int part = 1; part <= last; ++part) {
        addresses.push_back(pelnor::bench::Address(prefix, part));
    }
    pelnor::WindowControls& controls = window.Controls();
    for (int rep = 0; rep < reps; ++rep) {
        int silent = 0;
        const std::int64_t floor = pelnor::bench::ReferenceSweepNs(addresses, 1000, &silent);
        controls.WriteText(pelnor::Control::起始地址, addresses.front());
        controls.WriteText(pelnor::Control::终止地址, addresses.back());
        controls.WriteText(pelnor::Control::延迟, "1000");
        window.WidgetOf<QCheckBox>(pelnor::Control::显示在线主机)->setChecked(false);
        if (controls.ReadText(pelnor::Control::起始地址) != addresses.front() ||
            controls.ReadText(pelnor::Control::终止地址) != addresses.back()) {
            std::printf("error range not taken\n");
            return;
        }
        const std::int64_t start = pelnor::bench::NowNs();
        window.WidgetOf<QPushButton>(pelnor::Control::搜索)->click();
        const std::int64_t end = pelnor::bench::NowNs();
        const std::int32_t rows = controls.HostRowCount();
        int answered = 0;
        for (std::int32_t row = 0; row < rows; ++row) {
            answered +=
                window.WidgetOf<pelnor::HostList>(pelnor::Control::列表)->RowIcon(row) == 0 ? 1 : 0;
        }
        std::printf("sweep %lld %lld %d %d\n", static_cast<long long>(floor),
                    static_cast<long long>(end - start), rows, answered);
        std::fflush(stdout);
    }
    std::printf("hwm_kib %ld\nrss_kib %ld\naccessible %d\n", pelnor::bench::PeakResidentKiB(),
                pelnor::bench::ResidentKiB(), QAccessible::isActive() ? 1 : 0);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    pelnor::DropEffectiveNetRaw();
    if (!pelnor::bench::InLabScanNamespace()) {
        std::fprintf(stderr, "pelnor_bench_window: runs only inside the benchmark's lab\n");
        return 2;
    }
    QApplication application(argc, argv);
    std::fesetround(FE_TONEAREST);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: pelnor_bench_window PREFIX REPS [LAST]\n");
        return 2;
    }
    const std::string prefix = argv[1];
    const int reps = std::atoi(argv[2]);
    const int last = argc == 4 ? std::atoi(argv[3]) : 255;
    if (last < 1 || last > 255) {
        std::fprintf(stderr, "pelnor_bench_window: LAST is 1 to 255\n");
        return 2;
    }
    LabAddresses addresses(prefix + ".1");
    return pelnor::RunMainWindow(pelnor::SystemEchoPort(), addresses, pelnor::QtEventPort(),
                                 [&](pelnor::MainWindow& window) {
                                     QTimer::singleShot(0, &window, [&window, prefix, reps, last] {
                                         RunSweeps(window, prefix, reps, last);
                                         window.close();
                                     });
                                 });
}
