// What changed since the last sweep, on the real window with the system's
// neighbour table, in a lab network whose link the test changes between
// sweeps:
//   s0 10.76.0.2 ── r0 10.76.0.1, the router, MAC 00:00:0c:12:34:56, which
//                   also answers for the addresses that a test adds to r0
// and 10.77.0.0/24 behind the router, another /24.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "testbed/scratch_folder.h"
#include "tests/ui/save_dialog.h"
#include "tests/ui/window_in_lab.h"
#include "ui/app/session.h"
#include "ui/details/detail_texts.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using lab::Ns;
using layout::ListCommand;

namespace {

constexpr const char* RouterMac = "00:00:0C:12:34:56";
constexpr const char* OtherMac = "00:00:0C:AA:BB:01";
const QString Cisco = QStringLiteral("Cisco Systems, Inc");

QString Line(const char* kind, const QString& detail = {}) {
    return QStringLiteral("变化：") + QString::fromUtf8(kind) + detail;
}

}  // namespace

class HostChangesLabTest : public QObject, private testing::WindowInLab {
    Q_OBJECT

  private:
    std::optional<testing::ScratchFolder> scratchFolder_;

    QString Tip(int row) { return List().item(row, 0)->toolTip(); }
    bool Bold(int row) {
        for (int column = 0; column < List().columnCount(); ++column) {
            const QTableWidgetItem* cell = List().item(row, column);
            if (cell == nullptr || List().visualItemRect(cell).isEmpty() ||
                cell->font().bold() != List().item(row, 0)->font().bold()) {
                return false;
            }
        }
        return List().item(row, 0)->font().bold();
    }
    // Changes the router's side of the link: ip commands there, and the scan
    // namespace forgets what it resolved.
    void ChangeLink(const std::string& commands) {
        const lab::RunResult changed = lab_->ExecIn(Ns::Router, {"ip", "-batch", "-"}, commands);
        QVERIFY2(changed.exitCode == 0, changed.output.c_str());
        lab_->ExecIn(Ns::Scan, {"ip", "neigh", "flush", "dev", "s0"});
    }
    // Nothing marked: no bold row, no change line or cell, no comparison in
    // the status line's note.
    void ExpectNothingMarked() {
        for (int row = 0; row < List().rowCount(); ++row) {
            QVERIFY2(!List().item(row, 0)->font().bold(), qPrintable(Cell(row, 0)));
            QVERIFY2(!List().item(row, 0)->data(Qt::FontRole).isValid(), qPrintable(Cell(row, 0)));
            QVERIFY2(!Tip(row).contains(QStringLiteral("变化")), qPrintable(Tip(row)));
            QCOMPARE(Cell(row, 5), QString());
        }
        QVERIFY2(!Status().toolTip().contains(QStringLiteral("与上次搜索相比")),
                 qPrintable(Status().toolTip()));
        QVERIFY(!Copied(ListCommand::CopyAll).contains(QStringLiteral("新增")));
    }

