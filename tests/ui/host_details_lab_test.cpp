// The hosts' details on the real window with the system's neighbour table and
// name lookups, in a lab network with two networks directly attached:
//   s0 10.76.0.2 (MAC 02:76:00:00:00:02) ── r0 10.76.0.1, the router, MAC 00:00:0c:12:34:56;
//                                            10.76.0.9 a permanent entry nobody answers for
//   n0 10.79.0.2                          ── n1 10.79.0.1, MAC 00:00:0c:79:00:01, in the
//                                            hosts namespace, which drops every echo request
// and 10.77.0.0/24 behind the router, with name services:
//   10.77.0.1 a name server knowing itself as "ns.lab"; 10.77.0.2 multicast DNS
//   only; 10.77.0.3 NetBIOS only; 10.77.0.4 listening but nameless;
//   10.77.0.6 a name server that says "no such name" after 300 ms;
//   from 10.77.0.9 on, one host for each of the hostile names' table,
//   answering multicast DNS with it.
#include <arpa/inet.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "probe/name_lookup.h"
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "testbed/hostile_names.h"
#include "testbed/lab.h"
#include "testbed/name_responders.h"
#include "testbed/require.h"
#include "testbed/said.h"
#include "testbed/scratch_folder.h"
#include "tests/ui/save_dialog.h"
#include "tests/ui/shown_tip.h"
#include "tests/ui/window_in_lab.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_details_view.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using lab::NameService;
using lab::Ns;
using layout::ListCommand;

