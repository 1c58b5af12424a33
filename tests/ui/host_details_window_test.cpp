// The hosts' details on the real window, with the probe, the neighbour table
// and the name lookup replaced: the rows' tips, the details columns, copies
// and files with them, the status line's note on hosts that got no row, names
// in the background and their cancelling, and the window's pixels while the
// details are hidden.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "testbed/fake_neighbours.h"
#include "testbed/fake_ports.h"
#include "testbed/scratch_folder.h"
#include "tests/ui/save_dialog.h"
#include "tests/ui/shown_tip.h"
#include "tests/ui/told_events.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_details_view.h"
#include "ui/qt/host_list.h"
#include "ui/qt/host_list_menu.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using layout::ListCommand;
using testing::AddressOf;

namespace {

NeighbourEntry Entry(NeighbourState state, MacAddress mac, std::int64_t ageMs = -1) {
    return NeighbourEntry{state, true, mac, ageMs};
}

const QString CiscoTip = QStringLiteral("MAC地址：00:00:0C:12:34:56\n厂商：Cisco Systems, Inc");
const QString SilentTip = QStringLiteral(
    "MAC地址：02:00:00:00:00:02\n厂商：本地管理的地址\n"
    "未应答Ping，但应答了ARP：主机开着，只是不回应Ping。");
const QString OwnTip =
    QStringLiteral("MAC地址：00:00:0C:00:00:04（本机）\n厂商：Cisco Systems, Inc");

// Names by address; each lookup can be held until released or cancelled.
// Lives as long as the test: cancelled lookups return on their own threads.
class FakeLookup {
  public:
    NameLookupRunner::Lookup Port() {
        return [this](std::uint32_t address, std::stop_token stop) {
            ++started;
            std::unique_lock lock(mutex_);
            changed_.wait(lock, stop, [&] { return !held_; });
            const auto found = names_.find(address);
            const std::string name = found == names_.end() ? std::string() : found->second;
            ++finished;
            return name;
        };
    }
    void Name(const char* address, std::string name) {
        const std::lock_guard lock(mutex_);
        names_[AddressOf(address)] = std::move(name);
    }
    void Forget() {
        const std::lock_guard lock(mutex_);
        names_.clear();
    }
    void Hold(bool held) {
        {
            const std::lock_guard lock(mutex_);
            held_ = held;
        }
        changed_.notify_all();
    }
    std::atomic<int> started{0};
    std::atomic<int> finished{0};

  private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool held_ = false;
    std::map<std::uint32_t, std::string> names_;
};

}  // namespace

class HostDetailsWindowTest : public QObject {
    Q_OBJECT

  private:
    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::FakeNeighbours neighbours_;
    FakeLookup lookup_;
    std::unique_ptr<MainWindow> window_;
    std::optional<testing::ScratchFolder> scratchFolder_;
    QString scratch_;