  private slots:
    void initTestCase() {
        if (auto why = lab::Lab::Available()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        QVERIFY2(BuildLab({4}, &error) != nullptr, error.c_str());
        EnterLab(lab::ScanAddress);
        scratchFolder_.emplace("pelnor-changes-lab-");
        QVERIFY(scratchFolder_->Made());
    }
    void cleanupTestCase() {
        scratchFolder_.reset();
        LeaveLab();
    }

    void init() {
        // Each test starts from the router alone on the link, with its MAC.
        for (const char* last : {"5", "7", "23"}) {
            lab_->ExecIn(Ns::Router, {"ip", "addr", "del", std::string("10.76.0.") + last + "/32",
                                      "dev", "r0"});
        }
        ChangeLink("link set r0 address 00:00:0c:12:34:56\n");
        // A new window: a new run as far as the comparison goes.
        Show(std::make_unique<MainWindow>(
            SystemEchoPort(), addresses_, QtEventPort(), details::SystemNeighbourPort(),
            [](std::uint32_t, std::stop_token) { return std::string(); }));
        Item(ListCommand::ShowDetails)->trigger();
    }
    void cleanup() { window_.reset(); }

    void newGoneAndMovedHostsAreMarked() {
        ChangeLink("addr add 10.76.0.7/32 dev r0\n");
        Sweep("10.76.0.1", "10.76.0.23", false);
        QCOMPARE(List().rowCount(), 23);
        ExpectNothingMarked();

        // .23 comes, .7 goes, and the router's card is another.
        ChangeLink(
            "addr del 10.76.0.7/32 dev r0\naddr add 10.76.0.23/32 dev r0\n"
            "link set r0 address 00:00:0c:aa:bb:01\n");
        Sweep("10.76.0.1", "10.76.0.23", false);
        QCOMPARE(List().rowCount(), 23);
        QCOMPARE(Cell(22, 0), QStringLiteral("10.76.0.23"));

        // New: bold in every column, the tip's line, its description, the column.
        QVERIFY(Bold(22));
        const QString added = Line("新增", QStringLiteral("（上次搜索时未应答）"));
        QVERIFY2(Tip(22).endsWith(added), qPrintable(Tip(22)));
        QCOMPARE(List().item(22, 0)->data(Qt::AccessibleDescriptionRole).toString(), Tip(22));
        QCOMPARE(Cell(22, 5), QStringLiteral("新增"));
        // Gone, with the MAC it had; moved with both.
        QVERIFY(!Bold(6));
        QCOMPARE(Tip(6),
                 Line("不再应答", QStringLiteral("（上次：%1，%2）").arg(RouterMac, Cisco)));
        QCOMPARE(Cell(6, 5), QStringLiteral("不再应答"));
        QVERIFY(!Bold(0));
        QVERIFY2(Tip(0).endsWith(Line("MAC已变化", QStringLiteral("（上次：%1，%2；这次：%3，%2）")
                                                       .arg(RouterMac, Cisco, OtherMac))),
                 qPrintable(Tip(0)));
        QCOMPARE(Cell(0, 5), QStringLiteral("MAC已变化"));
        // This machine and the silent addresses: nothing.
        for (int row = 1; row < 22; ++row) {
            if (row != 6) {
                QVERIFY2(!List().item(row, 0)->font().bold(), qPrintable(Cell(row, 0)));
                QCOMPARE(Cell(row, 5), QString());
            }
        }

        const QString note =
            QStringLiteral(
                "与上次搜索相比：新增 1 台（10.76.0.23），不再应答 1 台（10.76.0.7 "
                "%1），MAC已变化 1 台（10.76.0.1）。")
                .arg(RouterMac);
        QVERIFY2(Status().toolTip().endsWith(QLatin1Char('\n') + note),
                 qPrintable(Status().toolTip()));
        QCOMPARE(Status().accessibleDescription(), Status().toolTip());

        const QString all = Copied(ListCommand::CopyAll);
        QVERIFY2(all.contains(QStringLiteral("\n10.76.0.23\t%1\t%2\t%3\t\t新增\n")
                                  .arg(Cell(22, 1), OtherMac, Cisco)) ||
                     all.endsWith(QStringLiteral("\n10.76.0.23\t%1\t%2\t%3\t\t新增")
                                      .arg(Cell(22, 1), OtherMac, Cisco)),
                 qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("\n10.76.0.7\t-1\t\t\t\t不再应答\n")),
                 qPrintable(all));
        List().selectRow(22);
        QCOMPARE(
            Copied(ListCommand::CopyRow),
            QStringLiteral("10.76.0.23\t%1\t%2\t%3\t\t新增").arg(Cell(22, 1), OtherMac, Cisco));

        const QString path = QString::fromStdString(scratchFolder_->Path()) + "/changes.csv";
        testing::SaveThroughDialog(this, Item(ListCommand::SaveAs), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith(
            QByteArray("\xEF\xBB\xBF") +
            QStringLiteral("IP地址,延迟(ms),MAC地址,厂商,主机名,变化\r\n").toUtf8()));
        const QString csv = QString::fromUtf8(bytes);
        QVERIFY2(csv.contains(QStringLiteral("\r\n10.76.0.23,%1,%2,\"%3\",,新增\r\n")
                                  .arg(Cell(22, 1), OtherMac, Cisco)),
                 qPrintable(csv));
        QVERIFY2(csv.contains(QStringLiteral("\r\n10.76.0.7,-1,,,,不再应答\r\n")), qPrintable(csv));
        QVERIFY2(csv.contains(QStringLiteral("\r\n10.76.0.1,%1,%2,\"%3\",,MAC已变化\r\n")
                                  .arg(Cell(0, 1), OtherMac, Cisco)),
                 qPrintable(csv));
        file.close();
        QVERIFY(QFile::remove(path));
    }