namespace {

const std::string NameServer = lab::HostAddress(1);
const std::string SlowNameServer = lab::HostAddress(6);
const std::string SilentNameServer = lab::HostAddress(200);

const QString OnButSilent = QString::fromUtf8(std::string_view(layout::OnButSilent));

// The hosts that send the hostile names, one each, after those above.
constexpr int FirstHostile = 9;
constexpr int HostileCount = static_cast<int>(std::size(testing::HostileNames));

// Lines as a reader that honours every line break of Unicode reads them
// (Python's str.splitlines): a break at the end starts no line.
QStringList ReadersLines(const QString& text) {
    static const QRegularExpression breaks(
        QStringLiteral(R"(\r\n|[\n\r\x{0B}\x{0C}\x{1C}-\x{1E}\x{85}\x{2028}\x{2029}])"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    return lines;
}

// A text for the test's message, with what would not show as \u{XXXX}.
QString Legible(const QString& text) {
    QString legible;
    for (const QChar c : text) {
        const QChar::Category kind = c.category();
        if (c == '\t' || kind == QChar::Other_Control || kind == QChar::Other_Format ||
            kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph) {
            legible += QStringLiteral("\\u{%1}").arg(c.unicode(), 4, 16, QChar('0'));
        } else {
            legible += c;
        }
    }
    return legible;
}

// The fields of a CSV line, unquoted.
QStringList CsvFields(const QString& line) {
    QStringList fields{QString()};
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += c;
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields << QString();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// What a spreadsheet would run: a field that starts, after blanks, with one
// of OWASP's formula characters, unless it is a number.
bool RunsAsFormula(const QString& field) {
    static const QRegularExpression formula(QStringLiteral(R"(^[\s\x{FEFF}]*[=+\-@\t\r])"));
    static const QRegularExpression number(QStringLiteral(R"(^-?\d+(\.\d+)?$)"));
    return formula.match(field).hasMatch() && !number.match(field).hasMatch();
}

// The new link drops what it is given until its queue is there.
bool WaitUntilUp(const lab::Lab& lab, std::string* error) {
    return lab.WaitForLink(Ns::Scan, "n0", error);
}

}  // namespace

class HostDetailsLabTest : public QObject, private testing::WindowInLab {
    Q_OBJECT

  private:
    std::vector<std::unique_ptr<lab::NameResponder>> responders_;
    // The system's lookups, counted.
    std::atomic<int> started_{0};
    std::atomic<int> running_{0};
    std::atomic<int> begunBeforeCancel_{0};
    std::optional<testing::ScratchFolder> scratchFolder_;
    QString scratch_;

    QString Tip(int row) { return List().item(row, 0)->toolTip(); }
    void AskNameServer(const std::string& address) {
        std::string error;
        QVERIFY2(lab::UseOwnResolver(address, &error), error.c_str());
    }
    const lab::NameResponder& SlowDns() const { return *responders_[1]; }

  private slots:
    void initTestCase() {
        if (auto why = lab::Lab::Available()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        QVERIFY2(BuildLab({FirstHostile - 1 + HostileCount}, &error) != nullptr, error.c_str());
        const auto run = [&](Ns ns, const std::string& commands) {
            const lab::RunResult result = lab_->ExecIn(ns, {"ip", "-batch", "-"}, commands);
            return result.exitCode == 0 ? std::string() : result.output;
        };
        QCOMPARE(run(Ns::Router, "link set r0 address 00:00:0c:12:34:56\n"), std::string());
        QCOMPARE(run(Ns::Scan,
                     "link set s0 address 02:76:00:00:00:02\n"
                     "link add name n0 type veth peer name n1 netns " +
                         lab_->NetnsPath(Ns::Hosts) +
                         "\naddr add 10.79.0.2/24 dev n0\nlink set n0 up\n"
                         "neigh add 10.76.0.9 lladdr 00:00:0c:aa:bb:cc dev s0 nud "
                         "permanent\n"),
                 std::string());
        QCOMPARE(run(Ns::Hosts,
                     "link set n1 address 00:00:0c:79:00:01\n"
                     "addr add 10.79.0.1/24 dev n1\nlink set n1 up\n"),
                 std::string());
        QVERIFY(lab_->WriteSysctl(Ns::Hosts, "net/ipv4/icmp_echo_ignore_all", "1"));
        QVERIFY2(WaitUntilUp(*lab_, &error), error.c_str());
        const lab::NameResponderOptions services[] = {
            {NameService::Dns, NameServer, {{NameServer, "ns.lab"}}},
            {NameService::Dns, SlowNameServer, {}, 300},
            {NameService::Mdns, lab::HostAddress(2), {{lab::HostAddress(2), "小明的手机.local"}}},
            {NameService::Netbios, lab::HostAddress(3), {{lab::HostAddress(3), "DESKTOP-LAB"}}},
            {NameService::Mdns, lab::HostAddress(4), {}},
            {NameService::Netbios, lab::HostAddress(4), {}},
        };
        for (const auto& service : services) {
            responders_.push_back(lab::NameResponder::Start(*lab_, Ns::Hosts, service, &error));
            QVERIFY2(responders_.back() != nullptr, error.c_str());
        }
        for (int i = 0; i < HostileCount; ++i) {
            const std::string host = lab::HostAddress(FirstHostile + i);
            const lab::NameResponderOptions hostile{
                NameService::Mdns, host, {{host, testing::HostileNames[i].sent}}};
            responders_.push_back(lab::NameResponder::Start(*lab_, Ns::Hosts, hostile, &error));
            QVERIFY2(responders_.back() != nullptr, error.c_str());
        }
        // This thread, and so every probe, read and lookup of the window, now
        // lives in the lab.
        EnterLab(lab::ScanAddress);
        scratchFolder_.emplace("pelnor-details-lab-");
        QVERIFY(scratchFolder_->Made());
        scratch_ = QString::fromStdString(scratchFolder_->Path());
    }
    void cleanupTestCase() {
        scratchFolder_.reset();
        responders_.clear();
        LeaveLab();
    }

    void init() {
        // Each test resolves afresh (the permanent entry stays).
        for (const char* link : {"s0", "n0"}) {
            lab_->ExecIn(Ns::Scan, {"ip", "neigh", "flush", "dev", link});
        }
        Show(std::make_unique<MainWindow>(
            SystemEchoPort(), addresses_, QtEventPort(), details::SystemNeighbourPort(),
            [this](std::uint32_t address, std::stop_token stop) {
                ++started_;
                ++running_;
                if (!stop.stop_requested()) {
                    ++begunBeforeCancel_;
                }
                std::string name = LookUpName(address, std::move(stop));
                --running_;
                return name;
            }));
    }
    void cleanup() {
        window_.reset();
        // Lookups that were cancelled while running have returned.
        QTRY_COMPARE_WITH_TIMEOUT(running_.load(), 0, 20000);
        started_ = 0;
        begunBeforeCancel_ = 0;
    }

    void directNetworkShowsMacsAndMakers() {
        // .1 the router, .2 this machine, .3 to .8 nobody, .9 the permanent entry.
        Sweep("10.76.0.1", "10.76.0.9", false);
        QCOMPARE(List().rowCount(), 9);
        Item(ListCommand::ShowDetails)->trigger();
        QCOMPARE((QStringList{Cell(0, 2), Cell(0, 3)}),
                 (QStringList{"00:00:0C:12:34:56", "Cisco Systems, Inc"}));
        QCOMPARE(Tip(0), QStringLiteral("MAC地址：00:00:0C:12:34:56\n厂商：Cisco Systems, Inc"));
        QCOMPARE((QStringList{Cell(1, 2), Cell(1, 3)}),
                 (QStringList{"02:76:00:00:00:02", "本地管理的地址"}));
        QCOMPARE(Tip(1),
                 QStringLiteral("MAC地址：02:76:00:00:00:02（本机）\n厂商：本地管理的地址"));
        for (int row = 2; row < 8; ++row) {
            QCOMPARE(Cell(row, 2), QString());
            QCOMPARE(Tip(row), QString());
        }
        // A permanent entry shows its MAC, and no sign of a host.
        QCOMPARE(Cell(8, 1), QStringLiteral("-1"));
        QCOMPARE(Tip(8), QStringLiteral("MAC地址：00:00:0C:AA:BB:CC\n厂商：Cisco Systems, Inc"));

        const QString all = Copied(ListCommand::CopyAll);
        QVERIFY2(QRegularExpression(
                     "\n10\\.76\\.0\\.1\t\\d+\t00:00:0C:12:34:56\tCisco Systems, Inc\t\t\n")
                     .match(all)
                     .hasMatch(),
                 qPrintable(all));
        QVERIFY2(all.contains("\n10.76.0.9\t-1\t00:00:0C:AA:BB:CC\tCisco Systems, Inc\t"),
                 qPrintable(all));

        const QString path = scratch_ + "/lab.csv";
        testing::SaveThroughDialog(this, Item(ListCommand::SaveAs), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(file.readAll());
        QVERIFY2(QRegularExpression(
                     "\r\n10\\.76\\.0\\.1,\\d+,00:00:0C:12:34:56,\"Cisco Systems, Inc\",,\r\n")
                     .match(csv)
                     .hasMatch(),
                 qPrintable(csv));
        QVERIFY2(
            QRegularExpression("\r\n10\\.76\\.0\\.2,\\d+,02:76:00:00:00:02,本地管理的地址,,\r\n")
                .match(csv)
                .hasMatch(),
            qPrintable(csv));
    }

    void hostThatDropsPingIsOnButNotCounted_data() {
        QTest::addColumn<bool>("answeringOnly");
        QTest::newRow("every host listed") << false;
        QTest::newRow("answering hosts listed") << true;
    }

    void hostThatDropsPingIsOnButNotCounted() {
        QFETCH(bool, answeringOnly);
        // .1 answers ARP but drops ping; .2 is this machine.
        Sweep("10.79.0.1", "10.79.0.2", answeringOnly, "300");
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&Status());
        const QString summary = Status().text();
        QCOMPARE(access->text(QAccessible::Name), summary);
        if (!answeringOnly) {
            QCOMPARE(List().rowCount(), 2);
            QCOMPARE(Cell(0, 1), QStringLiteral("-1"));
            QCOMPARE(List().RowIcon(0), 1);
            QCOMPARE(Tip(0),
                     "MAC地址：00:00:0C:79:00:01\n厂商：Cisco Systems, Inc\n" + OnButSilent);
            QCOMPARE(Status().toolTip(), QString());
            QCOMPARE(access->text(QAccessible::Description), QStringLiteral("在线主机数"));
            return;
        }
        QCOMPARE(summary, QString::fromStdString(testing::SweepSummary(texts::DoneAnswering, 1)));
        QCOMPARE(List().rowCount(), 1);
        QCOMPARE(Cell(0, 0), QStringLiteral("10.79.0.2"));
        const QString told =
            summary + "\n另有 1 台主机应答了ARP但未应答Ping；取消“只显示在线主机”即可列出它们。";
        QCOMPARE(Status().toolTip(), told);
        QCOMPARE(access->text(QAccessible::Description), told);
    }

    void addressBehindTheRouterHasNoMac() {
        Sweep(lab::HostAddress(1), lab::HostAddress(2), false);
        Item(ListCommand::ShowDetails)->trigger();
        QCOMPARE(List().rowCount(), 2);
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(Cell(row, 2), QString());
            QCOMPARE(Tip(row), QString());
        }
    }

    void namesFillIn() {
        AskNameServer(NameServer);
        Sweep(lab::HostAddress(1), lab::HostAddress(4), false, "50");
        Item(ListCommand::ShowDetails)->trigger();
        Item(ListCommand::LookUpNames)->trigger();
        QVERIFY(W().Details().LookingUp());
        QTRY_VERIFY_WITH_TIMEOUT(!W().Details().LookingUp(), 30000);
        QCOMPARE((QStringList{Cell(0, 4), Cell(1, 4), Cell(2, 4), Cell(3, 4)}),
                 (QStringList{"ns.lab", "小明的手机.local", "DESKTOP-LAB", ""}));
        QCOMPARE(Tip(1), QStringLiteral("主机名：小明的手机.local"));
        QCOMPARE(Tip(3), QString());
        QVERIFY(Copied(ListCommand::CopyAll).contains("\n10.77.0.3\t-1\t\t\tDESKTOP-LAB\t\n"));
    }

    void hostileNamesAreShownAsTextAndCopiedAsText() {
        // Each host's name: in its cell, in the tip on the screen and what
        // assistive tools read of it, in a copied row and in the file, as the
        // table says; the copies and the file hold one line per row, and
        // nothing a spreadsheet would run.
        AskNameServer(NameServer);
        Sweep(lab::HostAddress(FirstHostile), lab::HostAddress(FirstHostile + HostileCount - 1),
              false, "50");
        QCOMPARE(List().rowCount(), HostileCount);
        Item(ListCommand::ShowDetails)->trigger();
        Item(ListCommand::LookUpNames)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!W().Details().LookingUp(), 30000);

        QStringList wrong;
        const auto expect = [&](const char* name, const char* what, const QString& actual,
                                const QString& expected) {
            if (actual != expected) {
                wrong << QStringLiteral("%1 %2: \"%3\", not \"%4\"")
                             .arg(name, what, Legible(actual), Legible(expected));
            }
        };
        const QString all = Copied(ListCommand::CopyAll);
        const QStringList allLines = ReadersLines(all);
        const bool copyLines = allLines.size() == HostileCount + 1;
        if (!copyLines) {
            wrong << QStringLiteral("the copy: %1 lines for %2 rows")
                         .arg(allLines.size())
                         .arg(HostileCount);
        }
        const QString path = scratch_ + "/hostile.csv";
        testing::SaveThroughDialog(this, Item(ListCommand::SaveAs), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QStringList csvLines = ReadersLines(QString::fromUtf8(file.readAll()));
        const bool fileLines = csvLines.size() == HostileCount + 1;
        if (!fileLines) {
            wrong << QStringLiteral("the file: %1 lines for %2 rows")
                         .arg(csvLines.size())
                         .arg(HostileCount);
        }

        for (int row = 0; row < HostileCount; ++row) {
            const testing::HostileName& hostile = testing::HostileNames[row];
            const QString shown = QString::fromUtf8(hostile.shown);
            QCOMPARE(Cell(row, 0), QString::fromStdString(lab::HostAddress(FirstHostile + row)));
            expect(hostile.name, "cell", Cell(row, 4), shown);
            const QString tip = shown.isEmpty() ? QString() : "主机名：" + shown;
            expect(hostile.name, "accessible description",
                   List().item(row, 4)->data(Qt::AccessibleDescriptionRole).toString(), tip);
            for (const int column : {0, 4}) {
                const QPoint at = List().visualRect(List().model()->index(row, column)).center();
                QHelpEvent help(QEvent::ToolTip, at, List().viewport()->mapToGlobal(at));
                QApplication::sendEvent(List().viewport(), &help);
                // The list shows or hides its tip at once.
                expect(hostile.name, "tip", testing::ShownTipText(), tip);
                const QLabel* label = testing::ShownTipLabel();
                if (label != nullptr &&
                    !W().screen()->geometry().contains(label->frameGeometry())) {
                    wrong << QStringLiteral("%1: the tip runs past the screen").arg(hostile.name);
                }
                QToolTip::hideText();
                QTRY_VERIFY(testing::ShownTipLabel() == nullptr);
            }

            const QString cells = Cell(row, 0) + "\t" + Cell(row, 1) + "\t\t\t";
            List().selectRow(row);
            expect(hostile.name, "copied row", Copied(ListCommand::CopyRow),
                   cells + QString::fromUtf8(hostile.copied) + "\t");
            QStringList fields;
            if (copyLines) {
                expect(hostile.name, "line of the copy", allLines[row + 1],
                       cells + QString::fromUtf8(hostile.copied) + "\t");
                fields << allLines[row + 1].split('\t');
            }
            if (fileLines) {
                expect(hostile.name, "line of the file", csvLines[row + 1],
                       Cell(row, 0) + "," + Cell(row, 1) + ",,," + QString::fromUtf8(hostile.csv) +
                           ",");
                fields << CsvFields(csvLines[row + 1]);
            }
            for (const QString& field : fields) {
                if (RunsAsFormula(field)) {
                    wrong << QStringLiteral("%1: a formula: %2").arg(hostile.name, field);
                }
            }
        }
        file.close();
        QVERIFY(QFile::remove(path));
        for (const QString& line : wrong) {
            qInfo("%s", qPrintable(line));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(QStringLiteral("%1 wrong").arg(wrong.size())));
    }

    void closingDuringALookupStartsNoQuery() {
        // More rows than lookups run at once; each holds the name server 300 ms.
        AskNameServer(SlowNameServer);
        const int rows = 40;
        Sweep(lab::HostAddress(1), lab::HostAddress(rows), false, "20");
        QCOMPARE(List().rowCount(), rows);
        std::vector<int> asked;
        for (int last = 1; last <= rows; ++last) {
            asked.push_back(SlowDns().QueriesAbout(lab::HostAddress(last)));
        }
        Item(ListCommand::LookUpNames)->trigger();
        QTRY_VERIFY(SlowDns().QueriesAbout(lab::HostAddress(1)) > asked[0]);
        W().close();
        // Lookups that were under way may finish; those that a worker took
        // just before the close see the cancel and ask nothing.
        QTRY_COMPARE_WITH_TIMEOUT(running_.load(), 0, 20000);
        const int begun = begunBeforeCancel_;
        QVERIFY2(begun < rows, qPrintable(QString::number(begun)));
        int queries = 0;
        for (int last = 1; last <= rows; ++last) {
            const int more = SlowDns().QueriesAbout(lab::HostAddress(last)) - asked[last - 1];
            QVERIFY2(last <= begun || more == 0, lab::HostAddress(last).c_str());
            queries += more;
        }
        QVERIFY(queries <= begun);
    }

    void lookupOf255RowsWithoutNameServerEnds() {
        AskNameServer(SilentNameServer);
        Sweep("10.77.0.1", "10.77.0.255", false, "10");
        QCOMPARE(List().rowCount(), 255);
        Item(ListCommand::LookUpNames)->trigger();
        QVERIFY(W().Details().LookingUp());
        QTRY_VERIFY_WITH_TIMEOUT(!W().Details().LookingUp(), 60000);
        QCOMPARE(started_.load(), 255);
        Item(ListCommand::ShowDetails)->trigger();
        QCOMPARE((QStringList{Cell(0, 4), Cell(1, 4), Cell(2, 4), Cell(3, 4)}),
                 (QStringList{"", "小明的手机.local", "DESKTOP-LAB", ""}));
    }
};

QTEST_MAIN(HostDetailsLabTest)
#include "host_details_lab_test.moc"
