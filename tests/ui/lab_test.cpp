// The real window in a lab network: sweeps, Stop, a ping series, and the
// program closed in the middle of a sweep or a series.
#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>
#include <optional>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "core/text_codec.h"
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "testbed/said.h"
#include "tests/ui/window_in_lab.h"
#include "ui/qt/address_box.h"
#include "ui/qt/edit_box.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/progress_box.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;

namespace {

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

class LabTest : public QObject, private testing::WindowInLab {
    Q_OBJECT

  private:
    void Type(QWidget* target, const QString& keys) {
        target->setFocus();
        QTest::keyClicks(target, keys);
    }
    void TypeAddress(AddressBox* box, const QString& address);

  private slots:
    void initTestCase() {
        if (auto why = lab::Lab::Available()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        QVERIFY2(BuildLab({}, &error) != nullptr, error.c_str());
        EnterLab(lab::HostAddress(9));
    }

    void cleanupTestCase() { LeaveLab(); }

    void init() {
        window_ = std::make_unique<MainWindow>(SystemEchoPort(), addresses_, QtEventPort());
        W().show();
        W().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&W()));
    }
    void cleanup() { window_.reset(); }

    void sweepListsEveryHost() {
        // 10.77.0.12 .. 16 answer, 17 .. 20 are silent.
        TypeAddress(W().WidgetOf<AddressBox>(Control::起始地址), QStringLiteral("10.77.0.12"));
        TypeAddress(W().WidgetOf<AddressBox>(Control::终止地址), QStringLiteral("10.77.0.20"));
        W().WidgetOf<EditBox>(Control::延迟)->selectAll();
        Type(W().WidgetOf<EditBox>(Control::延迟), QStringLiteral("200"));
        QTest::mouseClick(W().WidgetOf<QCheckBox>(Control::显示在线主机), Qt::LeftButton);
        QVERIFY(!W().WidgetOf<QCheckBox>(Control::显示在线主机)->isChecked());

        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        QTRY_COMPARE(W().WidgetOf<QLabel>(Control::在线主机数)->text(),
                     QString::fromStdString(testing::SweepSummary(texts::DoneSearched, 9)));
        HostList* list = W().WidgetOf<HostList>(Control::列表);
        QCOMPARE(list->rowCount(), 9);
        for (int row = 0; row < 9; ++row) {
            const int last = 12 + row;
            QCOMPARE(list->item(row, 0)->text(), QStringLiteral("10.77.0.%1").arg(last));
            const bool answers = last <= 16;
            QCOMPARE(list->RowIcon(row), answers ? 0 : 1);
            QVERIFY(!list->item(row, 0)->icon().isNull());
            bool number = false;
            const int time = list->item(row, 1)->text().toInt(&number);
            QVERIFY(number);
            QVERIFY2(answers ? time >= 0 : time == -1, qPrintable(list->item(row, 1)->text()));
        }
        QVERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QVERIFY(W().WidgetOf<QPushButton>(Control::Ping)->isEnabled());
        QVERIFY(!W().WidgetOf<QPushButton>(Control::停止搜索)->isEnabled());
        QCOMPARE(W().WidgetOf<ProgressBox>(Control::进度)->value(),
                 W().WidgetOf<ProgressBox>(Control::进度)->minimum());
    }