    void aGoneHostWithoutARowIsInTheStatusLine() {
        ChangeLink("addr add 10.76.0.7/32 dev r0\n");
        Sweep("10.76.0.1", "10.76.0.8", true);
        QCOMPARE(List().rowCount(), 3);
        ExpectNothingMarked();
        ChangeLink("addr del 10.76.0.7/32 dev r0\n");
        Sweep("10.76.0.1", "10.76.0.8", true);
        QCOMPARE(List().rowCount(), 2);
        QVERIFY2(Status().toolTip().endsWith(
                     QStringLiteral("与上次搜索相比：新增 0 台，不再应答 1 台（10.76.0.7 %1），"
                                    "MAC已变化 0 台。")
                         .arg(RouterMac)),
                 qPrintable(Status().toolTip()));
        QCOMPARE(Status().accessibleDescription(), Status().toolTip());
        // The summary is the described one.
        QCOMPARE(Status().text(), QStringLiteral("搜索完成，在线主机数：2。"));
        const std::vector<details::GoneHost> gone = W().Session().GoneHosts();
        QCOMPARE(gone.size(), std::size_t{1});
        QCOMPARE(details::AddressText(gone[0].address), std::string("10.76.0.7"));
        QCOMPARE(gone[0].maker, std::string("Cisco Systems, Inc"));
    }

    void theFirstSweepAndAnotherRangeMarkNothing() {
        ChangeLink("addr add 10.76.0.7/32 dev r0\n");
        Sweep("10.76.0.1", "10.76.0.8", false);
        ExpectNothingMarked();
        // Behind the router, a /24 never swept: nothing to compare with,
        // although .3 and .4 of the first answered and these answer too.
        Sweep("10.77.0.1", "10.77.0.8", false);
        QVERIFY(Cell(0, 1) != QStringLiteral("-1"));
        ExpectNothingMarked();
        // The first again: compared with its own last sweep.
        ChangeLink("addr del 10.76.0.7/32 dev r0\n");
        Sweep("10.76.0.1", "10.76.0.8", false);
        QCOMPARE(Cell(6, 5), QStringLiteral("不再应答"));
    }

    void aStoppedSweepComparesOnlyWhatItReached() {
        ChangeLink("addr add 10.76.0.5/32 dev r0\naddr add 10.76.0.7/32 dev r0\n");
        Sweep("10.76.0.1", "10.76.0.8", false);
        ChangeLink("addr del 10.76.0.5/32 dev r0\naddr del 10.76.0.7/32 dev r0\n");
        // Stop is pressed while .5 is probed: .6 is still probed, .7 not.
        QTimer stopper;
        connect(&stopper, &QTimer::timeout, [&] {
            if (Status().text() == QStringLiteral("连接：10.76.0.5……")) {
                QTest::mouseClick(W().WidgetOf<QPushButton>(Control::停止搜索), Qt::LeftButton);
                stopper.stop();
            }
        });
        stopper.start(0);
        Sweep("10.76.0.1", "10.76.0.8", false);
        QCOMPARE(List().rowCount(), 6);
        QCOMPARE(Cell(4, 5), QStringLiteral("不再应答"));
        QVERIFY2(Status().toolTip().endsWith(QStringLiteral(
                     "与上次搜索相比：新增 0 台，不再应答 1 台（10.76.0.5 00:00:0C:12:34:56），"
                     "MAC已变化 0 台。")),
                 qPrintable(Status().toolTip()));
        // .7, which it did not reach, still compares with the first sweep.
        Sweep("10.76.0.1", "10.76.0.8", false);
        QCOMPARE(Cell(4, 5), QString());
        QCOMPARE(Cell(6, 5), QStringLiteral("不再应答"));
    }
};

QTEST_MAIN(HostChangesLabTest)
#include "host_changes_lab_test.moc"
