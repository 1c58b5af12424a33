// Waking a host from the list's menu in a lab network: links of the test's
// own between the scan and the hosts namespaces, one a /24 and one a /16,
// each with a host that answers and whose MAC the sweep reads.
//
//   scan  n0 10.79.0.2/24 ── n1 10.79.0.1/24  hosts (00:00:0c:79:00:01)
//         w0 10.80.3.2/16 ── w1 10.80.3.1/16        (00:00:0c:80:00:01)
//
// In the hosts namespace a UDP socket on port 9 takes the packets, with the
// address each was sent to, and a packet socket on each link sees every frame
// that came in: three magic packets and nothing else from the program.
#include <arpa/inet.h>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstring>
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
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using lab::Ns;
using layout::ListCommand;

namespace {

struct Link {
    const char* scanSide;
    const char* hostSide;
    const char* scanAddress;
    const char* host;
    int prefix;
    const char* mac;
    const char* macText;
    const char* broadcast;
};

constexpr Link Links[] = {
    {"n0", "n1", "10.79.0.2", "10.79.0.1", 24, "00:00:0c:79:00:01", "00:00:0C:79:00:01",
     "10.79.0.255"},
    {"w0", "w1", "10.80.3.2", "10.80.3.1", 16, "00:00:0c:80:00:01", "00:00:0C:80:00:01",
     "10.80.255.255"},
};

class Fd {
  public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

struct Datagram {
    std::vector<std::uint8_t> bytes;
    std::string to;  // the address it was sent to
};

// What came in on a link from the other side, by the frame's kind.
struct Frames {
    int udpToPort9 = 0;
    int otherIpv4 = 0;
    int ipv6 = 0;
};

}  // namespace

class WakeLabTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<lab::Lab> lab_;
    std::optional<lab::Lab::Entered> inScan_;
    testing::FixedAddresses addresses_;
    std::unique_ptr<MainWindow> window_;
    std::unique_ptr<Fd> listener_;