    MainWindow& W() { return *window_; }
    HostList& List() { return *W().WidgetOf<HostList>(Control::列表); }
    QLabel& Status() { return *W().WidgetOf<QLabel>(Control::在线主机数); }
    QMenu& Menu() { return *List().findChild<QMenu*>(QStringLiteral("列表菜单")); }
    QAction* Item(ListCommand command) {
        for (QAction* action : Menu().actions()) {
            for (const layout::MenuItem& item : layout::HostListMenu) {
                if (item.command == command &&
                    action->text() == QString::fromUtf8(std::string_view(item.text))) {
                    return action;
                }
            }
        }
        return nullptr;
    }
    // Opens the menu, so that its items follow the window, and chooses one.
    void Choose(ListCommand command) {
        emit List().menuRequested(List().mapToGlobal(QPoint(5, 5)));
        QTRY_VERIFY(Menu().isVisible());
        Item(command)->trigger();
        Menu().hide();
    }
    bool Enabled(ListCommand command) {
        emit List().menuRequested(List().mapToGlobal(QPoint(5, 5)));
        const bool enabled = Item(command)->isEnabled();
        Menu().hide();
        return enabled;
    }
    QString Cell(int row, int column) {
        const QTableWidgetItem* cell = List().item(row, column);
        return cell == nullptr ? QString() : cell->text();
    }
    QString Copied(ListCommand command) {
        QApplication::clipboard()->setText(QStringLiteral("before"));
        Choose(command);
        return QApplication::clipboard()->text();
    }
    // The tip that the cell shows when the pointer rests on it.
    void Hover(int row, int column) {
        const QPoint at = List().visualRect(List().model()->index(row, column)).center();
        QHelpEvent help(QEvent::ToolTip, at, List().viewport()->mapToGlobal(at));
        QApplication::sendEvent(List().viewport(), &help);
    }
    void HoverStatus() {
        const QPoint at = Status().rect().center();
        QHelpEvent help(QEvent::ToolTip, at, Status().mapToGlobal(at));
        QApplication::sendEvent(&Status(), &help);
    }
    // 192.0.2.1-4: 1 and 4 answer; 2 answers ARP only; 3 has no entry.
    void Sweep(bool answeringOnly, const char* last = "192.0.2.4") {
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, last);
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(answeringOnly);
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
    }
    void MakeWindow(details::NeighbourPort& neighbours) {
        window_ = std::make_unique<MainWindow>(echo_, addresses_, QtEventPort(), neighbours,
                                               lookup_.Port());
        W().show();
        W().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&W()));
    }

  private slots:
    void initTestCase() {
        CreateScanGlobals();
        scratchFolder_.emplace("pelnor-details-");
        QVERIFY(scratchFolder_->Made());
        scratch_ = QString::fromStdString(scratchFolder_->Path());
    }
    void cleanupTestCase() {
        ReleaseScanGlobals();
        scratchFolder_.reset();
    }
    void init() {
        echo_ = testing::ScriptedEcho();
        echo_.Answer("192.0.2.1", {3});
        echo_.Answer("192.0.2.4", {0});
        neighbours_ = testing::FakeNeighbours();
        neighbours_.Set(AddressOf("192.0.2.1"),
                        Entry(NeighbourState::Reachable, {0x00, 0x00, 0x0C, 0x12, 0x34, 0x56}, 0));
        neighbours_.Set(AddressOf("192.0.2.2"),
                        Entry(NeighbourState::Reachable, {0x02, 0, 0, 0, 0, 0x02}, 0));
        neighbours_.Set(AddressOf("192.0.2.4"),
                        Entry(NeighbourState::Own, {0x00, 0x00, 0x0C, 0x00, 0x00, 0x04}));
        lookup_.Hold(false);
        lookup_.Forget();
        MakeWindow(neighbours_);
    }
    void cleanup() {
        window_.reset();
        // Cancelled lookups that still ran have returned.
        lookup_.Hold(false);
        QTRY_COMPARE(lookup_.finished.load(), lookup_.started.load());
        lookup_.started = 0;
        lookup_.finished = 0;
    }

    void rowsTellTheirDetailsInTheirTips() {
        Sweep(false);
        const QStringList tips{CiscoTip, SilentTip, QString(), OwnTip};
        QCOMPARE(List().rowCount(), 4);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < List().columnCount(); ++column) {
                const QTableWidgetItem* cell = List().item(row, column);
                QCOMPARE(cell->toolTip(), tips[row]);
                QCOMPARE(cell->data(Qt::AccessibleDescriptionRole).toString(), tips[row]);
            }
        }
        // The host that answered ARP only keeps the row of a silent one.
        QCOMPARE(Cell(1, 1), QStringLiteral("-1"));
        QCOMPARE(List().RowIcon(1), 1);
        // Hovering shows the tip; a row without details shows none.
        const auto hover = [&](int row) {
            const QPoint at = List().visualRect(List().model()->index(row, 1)).center();
            QHelpEvent help(QEvent::ToolTip, at, List().viewport()->mapToGlobal(at));
            QApplication::sendEvent(List().viewport(), &help);
        };
        hover(1);
        QTRY_COMPARE(testing::ShownTipText(), SilentTip);
        hover(2);
        QTRY_VERIFY(!QToolTip::isVisible());
    }

    void lateAnswersShowWhenTheSweepEnds() {
        // Host 3's answer to resolution comes after its probe: the table's
        // read at the end of the sweep shows it.
        echo_.During(4, [&] {
            neighbours_.Set(AddressOf("192.0.2.3"),
                            Entry(NeighbourState::Reachable, {0x00, 0x00, 0x0C, 0, 0, 0x03}, 0));
            QCOMPARE(List().item(2, 0)->toolTip(), QString());
        });
        Sweep(false);
        QVERIFY(List().item(2, 0)->toolTip().startsWith("MAC地址：00:00:0C:00:00:03\n"));
        QVERIFY(List().item(2, 0)->toolTip().endsWith(
            QString::fromUtf8(std::string_view(layout::OnButSilent))));
    }

    void detailColumnsComeAndGoRightOfTheList_data() {
        QTest::addColumn<bool>("dragged");
        QTest::newRow("as created") << false;
        QTest::newRow("time column dragged first") << true;
    }

    void detailColumnsComeAndGoRightOfTheList() {
        QFETCH(bool, dragged);
        QHeaderView& header = *List().horizontalHeader();
        if (dragged) {
            header.moveSection(1, 0);
        }
        Sweep(false);
        const QList<int> widths{header.sectionSize(0), header.sectionSize(1)};
        const QList<int> places{header.visualIndex(0), header.visualIndex(1)};
        QCOMPARE(List().horizontalScrollBar()->maximum(), 0);
        QVERIFY(!Item(ListCommand::ShowDetails)->isChecked());

        Choose(ListCommand::ShowDetails);
        QVERIFY(Item(ListCommand::ShowDetails)->isChecked());
        QCOMPARE(List().columnCount(), 6);
        for (int column = 2; column < 6; ++column) {
            QCOMPARE(List().horizontalHeaderItem(column)->text(),
                     QString::fromUtf8(std::string_view(layout::DetailHeaders[column - 2])));
            QCOMPARE(header.visualIndex(column), column);
        }
        // MAC地址 and 厂商 show their widest text whole, at the described
        // width where it fits; 主机名 keeps it.
        const int margins =
            2 * (List().style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &List()) + 1);
        for (int column = 2; column < 4; ++column) {
            int widest = 0;
            for (int row = 0; row < List().rowCount(); ++row) {
                widest =
                    std::max(widest, List().fontMetrics().horizontalAdvance(Cell(row, column)));
            }
            QVERIFY2(widest + margins <= header.sectionSize(column),
                     qPrintable(QStringLiteral("%1 + %2 > %3")
                                    .arg(widest)
                                    .arg(margins)
                                    .arg(header.sectionSize(column))));
            QVERIFY(header.sectionSize(column) <= std::max(layout::DetailColumnWidth, widest + 8));
        }
        QVERIFY(List().fontMetrics().horizontalAdvance(Cell(0, 2)) + margins >
                layout::DetailColumnWidth);
        QCOMPARE(header.sectionSize(4), layout::DetailColumnWidth);
        QCOMPARE((QList<int>{header.sectionSize(0), header.sectionSize(1)}), widths);
        QCOMPARE((QList<int>{header.visualIndex(0), header.visualIndex(1)}), places);
        QVERIFY(List().horizontalScrollBar()->maximum() > 0);
        QCOMPARE((QStringList{Cell(0, 2), Cell(0, 3), Cell(0, 4)}),
                 (QStringList{"00:00:0C:12:34:56", "Cisco Systems, Inc", ""}));
        QCOMPARE(Cell(1, 3), QStringLiteral("本地管理的地址"));
        QCOMPARE(Cell(2, 2), QString());
        QCOMPARE(List().item(1, 4)->toolTip(), SilentTip);

        // Rows of the next sweep fill the columns as they come.
        Sweep(false, "192.0.2.2");
        QCOMPARE(List().rowCount(), 2);
        QCOMPARE(Cell(0, 2), QStringLiteral("00:00:0C:12:34:56"));
        QCOMPARE(Cell(1, 2), QStringLiteral("02:00:00:00:00:02"));

        Choose(ListCommand::ShowDetails);
        QVERIFY(!Item(ListCommand::ShowDetails)->isChecked());
        QCOMPARE(List().columnCount(), 2);
        QCOMPARE((QList<int>{header.sectionSize(0), header.sectionSize(1)}), widths);
        QCOMPARE((QList<int>{header.visualIndex(0), header.visualIndex(1)}), places);
        QTRY_COMPARE(List().horizontalScrollBar()->maximum(), 0);
    }

    void copiesAndFilesCarryTheDetails_data() {
        QTest::addColumn<bool>("shown");
        QTest::newRow("columns hidden") << false;
        QTest::newRow("columns shown") << true;
    }

    void copiesAndFilesCarryTheDetails() {
        QFETCH(bool, shown);
        if (shown) {
            Choose(ListCommand::ShowDetails);
        }
        lookup_.Name("192.0.2.1", "=cmd");
        Sweep(false);
        Choose(ListCommand::LookUpNames);
        QTRY_COMPARE(List().item(0, 0)->toolTip(), CiscoTip + "\n主机名：=cmd");
        QCOMPARE(Copied(ListCommand::CopyAll),
                 QStringLiteral("IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化\n"
                                "192.0.2.1\t3\t00:00:0C:12:34:56\tCisco Systems, Inc\t'=cmd\t\n"
                                "192.0.2.2\t-1\t02:00:00:00:00:02\t本地管理的地址\t\t\n"
                                "192.0.2.3\t-1\t\t\t\t\n"
                                "192.0.2.4\t0\t00:00:0C:00:00:04\tCisco Systems, Inc\t\t"));
        List().selectRow(1);
        QCOMPARE(Copied(ListCommand::CopyRow),
                 QStringLiteral("192.0.2.2\t-1\t02:00:00:00:00:02\t本地管理的地址\t\t"));
        QCOMPARE(Copied(ListCommand::CopyAnswering), QStringLiteral("192.0.2.1\n192.0.2.4"));

        const QString path = scratch_ + "/hosts.csv";
        testing::SaveThroughDialog(this, Item(ListCommand::SaveAs), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A name from the network cannot turn into a formula; "-1" stays.
        QCOMPARE(
            file.readAll(),
            QByteArray("\xEF\xBB\xBF") +
                QStringLiteral("IP地址,延迟(ms),MAC地址,厂商,主机名,变化\r\n"
                               "192.0.2.1,3,00:00:0C:12:34:56,\"Cisco Systems, Inc\",'=cmd,\r\n"
                               "192.0.2.2,-1,02:00:00:00:00:02,本地管理的地址,,\r\n"
                               "192.0.2.3,-1,,,,\r\n"
                               "192.0.2.4,0,00:00:0C:00:00:04,\"Cisco Systems, Inc\",,\r\n")
                    .toUtf8());
        file.close();
        QVERIFY(QFile::remove(path));
    }

    void statusLineCountsHostsWithoutARow_data() {
        QTest::addColumn<bool>("answeringOnly");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("note");
        QTest::newRow("listed only if answering, one silent host")
            << true << "192.0.2.4"
            << "另有 1 台主机应答了ARP但未应答Ping；取消“只显示在线主机”即可列出它们。";
        QTest::newRow("every host listed") << false << "192.0.2.4" << QString();
        QTest::newRow("no silent host") << true << "192.0.2.1" << QString();
    }

    void statusLineCountsHostsWithoutARow() {
        QFETCH(bool, answeringOnly);
        QFETCH(QString, last);
        QFETCH(QString, note);
        Sweep(answeringOnly, qPrintable(last));
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&Status());
        const QString summary = Status().text();
        QVERIFY(summary.startsWith("搜索完成"));
        QCOMPARE(access->text(QAccessible::Name), summary);
        const QString told = note.isEmpty() ? QString() : summary + "\n" + note;
        QCOMPARE(Status().toolTip(), told);
        QCOMPARE(access->text(QAccessible::Description),
                 note.isEmpty() ? QStringLiteral("在线主机数") : told);
        if (!note.isEmpty()) {
            HoverStatus();
            QTRY_COMPARE(testing::ShownTipText(), told);
        }
        // The next text of the status line takes the note away.
        W().Controls().WriteText(Control::在线主机数, "x");
        QCOMPARE(Status().toolTip(), QString());
        QCOMPARE(access->text(QAccessible::Description), QStringLiteral("在线主机数"));
    }

    void namesFillInWhileTheItemIsOff() {
        QVERIFY(!Enabled(ListCommand::LookUpNames));  // no rows
        lookup_.Name("192.0.2.1", "router.lan");
        lookup_.Name("192.0.2.2", "打印机");
        bool offDuringSweep = true;
        echo_.During(2, [&] { offDuringSweep = !Enabled(ListCommand::LookUpNames); });
        Sweep(false);
        QVERIFY(offDuringSweep);
        Choose(ListCommand::ShowDetails);
        QVERIFY(Enabled(ListCommand::LookUpNames));

        lookup_.Hold(true);
        Choose(ListCommand::LookUpNames);
        QVERIFY(W().Details().LookingUp());
        QVERIFY(!Enabled(ListCommand::LookUpNames));
        QTRY_COMPARE(lookup_.started.load(), 4);
        lookup_.Hold(false);
        QTRY_VERIFY(!W().Details().LookingUp());
        QCOMPARE((QStringList{Cell(0, 4), Cell(1, 4), Cell(2, 4), Cell(3, 4)}),
                 (QStringList{"router.lan", "打印机", "", ""}));
        QString named = SilentTip;
        named.replace(QStringLiteral("地址\n未应答"),
                      QStringLiteral("地址\n主机名：打印机\n未应答"));
        QCOMPARE(List().item(1, 0)->toolTip(), named);
        QCOMPARE(List().item(1, 4)->toolTip(), named);
        QCOMPARE(List().item(2, 1)->toolTip(), QString());
        QVERIFY(Enabled(ListCommand::LookUpNames));
    }

    void tipsShowWhatHostsSendAsText_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("markup") << QStringLiteral("<h1>BIG</h1><b>bold</b>");
        QTest::newRow("escapes") << QStringLiteral("a&lt;b&gt;&amp;<br>c");
        QTest::newRow("blanks") << QStringLiteral("  two  blanks  ");
        QString longest;
        for (int label = 0; label < 4; ++label) {
            longest += QString(label < 3 ? 63 : 61, QChar('a' + label)) + (label < 3 ? "." : "");
        }
        QTest::newRow("253 bytes") << longest;
    }

    void tipsShowWhatHostsSendAsText() {
        // What the tip shows on the screen, line by line, whether the pointer
        // is on the address or on the name that its column cuts; the tip fits
        // the screen and tells the name once.
        QFETCH(QString, name);
        // Host 3 has no MAC: its tip begins with the name.
        lookup_.Name("192.0.2.1", name.toStdString());
        lookup_.Name("192.0.2.3", name.toStdString());
        Sweep(false);
        Choose(ListCommand::ShowDetails);
        Choose(ListCommand::LookUpNames);
        // The two lookups end in either order.
        QTRY_COMPARE(Cell(2, 4), name);
        QTRY_COMPARE(Cell(0, 4), name);
        const QStringList tips{CiscoTip + "\n主机名：" + name, "主机名：" + name};
        for (const int row : {0, 2}) {
            const QString& tip = tips[row / 2];
            for (const int column : {0, 4}) {
                Hover(row, column);
                QTRY_COMPARE(testing::ShownTipText(), tip);
                const QRect screen = W().screen()->geometry();
                const QRect shown = testing::ShownTipLabel()->frameGeometry();
                QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                .arg(shown.x())
                                                                .arg(shown.y())
                                                                .arg(shown.width())
                                                                .arg(shown.height())));
                QToolTip::hideText();
                QTRY_VERIFY(testing::ShownTipLabel() == nullptr);
            }
            // Assistive tools read the same text.
            QCOMPARE(List().item(row, 4)->data(Qt::AccessibleDescriptionRole).toString(), tip);
        }
    }

    void statusLineShowsFileNamesAsText_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("status");
        // A file's name cannot hold '/', so no closing tag.
        const QString name = "<h1>" + QString(40, 'x') + "&amp;<b>.csv";
        QTest::newRow("saved") << QString() << "已保存到 " + name + "，共 4 行。";
        QTest::newRow("not saved")
            << QStringLiteral("/gone")
            << "未能保存到 " + name + "：" + QString::fromLocal8Bit(std::strerror(ENOENT));
    }

    void statusLineShowsFileNamesAsText() {
        // The status line and its tooltip, given as the name's length cuts
        // the line, show a file's name as it is.
        QFETCH(QString, folder);
        QFETCH(QString, status);
        Sweep(false);
        const QString path = scratch_ + folder + "/<h1>" + QString(40, 'x') + "&amp;<b>.csv";
        testing::SaveThroughDialog(this, Item(ListCommand::SaveAs), path);
        QCOMPARE(Status().text(), status);
        QCOMPARE(Status().textFormat(), Qt::PlainText);
        QCOMPARE(Status().toolTip(), status);
        HoverStatus();
        QTRY_COMPARE(testing::ShownTipText(), status);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&Status());
        QCOMPARE(access->text(QAccessible::Name), status);
        QFile::remove(path);
    }

    void selectionOutlastsTheDetailsColumns() {
        // By the keyboard only: the row chosen with the arrows stays selected
        // and current while the columns come and go, for the menu and Ctrl+C.
        Sweep(false);
        List().setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), &List());
        QWindow* window = W().windowHandle();
        // Down, Up, Down end on the second row whether the focus made the
        // first current or not.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down}) {
            QTest::keyClick(window, key);
        }
        QCOMPARE(List().SelectedRow(), std::optional<int>(1));
        const auto toggleByKeys = [&](Qt::Key key, Qt::KeyboardModifiers modifiers) {
            QTest::keyClick(window, key, modifiers);
            QTRY_VERIFY(Menu().isVisible());
            QTest::keyClick(&Menu(), Qt::Key_D);
            QTRY_VERIFY(!Menu().isVisible());
        };
        const auto expectRow = [&](int row, const QString& copied) {
            QCOMPARE(List().SelectedRow(), std::optional<int>(row));
            QCOMPARE(List().currentIndex().row(), row);
            for (int column = 0; column < List().columnCount(); ++column) {
                QVERIFY(List().selectionModel()->isSelected(List().model()->index(row, column)));
            }
            QApplication::clipboard()->setText(QStringLiteral("before"));
            QTest::keyClick(window, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), copied);
            QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
            QTRY_VERIFY(Menu().isVisible());
            const QRect place = List().visualRect(List().model()->index(row, 0));
            QCOMPARE(Menu().pos(),
                     List().viewport()->mapToGlobal(QPoint(place.left(), place.bottom())));
            QVERIFY(Item(ListCommand::CopyRow)->isEnabled());
            QCOMPARE(Menu().activeAction(), Item(ListCommand::CopyRow));
            QTest::keyClick(&Menu(), Qt::Key_Escape);
            QTRY_VERIFY(!Menu().isVisible());
        };
        const QString second =
            QStringLiteral("192.0.2.2\t-1\t02:00:00:00:00:02\t本地管理的地址\t\t");
        toggleByKeys(Qt::Key_F10, Qt::ShiftModifier);
        QCOMPARE(List().columnCount(), 6);
        expectRow(1, second);
        QTest::keyClick(window, Qt::Key_Down);
        expectRow(2, QStringLiteral("192.0.2.3\t-1\t\t\t\t"));
        toggleByKeys(Qt::Key_Menu, Qt::NoModifier);
        QCOMPARE(List().columnCount(), 2);
        expectRow(2, QStringLiteral("192.0.2.3\t-1\t\t\t\t"));
        QTest::keyClick(window, Qt::Key_Up);
        expectRow(1, second);
    }

    void lookupIsToldOnTheStatusLine() {
        // Its start and its end with the names found are the status line's
        // caption, whose every change assistive tools are told of.
        const bool busExpected = qEnvironmentVariableIsSet("PELNOR_EXPECT_ACCESSIBILITY");
        if (busExpected) {
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        }
        lookup_.Name("192.0.2.1", "router.lan");
        lookup_.Name("192.0.2.4", "打印机");
        Sweep(false);
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(&Status());
        QStringList read;
        std::optional<testing::ToldEvents> told(std::in_place, QAccessible::NameChanged,
                                                QStringLiteral("在线主机数"));
        lookup_.Hold(true);
        Choose(ListCommand::LookUpNames);
        read << access->text(QAccessible::Name);
        lookup_.Hold(false);
        QTRY_VERIFY(!W().Details().LookingUp());
        read << access->text(QAccessible::Name);
        const QStringList toldNames = told->names;
        told.reset();
        const QStringList expected{"正在查询主机名……", "主机名查询完成，找到 2 个。"};
        QCOMPARE(read, expected);
        QCOMPARE(Status().text(), expected.back());
        if (QAccessible::isActive()) {
            QCOMPARE(toldNames, expected);
        } else {
            QVERIFY(!busExpected);
            qInfo("no active accessibility bridge: name-changed events not observable here");
        }
    }

    void hiddenDetailsLeaveThePixelsAsTheyWere() {
        // The window whose neighbour table knows nothing shows what the window
        // showed before there were details; with them, and with the columns
        // shown and hidden again, it looks the same.
        const auto shots = [&](details::NeighbourPort& neighbours, bool toggled) {
            window_.reset();
            MakeWindow(neighbours);
            QList<QImage> images{W().grab().toImage()};
            Sweep(true);
            if (toggled) {
                Choose(ListCommand::ShowDetails);
                Choose(ListCommand::ShowDetails);
            }
            images << W().grab().toImage();
            return images;
        };
        testing::FakeNeighbours empty;
        const QList<QImage> before = shots(empty, false);
        QCOMPARE(shots(neighbours_, false), before);
        QCOMPARE(shots(neighbours_, true), before);
        QVERIFY(before[0] != before[1]);
    }

    void cancelledLookupsStartNoMore_data() {
        QTest::addColumn<bool>("byClosing");
        QTest::newRow("a new sweep") << false;
        QTest::newRow("closing the window") << true;
    }

    void cancelledLookupsStartNoMore() {
        QFETCH(bool, byClosing);
        // More rows than the lookups that run at once: most wait their turn.
        Sweep(false, "192.0.2.60");
        lookup_.Name("192.0.2.1", "late.lan");
        lookup_.Hold(true);
        Choose(ListCommand::LookUpNames);
        QTRY_COMPARE(lookup_.started.load(), NameLookupRunner::DefaultWorkers);
        if (byClosing) {
            W().close();
        } else {
            Sweep(false, "192.0.2.2");
        }
        QVERIFY(!W().Details().LookingUp());
        // The held lookups end with the cancel, and none follows them.
        QTRY_COMPARE(lookup_.finished.load(), NameLookupRunner::DefaultWorkers);
        QCoreApplication::processEvents();
        QCOMPARE(lookup_.started.load(), NameLookupRunner::DefaultWorkers);
        if (!byClosing) {
            QCOMPARE(List().item(0, 0)->toolTip(), CiscoTip);
            QVERIFY(Enabled(ListCommand::LookUpNames));
        }
    }
};

QTEST_MAIN(HostDetailsWindowTest)
#include "host_details_window_test.moc"
