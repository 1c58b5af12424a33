// The host list's context menu and Ctrl+C on the real window, with the probe
// replaced: the clipboard's texts, the CSV file, the items' states during a
// sweep, the keys that open the menu and what assistive tools read.
#include <stdlib.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "core/text_codec.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "testbed/fake_neighbours.h"
#include "testbed/fake_ports.h"
#include "testbed/require.h"
#include "testbed/scratch_folder.h"
#include "tests/ui/own_mounts.h"
#include "tests/ui/save_dialog.h"
#include "tests/ui/told_events.h"
#include "ui/layout/host_list_menu.h"
#include "ui/qt/host_list.h"
#include "ui/qt/host_list_menu.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;
using layout::ListCommand;

namespace {

// Where the program's settings would go; set before the application starts.
QString ConfigFolder;

// Hosts 1 and 3 of four answer; the neighbour table knows none of them, so
// the details columns that copies carry are empty.
const QStringList AllRows{"IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化", "192.0.2.1\t0\t\t\t\t",
                          "192.0.2.2\t-1\t\t\t\t", "192.0.2.3\t12\t\t\t\t",
                          "192.0.2.4\t-1\t\t\t\t"};
const QStringList AnsweringRows{"IP地址\t延迟(ms)\tMAC地址\t厂商\t主机名\t变化",
                                "192.0.2.1\t0\t\t\t\t", "192.0.2.3\t12\t\t\t\t"};

QString Lines(const QStringList& lines) {
    return lines.join('\n');
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class HostListMenuTest : public QObject {
    Q_OBJECT

  private:
    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    testing::FakeNeighbours neighbours_;
    std::unique_ptr<MainWindow> window_;
    std::optional<std::string> noMounts_;
    std::optional<testing::ScratchFolder> scratchFolder_;
    QString scratch_;

    MainWindow& W() { return *window_; }
    HostList& List() { return *W().WidgetOf<HostList>(Control::列表); }
    QMenu& Menu() { return *List().findChild<QMenu*>(QStringLiteral("列表菜单")); }
    QAction* Item(ListCommand command) {
        const auto item =
            std::find_if(layout::HostListMenu.begin(), layout::HostListMenu.end(),
                         [&](const layout::MenuItem& i) { return i.command == command; });
        for (QAction* action : Menu().actions()) {
            if (action->text() == QString::fromUtf8(std::string_view(item->text))) {
                return action;
            }
        }
        return nullptr;
    }
    QString Status() { return W().WidgetOf<QLabel>(Control::在线主机数)->text(); }

    void Sweep(bool answeringOnly, bool anyAnswers = true) {
        if (anyAnswers) {
            echo_.Answer("192.0.2.1", {0});
            echo_.Answer("192.0.2.3", {12});
        }
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.4");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(answeringOnly);
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
    }
    void RightClick(QPoint at) {
        QWidget* viewport = List().viewport();
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QApplication::sendEvent(viewport, &click);
    }
    // Opens the menu on the first row and presses an item's access key.
    void Choose(char key) {
        RightClick(List().visualRect(List().model()->index(0, 0)).center());
        QTRY_VERIFY(Menu().isVisible());
        QTest::keyClick(&Menu(), key);
        QTRY_VERIFY(!Menu().isVisible());
    }
    QString SaveAs(const QString& path) {
        return testing::SaveThroughDialog(this, Item(ListCommand::SaveAs), path);
    }
    void ExpectStates(bool row, bool all, bool answering, bool save) {
        QCOMPARE(Item(ListCommand::CopyRow)->isEnabled(), row);
        QCOMPARE(Item(ListCommand::CopyAll)->isEnabled(), all);
        QCOMPARE(Item(ListCommand::CopyAnswering)->isEnabled(), answering);
        QCOMPARE(Item(ListCommand::SaveAs)->isEnabled(), save);
    }

  private slots:
    void initTestCase() {
        CreateScanGlobals();
        scratchFolder_.emplace("pelnor-menu-");
        QVERIFY(scratchFolder_->Made());
        scratch_ = QString::fromStdString(scratchFolder_->Path());
        noMounts_ = testing::EnterOwnMountNamespace();
    }
    void cleanupTestCase() {
        ReleaseScanGlobals();
        if (scratchFolder_ && scratchFolder_->Made()) {
            for (const char* folder : {"/ro", "/full"}) {
                umount2(QFile::encodeName(scratch_ + folder).constData(), MNT_DETACH);
            }
        }
        scratchFolder_.reset();
    }
    void init() {
        echo_ = testing::ScriptedEcho();
        window_ = std::make_unique<MainWindow>(echo_, addresses_, QtEventPort(), neighbours_);
        W().show();
        W().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&W()));
        QApplication::clipboard()->setText(QStringLiteral("before"));
    }
    void cleanup() { window_.reset(); }

