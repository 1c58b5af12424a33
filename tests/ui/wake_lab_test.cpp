// Waking a host from the list's menu on Qt in a lab network, on links of the
// test's own (tests/ui/wake_lab.h): three magic packets and nothing else
// reach the host's side, at its link's broadcast, and when the item is off.
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "probe/wake_on_lan.h"
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "testbed/lab.h"
#include "testbed/require.h"
#include "tests/ui/wake_lab.h"
#include "tests/ui/window_in_lab.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using layout::ListCommand;
using wake_lab::Datagram;
using wake_lab::Frames;
using wake_lab::Link;
using wake_lab::Links;

class WakeLabTest : public QObject, private testing::WindowInLab {
    Q_OBJECT

  private:
    std::unique_ptr<wake_lab::Listener> listener_;

    QMenu& Menu() { return *List().findChild<QMenu*>(); }
    QAction* WakeItem() { return Item(ListCommand::Wake); }
    // Adds what the listener receives to received until it holds count.
    void Receive(std::vector<Datagram>& received, std::size_t count) {
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (Datagram& datagram : listener_->Received()) {
                    received.push_back(std::move(datagram));
                }
                return received.size() >= count;
            }(),
            5000);
    }
    // Opens the menu as a right click does, reads the item and its submenu's
    // entries, and leaves it open for a choice.
    bool OpenWake(QStringList* entries = nullptr) {
        emit List().menuRequested(List().mapToGlobal(QPoint(5, 5)));
        QAction* item = WakeItem();
        if (item == nullptr || item->menu() == nullptr) {
            return false;
        }
        if (entries != nullptr) {
            entries->clear();
            for (const QAction* entry : item->menu()->actions()) {
                *entries << entry->text();
            }
        }
        return item->isEnabled();
    }
  private slots:
    void initTestCase() {
        if (auto why = lab::Lab::Available()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        QVERIFY2(BuildLab({.answeringHosts = 1}, &error) != nullptr, error.c_str());
        const std::string notMade = wake_lab::AddLinks(*lab_);
        QVERIFY2(notMade.empty(), notMade.c_str());
        listener_ = std::make_unique<wake_lab::Listener>(*lab_);
        QVERIFY(listener_->Ready());
        EnterLab(lab::ScanAddress);
    }
    void cleanupTestCase() {
        listener_.reset();
        LeaveLab();
    }
    void init() { Show(std::make_unique<MainWindow>(SystemEchoPort(), addresses_, QtEventPort())); }
    void cleanup() {
        window_.reset();
        listener_->Received();
    }

    void theSelectedRowIsWokenOnItsLinksBroadcast_data() {
        QTest::addColumn<int>("link");
        QTest::newRow("/24") << 0;
        QTest::newRow("/16") << 1;
    }
    void theSelectedRowIsWokenOnItsLinksBroadcast() {
        QFETCH(int, link);
        const Link& on = Links[link];
        Sweep(on.host, on.host, true);
        QTRY_VERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QCOMPARE(List().rowCount(), 1);
        QVERIFY(!OpenWake());  // nothing selected
        Menu().hide();
        List().selectRow(0);
        QStringList entries;
        QVERIFY(OpenWake(&entries));
        QCOMPARE(entries, QStringList{QString::fromLatin1(on.host) + " (" + on.macText + ")"});
        // Only what the wake sends from here on.
        listener_->Captured(static_cast<std::size_t>(link));
        WakeItem()->menu()->actions().at(0)->trigger();
        Menu().hide();

        std::vector<Datagram> received;
        Receive(received, 3);
        // A fourth would have come by now: three go 100 ms apart.
        QTest::qWait(300);
        for (Datagram& datagram : listener_->Received()) {
            received.push_back(std::move(datagram));
        }
        QCOMPARE(received.size(), std::size_t{3});
        const wake::Packet expected = wake::MagicPacket(on.mac);
        for (const Datagram& datagram : received) {
            QCOMPARE(datagram.bytes.size(), std::size_t{102});
            QVERIFY(std::equal(datagram.bytes.begin(), datagram.bytes.end(), expected.begin()));
            QCOMPARE(datagram.to, std::string(on.broadcast));
        }
        const Frames frames = listener_->Captured(static_cast<std::size_t>(link));
        QCOMPARE(frames.udpToPort9, 3);
        QCOMPARE(frames.otherUdp, 0);
        QCOMPARE(frames.otherIpv4, 0);
        QCOMPARE(frames.ipv6, 0);
        QCOMPARE(W().WidgetOf<QLabel>(Control::在线主机数)->text(),
                 QStringLiteral("已向 ") + on.macText + QStringLiteral(" 发送唤醒包。"));
    }

    // A host that answered and then went silent has no row with the check
    // box set; the submenu offers it with the MAC it had.
    void aGoneHostIsWokenWithoutARow() {
        const Link& on = Links[0];
        Sweep(on.host, on.host, true);
        QTRY_VERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QCOMPARE(List().rowCount(), 1);
        QVERIFY(lab_->WriteSysctl(lab::Ns::Hosts, "net/ipv4/icmp_echo_ignore_all", "1"));
        Sweep(on.host, on.host, true);
        QTRY_VERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QVERIFY(lab_->WriteSysctl(lab::Ns::Hosts, "net/ipv4/icmp_echo_ignore_all", "0"));
        QCOMPARE(List().rowCount(), 0);
        QStringList entries;
        QVERIFY(OpenWake(&entries));
        QCOMPARE(entries, QStringList{QString::fromLatin1(on.host) + " (" + on.macText + ")"});
        listener_->Captured(0);
        WakeItem()->menu()->actions().at(0)->trigger();
        Menu().hide();
        std::vector<Datagram> received;
        Receive(received, 3);
        for (const Datagram& datagram : received) {
            QCOMPARE(datagram.to, std::string(on.broadcast));
        }
        QCOMPARE(listener_->Captured(0).udpToPort9, 3);
    }

    void theItemIsOffWhileASweepOrAPingSeriesRuns() {
        const Link& on = Links[0];
        Sweep(on.host, on.host, true);
        QTRY_VERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        List().selectRow(0);
        QVERIFY(OpenWake());
        Menu().hide();
        std::vector<bool> during;
        const auto look = [&] {
            List().selectRow(0);
            during.push_back(OpenWake());
            Menu().hide();
        };
        // At the ping series' first pump, its row listed.
        W().Controls().WriteText(Control::网络地址, Utf8ToText(on.host));
        QTimer::singleShot(0, this, look);
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::Ping), Qt::LeftButton);
        QTRY_VERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        // Once the sweep has listed the host, while it probes the silent rest.
        const QMetaObject::Connection listed =
            connect(List().model(), &QAbstractItemModel::rowsInserted, this,
                    [&] { QTimer::singleShot(0, this, look); });
        Sweep(on.host, "10.79.0.5", true);
        QTRY_VERIFY_WITH_TIMEOUT(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled(), 10000);
        disconnect(listed);
        QVERIFY(during.size() >= 2);
        QVERIFY(std::none_of(during.begin(), during.end(), [](bool on) { return on; }));
        QVERIFY(OpenWake());
        Menu().hide();
        QVERIFY(listener_->Received().empty());
    }
};

QTEST_MAIN(WakeLabTest)
#include "wake_lab_test.moc"
