// The window for a user who reads English (LANGUAGE=en): every caption,
// title, column and menu item English and inside its described place, and a
// sweep that says its summary in English.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <string>
// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "scan/catalogue_en.h"
#include "scan/catalogue_zh_cn.h"
#include "scan/scan.h"
#include "testbed/fake_ports.h"
#include "ui/layout/chosen_texts.h"
#include "ui/layout/host_list_menu.h"
#include "ui/layout/layout.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/qt_event_loop.h"
#include "ui/qt/start_program.h"
#include "ui/qt/window_builder.h"
#endif

using namespace pelnor;

namespace {

bool IsAscii(const QString& text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

// What a control's frame and decoration leave of its width for the text.
int Margin(const layout::ControlSpec& spec, const QWidget& widget) {
    switch (spec.kind) {
        case layout::Kind::Label:
            return layout::Has(spec, layout::ThinSunkenEdge) ? 2 : 0;
        case layout::Kind::PushButton:
            return 6;
        case layout::Kind::CheckBox:
            return widget.style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                   widget.style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
        case layout::Kind::GroupBox:
            return 2 * 8;
        default:
            return -1;
    }
}

QString CaptionOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        return group->title();
    }
    return {};
}

}  // namespace

class EnglishWindow : public QObject {
    Q_OBJECT

    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};

    // Each captioned row of a built window: English, and no wider than its
    // place; a failure names the text and its overrun for a translator.
    void CheckCaptions(const QWidget& window, const layout::WindowSpec& spec) {
        for (const layout::ControlSpec& row : spec.controls) {
            const auto* widget = window.findChild<QWidget*>(QString::fromUtf8(layout::NameOf(row)));
            QVERIFY(widget != nullptr);
            const int margin = Margin(row, *widget);
            if (margin < 0 || row.text.empty()) {
                continue;
            }
            QString caption = CaptionOf(widget);
            // The status line holds the default range's text by now.
            if (row.control != Control::在线主机数) {
                QCOMPARE(caption, QString::fromUtf8(layout::InChosen(row.text)));
            }
            QVERIFY2(IsAscii(caption), qPrintable(caption));
            caption.remove(QLatin1Char('&'));
            const int width = widget->fontMetrics().horizontalAdvance(caption);
            const int room = row.place.width - margin;
            QVERIFY2(width <= room,
                     qPrintable(QStringLiteral("Qt: \"%1\" (%2) is %3 px wider than its %4 px")
                                    .arg(caption, QString::fromUtf8(layout::NameOf(row)))
                                    .arg(width - room)
                                    .arg(room)));
        }
    }

  private slots:
    void initTestCase() {
        ChooseUsersLanguage();
        QVERIFY(&catalogue::Chosen() == &catalogue::English);
        CreateScanGlobals();
    }
    void cleanupTestCase() {
        ReleaseScanGlobals();
        catalogue::Choose(catalogue::Chinese);
    }

    void theMainWindowsCaptionsAreEnglishAndFit() {
        MainWindow window(echo_, addresses_, QtEventPort());
        window.show();
        CheckCaptions(window, layout::MainWindow);
        auto* list = window.WidgetOf<HostList>(Control::列表);
        QCOMPARE(list->horizontalHeaderItem(0)->text(), QStringLiteral("IP address"));
        QCOMPARE(list->horizontalHeaderItem(1)->text(), QStringLiteral("Time (ms)"));
        QCOMPARE(window.WidgetOf<QLabel>(Control::在线主机数)->text(),
                 QStringLiteral("Local IP: 192.0.2.23"));
    }

    // The status line's sentences at their longest numbers and addresses.
    void theStatusSentencesFitTheStatusLine() {
        MainWindow window(echo_, addresses_, QtEventPort());
        const auto* status = window.WidgetOf<QLabel>(Control::在线主机数);
        const auto t = [](catalogue::Key key) { return std::string(catalogue::Utf8(key)); };
        using K = catalogue::Key;
        const std::string widest = "255.255.255.255";
        const std::string sentences[] = {
            t(K::Starting),
            t(K::Connecting) + widest + t(K::Ellipsis),
            t(K::BlankStart),
            t(K::BlankEnd),
            t(K::DoneAnswering) + "255" + t(K::FullStop),
            t(K::DoneSearched) + "255" + t(K::FullStop),
            t(K::StoppedAnswering) + "255" + t(K::FullStop),
            t(K::StoppedSearched) + "255" + t(K::FullStop),
            t(K::Pinging),
            t(K::EmptyHost),
            t(K::AttemptBefore) + "99" + t(K::AttemptAfter),
            t(K::NotOnline),
            t(K::DoneBefore) + "99" + t(K::DoneAverage) + "9999" + t(K::DoneAfter),
            t(K::NoIcmp),
            t(K::LocalAddress) + widest,
            t(K::NoLocalAddress),
            t(K::LookingUpNames),
            t(K::NamesFoundBefore) + "255" + t(K::NamesFoundAfter),
        };
        const int room = layout::SpecOf(Control::在线主机数).place.width - 2;
        for (const std::string& sentence : sentences) {
            const int width =
                status->fontMetrics().horizontalAdvance(QString::fromStdString(sentence));
            QVERIFY2(
                width <= room,
                qPrintable(QStringLiteral("Qt: \"%1\" is %2 px wider than the status line's %3 px")
                               .arg(QString::fromStdString(sentence))
                               .arg(width - room)
                               .arg(room)));
        }
    }

    void theAboutWindowIsEnglish() {
        QWidget about;
        BuildWindow(about, layout::AboutWindow, [](const layout::ControlSpec&, QWidget*) {});
        QCOMPARE(about.windowTitle(), QStringLiteral("About"));
        CheckCaptions(about, layout::AboutWindow);
        const QString help = QString::fromUtf8(layout::InChosen(layout::HelpText));
        QVERIFY(help.startsWith(QStringLiteral("Program: Pelnor\r\nVersion: v")));
        QVERIFY(IsAscii(help));
    }

    void theMenuIsEnglishWithTheChineseAccessKeys() {
        const char keys[] = {'C', 'A', 'I', 'S', 'D', 'N', 'W'};
        for (std::size_t i = 0; i < layout::HostListMenu.size(); ++i) {
            const std::string_view text = layout::HostListMenu[i].text;
            QVERIFY2(IsAscii(QString::fromUtf8(text)), text.data());
            QCOMPARE(layout::AccessKeyOf(text), keys[i]);
        }
    }

    // An English sweep, then a Chinese one in the same process: each window
    // says its own language's summary.
    void eachSweepEndsWithItsLanguagesSummary() {
        const auto sweep = [this] {
            MainWindow window(echo_, addresses_, QtEventPort());
            window.show();
            window.Controls().WriteText(Control::起始地址, "192.0.2.1");
            window.Controls().WriteText(Control::终止地址, "192.0.2.3");
            window.WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(false);
            QTest::mouseClick(window.WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
            return window.WidgetOf<QLabel>(Control::在线主机数)->text();
        };
        QCOMPARE(sweep(), QStringLiteral("Done, hosts searched: 3."));
        catalogue::Choose(catalogue::Chinese);
        QCOMPARE(sweep(), QStringLiteral("搜索完成，此次搜索主机数：3。"));
        catalogue::Choose(catalogue::English);
        QCOMPARE(sweep(), QStringLiteral("Done, hosts searched: 3."));
    }
};

QTEST_MAIN(EnglishWindow)
#include "english_window_test.moc"