    void itemsInOrderWithAccessKeys() {
        QStringList texts;
        for (QAction* action : Menu().actions()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(texts,
                 (QStringList{"复制(&C)", "复制全部(&A)", "复制在线IP地址(&I)", "另存为(&S)…", "-",
                              "显示详细信息(&D)", "查询主机名(&N)", "-", "唤醒主机(&W)"}));
        QVERIFY(Item(ListCommand::Wake)->menu() != nullptr);
    }

    void eachItemCopies_data() {
        QTest::addColumn<bool>("answeringOnly");
        QTest::addColumn<bool>("dragged");
        for (const bool answeringOnly : {true, false}) {
            for (const bool dragged : {false, true}) {
                QTest::addRow("%s%s", answeringOnly ? "answering only" : "every host",
                              dragged ? ", time column dragged first" : "")
                    << answeringOnly << dragged;
            }
        }
    }

    void eachItemCopies() {
        QFETCH(bool, answeringOnly);
        QFETCH(bool, dragged);
        if (dragged) {
            List().horizontalHeader()->moveSection(1, 0);
            QCOMPARE(List().horizontalHeader()->logicalIndex(0), 1);
        }
        Sweep(answeringOnly);
        const QStringList rows = answeringOnly ? AnsweringRows : AllRows;
        QCOMPARE(List().rowCount(), rows.size() - 1);
        QClipboard& clipboard = *QApplication::clipboard();

        Choose('A');
        QCOMPARE(clipboard.text(), Lines(rows));
        Choose('I');
        QCOMPARE(clipboard.text(), QStringLiteral("192.0.2.1\n192.0.2.3"));
        List().selectRow(1);
        Choose('C');
        QCOMPARE(clipboard.text(), rows.at(2));
        // Ctrl+C takes the selected row, not the current cell.
        List().setFocus();
        List().selectRow(0);
        List().setCurrentCell(0, 1);
        QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard.text(), rows.at(1));
    }

    void ctrlCWithoutSelectionKeepsTheClipboard() {
        Sweep(false);
        List().setFocus();
        QTest::keyClick(&List(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    }

    void itemsWithNothingToActOnAreOff() {
        RightClick(QPoint(5, 5));
        QTRY_VERIFY(Menu().isVisible());
        ExpectStates(false, false, false, false);
        // Opened by the mouse, no item is current until the pointer is on one.
        QCOMPARE(Menu().activeAction(), nullptr);
        Menu().hide();

        Sweep(false, false);
        RightClick(QPoint(5, List().viewport()->height() - 5));
        QTRY_VERIFY(Menu().isVisible());
        ExpectStates(false, true, false, true);
        List().selectRow(2);
        ExpectStates(true, true, false, true);
    }

    void keysOpenTheMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }

    void keysOpenTheMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        const bool busExpected = qEnvironmentVariableIsSet("PELNOR_EXPECT_ACCESSIBILITY");
        if (busExpected) {
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        }
        Sweep(false);
        List().setFocus();
        List().selectRow(2);
        QTRY_COMPARE(QApplication::focusWidget(), &List());
        const testing::ToldEvents told(QAccessible::Focus, QStringLiteral("列表菜单"));
        // Through the window, as the system delivers keys.
        QTest::keyClick(W().windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_VERIFY(Menu().isVisible());
        const QRect row = List().visualRect(List().model()->index(2, 0));
        QCOMPARE(Menu().pos(), List().viewport()->mapToGlobal(QPoint(row.left(), row.bottom())));
        // Opened by a key, its first item is current, and a screen reader
        // is told of it.
        QCOMPARE(Menu().activeAction(), Item(ListCommand::CopyRow));
        QVERIFY(!busExpected || QAccessible::isActive());
        QVERIFY2(!QAccessible::isActive() || told.names.contains(QStringLiteral("复制(C)")),
                 qPrintable(told.names.join('|')));
        QTest::keyClick(&Menu(), Qt::Key_C);
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("192.0.2.3\t12\t\t\t\t"));
    }

