// The host list on its own: columns, look and the four list operations.
#include "ui/qt/host_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <string>

#include "tests/ui/shown_tip.h"
#include "ui/qt/fonts.h"

using namespace pelnor;

class HostListTest : public QObject {
    Q_OBJECT

  private slots:
    void columnsAndLook() {
        HostList list;
        QCOMPARE(list.columnCount(), 2);
        QCOMPARE(list.horizontalHeaderItem(0)->text(), QStringLiteral("IP地址"));
        QCOMPARE(list.horizontalHeaderItem(1)->text(), QStringLiteral("延迟(ms)"));
        QCOMPARE(list.columnWidth(0), 200);
        QCOMPARE(list.columnWidth(1), 80);
        QHeaderView* header = list.horizontalHeader();
        QVERIFY(!header->sectionsClickable());
        QVERIFY(header->sectionsMovable());
        QVERIFY(!list.isSortingEnabled());
        QVERIFY(list.showGrid());
        QVERIFY(list.verticalHeader()->isHidden());
        QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(list.font().pixelSize(), SimSunFont(14).pixelSize());
        QCOMPARE(list.iconSize(), QSize(16, 16));
        QCOMPARE(list.rowCount(), 0);
        QVERIFY(list.selectedItems().isEmpty());
    }

    void headerHeightFollowsItsTextsColumnsAndFont() {
        // The list keeps the header's hint while rows come; at each step it is
        // the one Qt's header works out for itself.
        HostList list;
        QHeaderView* header = list.horizontalHeader();
        const auto qtHint = [&] { return header->QHeaderView::sizeHint(); };
        const int first = qtHint().height();
        QCOMPARE(header->sizeHint(), qtHint());
        for (int row = 0; row < 40; ++row) {
            list.AppendHostRow("10.0.0." + std::to_string(row + 1), row % 2);
            list.SetHostCell(row, 1, std::to_string(row));
        }
        QCOMPARE(header->sizeHint(), qtHint());
        QCOMPARE(qtHint().height(), first);
        list.ShowDetailColumns(true);
        QCOMPARE(header->sizeHint(), qtHint());
        list.horizontalHeaderItem(1)->setText(QStringLiteral("延迟\n(ms)"));
        QCOMPARE(header->sizeHint(), qtHint());
        QVERIFY(qtHint().height() > first);
        list.horizontalHeaderItem(1)->setText(QStringLiteral("延迟(ms)"));
        QCOMPARE(header->sizeHint(), qtHint());
        list.setFont(SimSunFont(28));
        QCOMPARE(header->sizeHint(), qtHint());
        QVERIFY(qtHint().height() > first);
        list.ShowDetailColumns(false);
        QCOMPARE(header->sizeHint(), qtHint());
    }

    void clearAndAppend() {
        HostList list;
        list.ClearHostList();
        QCOMPARE(list.HostRowCount(), 0);
        QCOMPARE(list.AppendHostRow("10.0.0.1", 0), 0);
        QCOMPARE(list.AppendHostRow("10.0.0.2", 1), 1);
        list.ClearHostList();
        QCOMPARE(list.HostRowCount(), 0);
        QCOMPARE(list.AppendHostRow("10.0.0.3", 0), 0);
        QCOMPARE(list.item(0, 0)->text(), QStringLiteral("10.0.0.3"));
        QCOMPARE(list.item(0, 1)->text(), QString());
        QCOMPARE(list.item(0, 1)->textAlignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    }

    void icons_data() {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("answered") << 0 << 0 << true;
        QTest::newRow("no reply") << 1 << 1 << true;
        QTest::newRow("none") << -1 << -1 << false;
        QTest::newRow("below -1 counts as -1") << -5 << -1 << false;
        QTest::newRow("without a picture") << 7 << 7 << false;
    }

    void icons() {
        QFETCH(int, icon);
        QFETCH(int, stored);
        QFETCH(bool, shown);
        HostList list;
        list.AppendHostRow("10.0.0.1", icon);
        QCOMPARE(list.RowIcon(0), stored);
        QCOMPARE(!list.item(0, 0)->icon().isNull(), shown);
    }

    void setCell_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("cell00");
        QTest::addColumn<QString>("cell11");
        QTest::newRow("time of the last row") << 1 << 1 << "10.0.0.1"
                                              << "x";
        QTest::newRow("title") << 0 << 0 << "x"
                               << "";
        QTest::newRow("row past the end") << 2 << 1 << "10.0.0.1"
                                          << "";
        QTest::newRow("negative row") << -1 << 0 << "10.0.0.1"
                                      << "";
        QTest::newRow("column past the end") << 1 << 2 << "10.0.0.1"
                                             << "";
        QTest::newRow("negative column") << 0 << -1 << "10.0.0.1"
                                         << "";
    }

    void setCell() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, cell00);
        QFETCH(QString, cell11);
        HostList list;
        list.AppendHostRow("10.0.0.1", 0);
        list.AppendHostRow("10.0.0.2", 1);
        list.SetHostCell(row, column, "x");
        QCOMPARE(list.rowCount(), 2);
        QCOMPARE(list.columnCount(), 2);
        QCOMPARE(list.item(0, 0)->text(), cell00);
        QCOMPARE(list.item(1, 1)->text(), cell11);
    }

    void draggedColumnKeepsItsIndex() {
        HostList list;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.AppendHostRow("10.0.0.1", 0);
        list.horizontalHeader()->moveSection(1, 0);
        QCOMPARE(list.horizontalHeader()->logicalIndexAt(5), 1);
        list.SetHostCell(0, 1, "12");
        QCOMPARE(list.item(0, 1)->text(), QStringLiteral("12"));
        QCOMPARE(list.item(0, 0)->text(), QStringLiteral("10.0.0.1"));
        // On screen the time is now the leftmost cell.
        const QModelIndex leftmost = list.indexAt(QPoint(5, list.rowViewportPosition(0) + 2));
        QCOMPARE(leftmost.data().toString(), QStringLiteral("12"));
    }

    void manyRowsKeepTheirOrder() {
        HostList list;
        list.setGeometry(0, 0, 409, 121);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        for (int i = 1; i <= 255; ++i) {
            const int row = list.AppendHostRow("10.0.0." + std::to_string(i), i % 2);
            list.SetHostCell(row, 1, "-1");
        }
        QCOMPARE(list.HostRowCount(), 255);
        for (int i = 0; i < 255; ++i) {
            QCOMPARE(list.item(i, 0)->text(), QStringLiteral("10.0.0.%1").arg(i + 1));
        }
        QTRY_VERIFY(list.verticalScrollBar()->isVisible());
    }

    void tipsOnlyForCutTexts() {
        HostList list;
        list.setGeometry(0, 0, 409, 121);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const Text longTitle(60, 'w');
        list.AppendHostRow("10.0.0.1", 0);
        list.AppendHostRow(longTitle, 0);
        const QPoint shortCell = list.visualRect(list.model()->index(0, 0)).center();
        const QPoint longCell = list.visualRect(list.model()->index(1, 0)).center();

        QHelpEvent onLong(QEvent::ToolTip, longCell, list.viewport()->mapToGlobal(longCell));
        QApplication::sendEvent(list.viewport(), &onLong);
        QTRY_COMPARE(testing::ShownTipText(), QString::fromStdString(longTitle));

        QHelpEvent onShort(QEvent::ToolTip, shortCell, list.viewport()->mapToGlobal(shortCell));
        QApplication::sendEvent(list.viewport(), &onShort);
        QTRY_VERIFY(!QToolTip::isVisible());
    }
};

QTEST_MAIN(HostListTest)
#include "host_list_test.moc"
