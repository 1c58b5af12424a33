// The host list's menu after real sweeps in a lab network: what each copy item
// puts on the clipboard, with the check box set and cleared and with the time
// column dragged first.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <optional>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using layout::ListCommand;

class HostListMenuLabTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<lab::Lab> lab_;
    std::optional<lab::Lab::Entered> inScan_;
    testing::FixedAddresses addresses_;
    std::unique_ptr<MainWindow> window_;

    MainWindow& W() { return *window_; }
    HostList& List() { return *W().WidgetOf<HostList>(Control::列表); }
    QString Copied(ListCommand command) {
        QApplication::clipboard()->clear();
        List().findChild<QMenu*>()->actions().at(static_cast<qsizetype>(command))->trigger();
        return QApplication::clipboard()->text();
    }

  private slots:
    void initTestCase() {
        if (auto why = lab::Lab::Available()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        lab_ = lab::Lab::Create({.answeringHosts = 2}, &error);
        QVERIFY2(lab_ != nullptr, error.c_str());
        inScan_.emplace(lab_->EnterScan());
        CreateScanGlobals();
        addresses_.addresses = {lab::HostAddress(9)};
    }
    void cleanupTestCase() {
        if (lab_ != nullptr) {
            ReleaseScanGlobals();
        }
        inScan_.reset();
        lab_.reset();
    }
    void init() {
        window_ = std::make_unique<MainWindow>(SystemEchoPort(), addresses_, QtEventPort());
        W().show();
        QVERIFY(QTest::qWaitForWindowExposed(&W()));
    }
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
        W().Controls().WriteText(Control::起始地址, Utf8ToText(lab::HostAddress(1)));
        W().Controls().WriteText(Control::终止地址, Utf8ToText(lab::HostAddress(4)));
        W().Controls().WriteText(Control::延迟, "200");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(answeringOnly);
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);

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
