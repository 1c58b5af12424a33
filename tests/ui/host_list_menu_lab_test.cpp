// The host list's menu after real sweeps in a lab network: what each copy item
// puts on the clipboard, with the check box set and cleared and with the time
// column dragged first.
#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>
#include <memory>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "scan/scan.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "tests/ui/window_in_lab.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using layout::ListCommand;

class HostListMenuLabTest : public QObject, private testing::WindowInLab {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (auto why = lab::Lab::Available()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        QVERIFY2(BuildLab({.answeringHosts = 2}, &error) != nullptr, error.c_str());
        EnterLab(lab::HostAddress(9));
    }
    void cleanupTestCase() { LeaveLab(); }
    void init() { Show(std::make_unique<MainWindow>(SystemEchoPort(), addresses_, QtEventPort())); }
    void cleanup() { window_.reset(); }

    void copiesAfterALabSweep_data() {
        QTest::addColumn<bool>("answeringOnly");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("answering only") << true << false;
        QTest::newRow("every host") << false << false;
        QTest::newRow("every host, time column first") << false << true;
    }

    void copiesAfterALabSweep() {
        QFETCH(bool, answeringOnly);
        QFETCH(bool, dragged);
        if (dragged) {
            List().horizontalHeader()->moveSection(1, 0);
        }
        // Hosts 1 and 2 answer, 3 and 4 are silent.
        Sweep(lab::HostAddress(1), lab::HostAddress(4), answeringOnly, "200");

        // The details columns follow; host_details_lab_test checks what they hold.
        const QString details = QStringLiteral("(\t[^\t\n]*){4}");
        const QString time = QStringLiteral("\t\\d+") + details;
        QString every =
            QStringLiteral("IP地址\t延迟\\(ms\\)\tMAC地址\t厂商\t主机名\t变化\n10\\.77\\.0\\.1") +
            time + "\n10\\.77\\.0\\.2" + time;
        if (!answeringOnly) {
            every += "\n10\\.77\\.0\\.3\t-1" + details + "\n10\\.77\\.0\\.4\t-1" + details;
        }
        const QString all = Copied(ListCommand::CopyAll);
        QVERIFY2(QRegularExpression("\\A" + every + "\\z").match(all).hasMatch(), qPrintable(all));
        QCOMPARE(Copied(ListCommand::CopyAnswering), QStringLiteral("10.77.0.1\n10.77.0.2"));
        List().selectRow(1);
        QVERIFY(QRegularExpression("\\A10\\.77\\.0\\.2" + time + "\\z")
                    .match(Copied(ListCommand::CopyRow))
                    .hasMatch());
    }
};

QTEST_MAIN(HostListMenuLabTest)
#include "host_list_menu_lab_test.moc"