    MainWindow& W() { return *window_; }
    HostList& List() { return *W().WidgetOf<HostList>(Control::列表); }
    QMenu& Menu() { return *List().findChild<QMenu*>(); }
    QAction* WakeItem() {
        const QString caption = QString::fromUtf8(std::string_view(
            layout::HostListMenu[static_cast<std::size_t>(ListCommand::Wake)].text));
        for (QAction* action : Menu().actions()) {
            if (action->text() == caption) {
                return action;
            }
        }
        return nullptr;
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
    void Sweep(const std::string& first, const std::string& last, const char* delay = "100") {
        W().Controls().WriteText(Control::起始地址, Utf8ToText(first));
        W().Controls().WriteText(Control::终止地址, Utf8ToText(last));
        W().Controls().WriteText(Control::延迟, delay);
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(true);
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
    }
    // A packet socket on the host's side of the link, opened in the hosts
    // namespace.
    std::unique_ptr<Fd> Capture(const char* link) {
        const lab::Lab::Entered inHosts = lab_->Enter(Ns::Hosts);
        auto capture = std::make_unique<Fd>(
            socket(AF_PACKET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, htons(ETH_P_ALL)));
        sockaddr_ll place{};
        place.sll_family = AF_PACKET;
        place.sll_protocol = htons(ETH_P_ALL);
        place.sll_ifindex = static_cast<int>(if_nametoindex(link));
        if (capture->get() < 0 || place.sll_ifindex == 0 ||
            bind(capture->get(), reinterpret_cast<sockaddr*>(&place), sizeof place) != 0) {
            return nullptr;
        }
        return capture;
    }
    static Frames Captured(const Fd& capture) {
        Frames frames;
        std::array<std::uint8_t, 2048> frame{};
        for (;;) {
            sockaddr_ll from{};
            socklen_t size = sizeof from;
            const ssize_t got = recvfrom(capture.get(), frame.data(), frame.size(), 0,
                                         reinterpret_cast<sockaddr*>(&from), &size);
            if (got < 0) {
                return frames;
            }
            if (from.sll_pkttype == PACKET_OUTGOING || got < 14) {
                continue;
            }
            const unsigned type = frame[12] << 8 | frame[13];
            if (type == ETH_P_IPV6) {
                ++frames.ipv6;
            } else if (type == ETH_P_IP && got >= 14 + 20) {
                const std::size_t header = 14 + (frame[14] & 0x0F) * 4u;
                const bool udp9 = frame[14 + 9] == IPPROTO_UDP &&
                                  got >= static_cast<ssize_t>(header + 8) &&
                                  (frame[header + 2] << 8 | frame[header + 3]) == wake::Port;
                ++(udp9 ? frames.udpToPort9 : frames.otherIpv4);
            }
        }
    }
    std::vector<Datagram> Received() {
        std::vector<Datagram> received;
        for (;;) {
            std::array<std::uint8_t, 512> bytes{};
            iovec part{bytes.data(), bytes.size()};
            alignas(cmsghdr) std::array<char, 256> control{};
            msghdr message{};
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control.data();
            message.msg_controllen = control.size();
            const ssize_t got = recvmsg(listener_->get(), &message, MSG_DONTWAIT);
            if (got < 0) {
                return received;
            }
            Datagram datagram{{bytes.begin(), bytes.begin() + got}, {}};
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                    in_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(c), sizeof info);
                    char text[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
                    datagram.to = text;
                }
            }
            received.push_back(std::move(datagram));
        }
    }

  private slots:
    void initTestCase() {
        if (auto why = lab::Lab::Available()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsLab, "no lab network: " + *why);
        }
        std::string error;
        lab_ = lab::Lab::Create({.answeringHosts = 1}, &error);
        QVERIFY2(lab_ != nullptr, error.c_str());
        for (const Link& link : Links) {
            const std::string prefix = "/" + std::to_string(link.prefix);
            lab::RunResult made = lab_->ExecIn(
                Ns::Scan, {"ip", "-batch", "-"},
                std::string("link add name ") + link.scanSide + " type veth peer name " +
                    link.hostSide + " netns " + lab_->NetnsPath(Ns::Hosts) + "\naddr add " +
                    link.scanAddress + prefix + " dev " + link.scanSide + "\nlink set " +
                    link.scanSide + " up\n");
            QVERIFY2(made.exitCode == 0, made.output.c_str());
            made = lab_->ExecIn(Ns::Hosts, {"ip", "-batch", "-"},
                                std::string("link set ") + link.hostSide + " address " + link.mac +
                                    "\naddr add " + link.host + prefix + " dev " + link.hostSide +
                                    "\nlink set " + link.hostSide + " up\n");
            QVERIFY2(made.exitCode == 0, made.output.c_str());
            QVERIFY2(lab_->WaitForLink(Ns::Scan, link.scanSide, &error), error.c_str());
        }
        {
            const lab::Lab::Entered inHosts = lab_->Enter(Ns::Hosts);
            listener_ = std::make_unique<Fd>(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
            const int on = 1;
            sockaddr_in place{};
            place.sin_family = AF_INET;
            place.sin_port = htons(wake::Port);
            QVERIFY(listener_->get() >= 0);
            QVERIFY(setsockopt(listener_->get(), IPPROTO_IP, IP_PKTINFO, &on, sizeof on) == 0);
            QVERIFY(bind(listener_->get(), reinterpret_cast<sockaddr*>(&place), sizeof place) == 0);
        }
        inScan_.emplace(lab_->EnterScan());
        CreateScanGlobals();
        addresses_.addresses = {lab::ScanAddress};
    }
    void cleanupTestCase() {
        if (lab_ != nullptr) {
            ReleaseScanGlobals();
        }
        listener_.reset();
        inScan_.reset();
        lab_.reset();
    }
    void init() {
        window_ = std::make_unique<MainWindow>(SystemEchoPort(), addresses_, QtEventPort());
        W().show();
        QVERIFY(QTest::qWaitForWindowExposed(&W()));
    }
    void cleanup() {
        window_.reset();
        Received();
    }

    void theSelectedRowIsWokenOnItsLinksBroadcast_data() {
        QTest::addColumn<int>("link");
        QTest::newRow("/24") << 0;
        QTest::newRow("/16") << 1;
    }
    void theSelectedRowIsWokenOnItsLinksBroadcast() {
        QFETCH(int, link);
        const Link& on = Links[link];
        Sweep(on.host, on.host);
        QTRY_VERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QCOMPARE(List().rowCount(), 1);
        QVERIFY(!OpenWake());  // nothing selected
        Menu().hide();
        List().selectRow(0);
        QStringList entries;
        QVERIFY(OpenWake(&entries));
        QCOMPARE(entries, QStringList{QString::fromLatin1(on.host) + " (" + on.macText + ")"});
        const std::unique_ptr<Fd> capture = Capture(on.hostSide);
        QVERIFY(capture != nullptr);
        WakeItem()->menu()->actions().at(0)->trigger();
        Menu().hide();

        std::vector<Datagram> received;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (Datagram& datagram : Received()) {
                    received.push_back(std::move(datagram));
                }
                return received.size() >= 3;
            }(),
            5000);
        // A fourth would have come by now: three go 100 ms apart.
        QTest::qWait(300);
        for (Datagram& datagram : Received()) {
            received.push_back(std::move(datagram));
        }
        QCOMPARE(received.size(), std::size_t{3});
        MacAddress mac{};
        for (std::size_t i = 0; i < mac.size(); ++i) {
            mac[i] =
                static_cast<std::uint8_t>(std::stoi(std::string(on.mac + i * 3, 2), nullptr, 16));
        }
        const wake::Packet expected = wake::MagicPacket(mac);
        for (const Datagram& datagram : received) {
            QCOMPARE(datagram.bytes.size(), std::size_t{102});
            QVERIFY(std::equal(datagram.bytes.begin(), datagram.bytes.end(), expected.begin()));
            QCOMPARE(datagram.to, std::string(on.broadcast));
        }
        const Frames frames = Captured(*capture);
        QCOMPARE(frames.udpToPort9, 3);
        QCOMPARE(frames.otherIpv4, 0);
        QCOMPARE(frames.ipv6, 0);
        QCOMPARE(W().WidgetOf<QLabel>(Control::在线主机数)->text(),
                 QStringLiteral("已向 ") + on.macText + QStringLiteral(" 发送唤醒包。"));
    }

    void theItemIsOffWhileASweepOrAPingSeriesRuns() {
        const Link& on = Links[0];
        Sweep(on.host, on.host);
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
        Sweep(on.host, "10.79.0.5");
        QTRY_VERIFY_WITH_TIMEOUT(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled(), 10000);
        disconnect(listed);
        QVERIFY(during.size() >= 2);
        QVERIFY(std::none_of(during.begin(), during.end(), [](bool on) { return on; }));
        QVERIFY(OpenWake());
        Menu().hide();
        QVERIFY(Received().empty());
    }
};

QTEST_MAIN(WakeLabTest)
#include "wake_lab_test.moc"