    void sweepOfOnlyAnsweringHosts() {
        TypeAddress(W().WidgetOf<AddressBox>(Control::起始地址), QStringLiteral("10.77.0.14"));
        TypeAddress(W().WidgetOf<AddressBox>(Control::终止地址), QStringLiteral("10.77.0.18"));
        W().Controls().WriteText(Control::延迟, "200");
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        QTRY_COMPARE(W().WidgetOf<QLabel>(Control::在线主机数)->text(),
                     QString::fromStdString(testing::SweepSummary(texts::DoneAnswering, 3)));
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->rowCount(), 3);
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->item(2, 0)->text(),
                 QStringLiteral("10.77.0.16"));
    }

    void stopDuringSweep() {
        // Silent addresses only; Stop is clicked while the sweep runs.
        TypeAddress(W().WidgetOf<AddressBox>(Control::起始地址), QStringLiteral("10.77.0.100"));
        TypeAddress(W().WidgetOf<AddressBox>(Control::终止地址), QStringLiteral("10.77.0.200"));
        W().Controls().WriteText(Control::延迟, "100");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(false);
        QTimer::singleShot(350, W().WidgetOf<QPushButton>(Control::停止搜索), [this] {
            QTest::mouseClick(W().WidgetOf<QPushButton>(Control::停止搜索), Qt::LeftButton);
        });
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        QTRY_VERIFY(W().WidgetOf<QLabel>(Control::在线主机数)
                        ->text()
                        .startsWith(QString::fromUtf8(texts::StoppedSearched)));
        const int rows = W().WidgetOf<HostList>(Control::列表)->rowCount();
        QVERIFY2(rows >= 2 && rows < 101, qPrintable(QString::number(rows)));
        QCOMPARE(W().WidgetOf<QLabel>(Control::在线主机数)->text(),
                 QString::fromStdString(testing::SweepSummary(texts::StoppedSearched, rows)));
        QVERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QVERIFY(!W().WidgetOf<QPushButton>(Control::停止搜索)->isEnabled());
    }

    void pingSeries() {
        W().WidgetOf<EditBox>(Control::网络地址)->selectAll();
        Type(W().WidgetOf<EditBox>(Control::网络地址), Q(lab::HostAddress(3)));
        W().WidgetOf<EditBox>(Control::连通次数)->selectAll();
        Type(W().WidgetOf<EditBox>(Control::连通次数), QStringLiteral("4"));
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::Ping), Qt::LeftButton);
        QTRY_VERIFY(W().WidgetOf<QLabel>(Control::在线主机数)
                        ->text()
                        .startsWith(QString::fromStdString(testing::PingSummaryStart(4))));
        QVERIFY(W().WidgetOf<QLabel>(Control::在线主机数)->text().endsWith(QStringLiteral("ms。")));
        QCOMPARE(W().Controls().ReadProgressPosition(), 1);
        QVERIFY(W().WidgetOf<QPushButton>(Control::Ping)->isEnabled());
        QVERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
    }

    void closingTheProgram_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("maxProbes");
        // 300 ms per silent address: the whole range would take half a minute.
        QTest::newRow("during a sweep") << "sweep"
                                        << "10.77.0.100"
                                        << "10.77.0.200" << 6;
        // Each request to a silent host waits 10 s; the series stops after one.
        QTest::newRow("during a ping series") << "ping" << Q(lab::HostAddress(250)) << "5" << 1;
    }

    void closingTheProgram() {
        QFETCH(QString, mode);
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, maxProbes);
        QElapsedTimer clock;
        clock.start();
        const lab::RunResult run =
            lab_->ExecIn(lab::Ns::Scan, {PELNOR_CLOSE_DRIVER, mode.toStdString(),
                                         first.toStdString(), last.toStdString(), "800"});
        qInfo("%s ended after %lld ms", qPrintable(mode), static_cast<long long>(clock.elapsed()));
        QVERIFY2(run.exitCode == 0, run.output.c_str());
        const QString output = Q(run.output);
        const qsizetype at = output.indexOf(QStringLiteral("probes "));
        QVERIFY2(at >= 0, run.output.c_str());
        const int probes = output.mid(at + 7).split(QChar('\n')).first().toInt();
        QVERIFY2(probes >= 1 && probes <= maxProbes, run.output.c_str());
        // The exit routine released what the last sweep read: its end
        // address last.
        if (mode == QLatin1String("sweep")) {
            QVERIFY2(output.contains(QStringLiteral("globals %1 %2 %1\n").arg(last, first)),
                     run.output.c_str());
        }
        QVERIFY2(output.endsWith(QStringLiteral("scan globals released\n")), run.output.c_str());
    }
};

void LabTest::TypeAddress(AddressBox* box, const QString& address) {
    W().Controls().WriteText(
        box == W().WidgetOf<AddressBox>(Control::起始地址) ? Control::起始地址 : Control::终止地址,
        "");
    box->setFocus(Qt::TabFocusReason);
    // Each key goes where the focus is: the box moves on from field to field.
    for (QChar c : address) {
        QTest::keyClicks(QApplication::focusWidget(), QString(c));
    }
    W().WidgetOf<EditBox>(Control::延迟)->setFocus();
    QCOMPARE(box->ReadText(), Utf8ToText(address.toStdString()));
}

QTEST_MAIN(LabTest)
#include "lab_test.moc"