    void menuKeyOfTheXServerOpensTheMenuOnce() {
        // On X11 Qt makes a context menu event of the Menu key before the key
        // itself, which then goes to the open menu.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            PELNOR_QSKIP_NOT_THIS_RUN("needs an X server");
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            PELNOR_QSKIP(::pelnor::testing::NeedsTools, "xdotool is missing (package xdotool)");
        }
        Sweep(false);
        List().setFocus();
        List().selectRow(1);
        QTRY_COMPARE(QApplication::focusWidget(), &List());
        QSignalSpy opened(&Menu(), &QMenu::aboutToShow);
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"key", "Menu"}), 0);
        QTRY_VERIFY(Menu().isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(opened.count(), 1);
        QCOMPARE(Menu().activeAction(), Item(ListCommand::CopyRow));
        QTest::keyClick(&Menu(), Qt::Key_C);
        QTRY_COMPARE(QApplication::clipboard()->text(), QStringLiteral("192.0.2.2\t-1\t\t\t\t"));
    }

    void aSweepGoesOnWhileTheMenuShows() {
        // The menu opens at the second probe, is still open at the fourth and
        // copies what is listed so far; saving waits for the end.
        QStringList copied;
        echo_.During(2, [&] {
            RightClick(QPoint(5, 5));
            QVERIFY(Menu().isVisible());
            ExpectStates(false, true, true, false);
        });
        echo_.During(4, [&] {
            QVERIFY(Menu().isVisible());
            Item(ListCommand::CopyAll)->trigger();
            copied << QApplication::clipboard()->text();
            ExpectStates(false, true, true, false);
        });
        Sweep(false);
        QCOMPARE(copied, QStringList{Lines(AllRows.mid(0, 4))});
        QVERIFY(Menu().isVisible());
        ExpectStates(false, true, true, true);
        QCOMPARE(echo_.Calls().size(), std::size_t{4});
    }

    void savesCsvWithFieldsQuoted() {
        Sweep(false);
        W().Controls().AppendHostRow(Utf8ToText("主机,甲"), 0);
        W().Controls().SetHostCell(4, 1, Utf8ToText("say \"1\"\nms"));
        const QString path = scratch_ + "/名单.csv";
        QCOMPARE(SaveAs(path), QStringLiteral("192.0.2.1-4.csv"));
        QCOMPARE(
            FileBytes(path),
            QByteArray("\xEF\xBB\xBF") +
                QStringLiteral("IP地址,延迟(ms),MAC地址,厂商,主机名,变化\r\n192.0.2.1,0,,,,\r\n"
                               "192.0.2.2,-1,,,,\r\n192.0.2.3,12,,,,\r\n192.0.2.4,-1,,,,\r\n"
                               "\"主机,甲\",\"say \"\"1\"\"\nms\",,,,\r\n")
                    .toUtf8());
        QCOMPARE(Status(), QStringLiteral("已保存到 名单.csv，共 5 行。"));
        QVERIFY(QFile::remove(path));
        // The dialog remembered nothing in the user's settings.
        QCOMPARE(QDir(ConfigFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void failedSavesLeaveNoFile_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only") << "ro" << QString::fromLocal8Bit(std::strerror(EROFS));
        QTest::newRow("full") << "full" << QString::fromLocal8Bit(std::strerror(ENOSPC));
        QTest::newRow("gone") << "gone" << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("hard-linked")
            << "linked" << QString::fromUtf8(std::string_view(layout::HardLinkedFile));
    }

    void failedSavesLeaveNoFile() {
        QFETCH(QString, folder);
        QFETCH(QString, reason);
        const QString where = scratch_ + "/" + folder;
        if (folder == "linked") {
            QVERIFY(QDir().mkpath(where));
            QFile file(where + "/hosts.csv");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old");
            file.close();
            QCOMPARE(link(QFile::encodeName(file.fileName()).constData(),
                          QFile::encodeName(where + "/other.csv").constData()),
                     0);
        } else if (folder != "gone") {
            if (noMounts_) {
                PELNOR_QSKIP(::pelnor::testing::NeedsRoot, *noMounts_);
            }
            QVERIFY(QDir().mkpath(where));
            const std::string path = QFile::encodeName(where).toStdString();
            QVERIFY(folder == "ro" ? testing::MountReadOnly(path) : testing::MountFull(path));
        }
        Sweep(false);
        const QStringList before = QDir(where).entryList(QDir::Files);
        SaveAs(where + "/hosts.csv");
        QCOMPARE(Status(), "未能保存到 hosts.csv：" + reason);
        QCOMPARE(QDir(where).entryList(QDir::Files), before);
        if (folder == "linked") {
            QCOMPARE(FileBytes(where + "/hosts.csv"), QByteArray("old"));
        }
    }

    void menuAndItemsAreNamed() {
        const bool busExpected = qEnvironmentVariableIsSet("PELNOR_EXPECT_ACCESSIBILITY");
        if (busExpected) {
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        }
        Sweep(false);
        RightClick(QPoint(5, 5));
        QTRY_VERIFY(Menu().isVisible());
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(&Menu());
        QVERIFY(menu != nullptr);
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("列表菜单"));
        QStringList names;
        for (int i = 0; i < menu->childCount(); ++i) {
            if (menu->child(i)->role() == QAccessible::Separator) {
                names << QStringLiteral("-");
                continue;
            }
            QCOMPARE(menu->child(i)->role(), QAccessible::MenuItem);
            names << menu->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{"复制(C)", "复制全部(A)", "复制在线IP地址(I)", "另存为(S)…",
                                     "-", "显示详细信息(D)", "查询主机名(N)", "-", "唤醒主机(W)"}));
        // The wake item's submenu reads as its item does.
        QAccessibleInterface* wake =
            QAccessible::queryAccessibleInterface(Item(ListCommand::Wake)->menu());
        QVERIFY(wake != nullptr);
        QCOMPARE(wake->text(QAccessible::Name), QStringLiteral("唤醒主机(W)"));
        QVERIFY(!busExpected || QAccessible::isActive());
    }
};

int main(int argc, char** argv) {
    char folder[] = "/tmp/pelnor-config-XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        return 1;
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    ConfigFolder = QString::fromLocal8Bit(folder);
    int result = 0;
    {
        QApplication app(argc, argv);
        HostListMenuTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    testing::RemoveFolderTree(folder);
    return result;
}

#include "host_list_menu_test.moc"
