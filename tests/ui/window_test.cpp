// The main window: layout, initial state, input rules, address boxes, the
// progress bar, access keys and closing during a sweep, on fake ports.
#include <QtTest/qtestspontaneevent.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>
#include <map>
#include <memory>
#include <optional>

// moc cannot read the control names' identifiers; it needs none of these.
#ifndef Q_MOC_RUN
#include "core/text_codec.h"
#include "scan/scan.h"
#include "scan/scan_globals.h"
#include "testbed/fake_ports.h"
#include "testbed/paste_cases.h"
#include "testbed/said.h"
#include "tests/ui/shown_tip.h"
#include "tests/ui/told_events.h"
#include "ui/layout/layout.h"
#include "ui/qt/address_box.h"
#include "ui/qt/artwork.h"
#include "ui/qt/control_skin.h"
#include "ui/qt/edit_box.h"
#include "ui/qt/from_layout.h"
#include "ui/qt/host_list.h"
#include "ui/qt/main_window.h"
#include "ui/qt/progress_box.h"
#include "ui/qt/qt_event_loop.h"
#endif

using namespace pelnor;

namespace {

QString Q(const Text& text) {
    return QString::fromUtf8(TextToUtf8(text));
}
Text T(const QString& text) {
    return Utf8ToText(text.toStdString());
}

// The control that holds the focus; a field stands for its address box.
QString FocusedControl() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return {};
    }
    if (qobject_cast<AddressField*>(focus) != nullptr) {
        focus = focus->parentWidget();
    }
    return focus->objectName();
}

// Keys for the address box: '\b' Backspace, '<' Left, '>' Right, others typed.
// The Qt class that builds a control of the layout.
const char* ClassOf(const layout::ControlSpec& spec) {
    switch (spec.kind) {
        case layout::Kind::Label:
            return layout::Has(spec, layout::EtchedText) ? "pelnor::EtchedLabel" : "QLabel";
        case layout::Kind::AddressBox:
            return "pelnor::AddressBox";
        case layout::Kind::EditBox:
            return "pelnor::EditBox";
        case layout::Kind::TextBox:
            return "QPlainTextEdit";
        case layout::Kind::GroupBox:
            return "QGroupBox";
        case layout::Kind::HostList:
            return "pelnor::HostList";
        case layout::Kind::CheckBox:
            return "QCheckBox";
        case layout::Kind::ProgressBar:
            return "QProgressBar";
        case layout::Kind::PushButton:
            return "QPushButton";
        case layout::Kind::PictureButton:
            return "pelnor::PictureButton";
    }
    return "";
}

void TypeIntoFocus(const QString& keys) {
    for (QChar c : keys) {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus != nullptr);
        if (c == QChar('\b')) {
            QTest::keyClick(focus, Qt::Key_Backspace);
        } else if (c == QChar('<')) {
            QTest::keyClick(focus, Qt::Key_Left);
        } else if (c == QChar('>')) {
            QTest::keyClick(focus, Qt::Key_Right);
        } else {
            QTest::keyClicks(focus, QString(c));
        }
    }
}

// Once the About window shows, runs whileOpen on it, lets the event loop
// turn a few times, runs beforeClose and closes the window.
class AboutWatcher {
  public:
    explicit AboutWatcher(std::function<void(QWidget*)> whileOpen,
                          std::function<void()> beforeClose = {})
        : whileOpen_(std::move(whileOpen)), beforeClose_(std::move(beforeClose)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Tick(); });
        poll_.start(5);
    }

    int opened = 0;

  private:
    void Tick() {
        QWidget* about = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible() && top->windowTitle() == QStringLiteral("关于：")) {
                about = top;
            }
        }
        if (about == nullptr) {
            return;
        }
        if (ticks_++ == 0) {
            ++opened;
            whileOpen_(about);
        } else if (ticks_ > 3) {
            if (beforeClose_) {
                beforeClose_();
            }
            about->close();
            ticks_ = 0;
        }
    }

    std::function<void(QWidget*)> whileOpen_;
    std::function<void()> beforeClose_;
    QTimer poll_;
    int ticks_ = 0;
};

}  // namespace

// The captions that a label showed, one per paint.
class PaintRecorder final : public QObject {
  public:
    explicit PaintRecorder(QLabel* label) : label_(label) { label->installEventFilter(this); }
    ~PaintRecorder() override { label_->removeEventFilter(this); }

    QStringList shown;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            shown.append(label_->text());
        }
        return false;
    }

  private:
    QLabel* label_;
};

class WindowTest : public QObject {
    Q_OBJECT

  private:
    testing::ScriptedEcho echo_;
    testing::FixedAddresses addresses_{testing::DocumentationAddresses};
    std::unique_ptr<MainWindow> window_;

    MainWindow& W() { return *window_; }
    template <typename T>
    T* Find(const QString& name) {
        return W().findChild<T*>(name);
    }

  private slots:
    void initTestCase() { CreateScanGlobals(); }
    void cleanupTestCase() { ReleaseScanGlobals(); }

    void init() {
        echo_ = testing::ScriptedEcho();
        window_ = std::make_unique<MainWindow>(echo_, addresses_, QtEventPort());
        W().show();
        W().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&W()));
    }
    void cleanup() { window_.reset(); }

    void layout_data() {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("place");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        // What the default range writes over the design-time contents.
        const std::map<std::string_view, QString> filled = {
            {"起始地址", QStringLiteral("192.0.2.1")},
            {"终止地址", QStringLiteral("192.0.2.255")},
            {"在线主机数", QStringLiteral("本机IP：192.0.2.23")},
        };
        for (const layout::ControlSpec& spec : layout::MainWindow.controls) {
            const std::string name(layout::NameOf(spec));
            const QString parent =
                QString::fromUtf8(spec.parent.empty() ? layout::MainWindow.name : spec.parent);
            const auto text = filled.find(name);
            QTest::newRow(name.c_str())
                << parent
                << QRect(spec.place.left, spec.place.top, spec.place.width, spec.place.height)
                << (text != filled.end() ? text->second : QString::fromUtf8(spec.text))
                << QString::fromLatin1(ClassOf(spec));
        }
    }

    void layout() {
        QFETCH(QString, parent);
        QFETCH(QRect, place);
        QFETCH(QString, text);
        QFETCH(QString, kind);
        const QString name = QString::fromUtf8(QTest::currentDataTag());
        auto* control = Find<QWidget>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QVERIFY2(control->inherits(qPrintable(kind)), control->metaObject()->className());
        const bool edit = kind == QLatin1String("pelnor::EditBox");
        QCOMPARE(control->parentWidget()->objectName(), parent);
        QVERIFY(control->isVisible());
        if (edit) {
            // A one-line box is at least its font's height plus two edges.
            place.setHeight(std::max(place.height(), control->fontMetrics().height() + 4));
        }
        QCOMPARE(control->geometry(), place);

        QString shown;
        if (auto* box = qobject_cast<AddressBox*>(control)) {
            shown = Q(box->ReadText());
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            shown = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            shown = button->text();
        } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
            shown = line->text();
        } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
            shown = group->title();
        }
        QCOMPARE(shown, text);
    }

    void windowSettings() {
        QCOMPARE(W().windowTitle(), QStringLiteral("Pelnor"));
        QCOMPARE(W().size(), QSize(452, 330));
        QCOMPARE(W().minimumSize(), W().maximumSize());
        const Qt::WindowFlags flags = W().windowFlags();
        QVERIFY(flags & Qt::WindowMinimizeButtonHint);
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
        QVERIFY(!(flags & Qt::WindowStaysOnTopHint));
        QCOMPARE(W().windowType(), Qt::Window);
        QVERIFY(!W().windowIcon().isNull());
        // Centred by the classic outer size of 458 x 355.
        const QRect desk = W().screen()->geometry();
        QCOMPARE(W().pos(), QPoint(desk.left() + (desk.width() - 458) / 2,
                                   desk.top() + (desk.height() - 355) / 2));
    }

    void initialState() {
        QCOMPARE(Q(W().Controls().ReadText(Control::在线主机数)),
                 QStringLiteral("本机IP：192.0.2.23"));
        QVERIFY(!W().WidgetOf<QPushButton>(Control::停止搜索)->isEnabled());
        QVERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QVERIFY(W().WidgetOf<QPushButton>(Control::Ping)->isEnabled());
        QVERIFY(W().WidgetOf<QCheckBox>(Control::显示在线主机)->isChecked());
        QCOMPARE(W().Controls().IsChecked(Control::显示在线主机), 1);
        QCOMPARE(W().WidgetOf<ProgressBox>(Control::进度)->value(),
                 W().WidgetOf<ProgressBox>(Control::进度)->minimum());
        QCOMPARE(W().WidgetOf<ProgressBox>(Control::进度)->minimum(), 1);
        QCOMPARE(W().WidgetOf<ProgressBox>(Control::进度)->maximum(), 100);
        QVERIFY(!W().WidgetOf<ProgressBox>(Control::进度)->isTextVisible());
        QCOMPARE(W().Controls().ReadProgressPosition(), 0);
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->rowCount(), 0);
        QVERIFY(W().WidgetOf<HostList>(Control::列表)->selectedItems().isEmpty());
        for (auto* button :
             {W().WidgetOf<QPushButton>(Control::Ping), W().WidgetOf<QPushButton>(Control::搜索),
              W().WidgetOf<QPushButton>(Control::停止搜索)}) {
            QVERIFY(!button->isDefault());
            QVERIFY(!button->autoDefault());
        }
        QCOMPARE(W().Named<QAbstractButton>(layout::HelpButton)->focusPolicy() & Qt::TabFocus, 0);
    }

    void controlSettings() {
        // Labels: one line, left and vertically centred; only the status line
        // and the version label have a thin sunken border.
        for (QLabel* label : W().findChildren<QLabel*>()) {
            const QString name = label->objectName();
            QCOMPARE(label->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
            QVERIFY2(!label->wordWrap(), qPrintable(name));
            const bool framed =
                name == QStringLiteral("在线主机数") || name == QStringLiteral("版本");
            QCOMPARE(label->frameShape(), framed ? QFrame::Panel : QFrame::NoFrame);
            if (framed) {
                QCOMPARE(label->frameShadow(), QFrame::Sunken);
                QCOMPARE(label->lineWidth(), 1);
            }
        }
        QCOMPARE(Find<QLabel>(QStringLiteral("版本"))->font().pixelSize(), 12);
        QCOMPARE(W().WidgetOf<EditBox>(Control::延迟)->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        QCOMPARE(W().WidgetOf<EditBox>(Control::网络地址)->alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignLeft);
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->frameShape(), QFrame::Panel);
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->frameShadow(), QFrame::Sunken);
        // The creation handler gave the help button its picture and switched
        // the skin on with scheme 1.
        auto* help = qobject_cast<PictureButton*>(W().Named<QAbstractButton>(layout::HelpButton));
        QVERIFY(help != nullptr);
        QCOMPARE(help->picture().toImage(), HelpButtonPicture().toImage());
        const QImage search = W().WidgetOf<QPushButton>(Control::搜索)->grab().toImage();
        QCOMPARE(search.pixelColor(search.width() / 2, 0), SkinFrameColour(1));
    }

    void tabCycle() {
        W().WidgetOf<AddressBox>(Control::起始地址)->setFocus(Qt::TabFocusReason);
        QCOMPARE(FocusedControl(), QStringLiteral("起始地址"));
        const QStringList forward = {"终止地址", "延迟", "列表", "显示在线主机", "网络地址",
                                     "连通次数", "Ping", "搜索", "起始地址"};
        for (const QString& expected : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(FocusedControl(), expected);
        }
        // The disabled Stop button is skipped until it is enabled.
        W().Controls().SetDisabled(Control::停止搜索, 0);
        W().WidgetOf<QPushButton>(Control::搜索)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(FocusedControl(), QStringLiteral("停止搜索"));
        // Backwards from the third field of the end box leaves the box.
        W().WidgetOf<AddressBox>(Control::终止地址)->Field(2)->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(FocusedControl(), QStringLiteral("起始地址"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(FocusedControl(), QStringLiteral("停止搜索"));
    }

    void typing_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("delay filters and stops at 5") << "延迟"
                                                      << "12a.+-34567"
                                                      << "12-34";
        QTest::newRow("count filters and stops at 2") << "连通次数"
                                                      << "x9.-7"
                                                      << "9-";
        QTest::newRow("host takes anything") << "网络地址"
                                             << "Host-1.example/+a"
                                             << "Host-1.example/+a";
    }

    void typing() {
        QFETCH(QString, box);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        auto* edit = Find<EditBox>(box);
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, keys);
        QCOMPARE(edit->text(), expected);
    }

    void typingLimitAndLongWrites() {
        // 100 characters typed into the host box, the 101st refused.
        auto* host = W().WidgetOf<EditBox>(Control::网络地址);
        host->clear();
        host->setFocus();
        QTest::keyClicks(host, QString(101, QChar('h')));
        QCOMPARE(host->text().size(), 100);
        // Programs may write longer texts than typing allows; they come back whole,
        // refuse more typing and may still shrink.
        W().Controls().WriteText(Control::延迟, "2147483648");
        QCOMPARE(W().Controls().ReadText(Control::延迟), Text("2147483648"));
        W().WidgetOf<EditBox>(Control::延迟)->setFocus();
        W().WidgetOf<EditBox>(Control::延迟)->end(false);
        QTest::keyClick(W().WidgetOf<EditBox>(Control::延迟), Qt::Key_1);
        QCOMPARE(W().WidgetOf<EditBox>(Control::延迟)->text(), QStringLiteral("2147483648"));
        QTest::keyClick(W().WidgetOf<EditBox>(Control::延迟), Qt::Key_Backspace);
        QCOMPARE(W().WidgetOf<EditBox>(Control::延迟)->text(), QStringLiteral("214748364"));
        // The count box keeps what it holds; nothing rewrites it on leaving.
        W().Controls().WriteText(Control::连通次数, "-0x");
        W().WidgetOf<EditBox>(Control::连通次数)->setFocus();
        W().WidgetOf<EditBox>(Control::网络地址)->setFocus();
        QCOMPARE(W().WidgetOf<EditBox>(Control::连通次数)->text(), QStringLiteral("-0x"));
        QCOMPARE(W().WidgetOf<EditBox>(Control::连通次数)->alignment() & Qt::AlignHCenter,
                 Qt::AlignHCenter);
    }

    void pasteIsNotFiltered() {
        auto* delay = W().WidgetOf<EditBox>(Control::延迟);
        delay->clear();
        delay->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("ab"));
        QTest::keyClick(delay, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(delay->text(), QStringLiteral("ab"));
        // Leaving the box turns letters into its empty value.
        W().WidgetOf<EditBox>(Control::网络地址)->setFocus();
        QCOMPARE(delay->text(), QString());
        // A paste is cut to the length limit, also into the middle.
        delay->setFocus();
        QApplication::clipboard()->setText(QStringLiteral("123456"));
        QTest::keyClick(delay, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(delay->text(), QStringLiteral("12345"));
        QCOMPARE(delay->cursorPosition(), 5);
        auto* count = W().WidgetOf<EditBox>(Control::连通次数);
        count->setText(QStringLiteral("7"));
        count->setFocus();
        count->setCursorPosition(0);
        QApplication::clipboard()->setText(QStringLiteral("x9"));
        QTest::keyClick(count, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(count->text(), QStringLiteral("x7"));
        QCOMPARE(count->cursorPosition(), 1);
    }

    void delayOnLeave_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCaret");
        QTest::newRow("above 32767") << "40000" << 2 << "32767" << 2;
        QTest::newRow("below -32768") << "-40000" << 6 << "-32768" << 6;
        QTest::newRow("leading zeros") << "007" << 1 << "7" << 1;
        QTest::newRow("zero") << "0" << 1 << "" << 0;
        QTest::newRow("minus zero") << "-0" << 2 << "" << 0;
        QTest::newRow("letters") << "abc" << 3 << "" << 0;
        QTest::newRow("digits then letters") << "12ab" << 1 << "12" << 1;
        QTest::newRow("blanks first") << "  25" << 4 << "25" << 2;
        QTest::newRow("unchanged keeps caret") << "250" << 1 << "250" << 1;
        QTest::newRow("empty") << "" << 0 << "" << 0;
        QTest::newRow("long number") << "99999999999" << 3 << "32767" << 3;
    }

    void delayOnLeave() {
        QFETCH(QString, content);
        QFETCH(int, caret);
        QFETCH(QString, expected);
        QFETCH(int, expectedCaret);
        auto* delay = W().WidgetOf<EditBox>(Control::延迟);
        delay->WriteContent(content);
        delay->setFocus();
        delay->setCursorPosition(caret);
        QTest::keyClick(delay, Qt::Key_Tab);
        QCOMPARE(FocusedControl(), QStringLiteral("列表"));
        QCOMPARE(delay->text(), expected);
        QCOMPARE(delay->cursorPosition(), expectedCaret);
    }

    void windowKeys() {
        // Esc does not close, Enter does not move the focus, F1 opens nothing.
        auto* delay = W().WidgetOf<EditBox>(Control::延迟);
        delay->setFocus();
        const int windows = QApplication::topLevelWidgets().size();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_F1}) {
            QTest::keyClick(delay, key);
            QVERIFY(W().isVisible());
            QCOMPARE(QApplication::focusWidget(), delay);
        }
        QTest::keyClick(&W(), Qt::Key_Escape);
        QVERIFY(W().isVisible());
        QCOMPARE(QApplication::topLevelWidgets().size(), windows);
        QVERIFY(echo_.Calls().empty());
    }

    void addressWrite_data() {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("read");
        QTest::newRow("plain") << "10.0.0.1"
                               << "10.0.0.1";
        QTest::newRow("above 255 blanks") << "10.0.0.300"
                                          << "";
        QTest::newRow("negative blanks") << "10.-1.0.1"
                                         << "";
        QTest::newRow("blanks around dots and ends") << "  10 . 0 .0. 1  "
                                                     << "10.0.0.1";
        QTest::newRow("fourth part cut at its digits") << "10.0.0.4.5"
                                                       << "10.0.0.4";
        QTest::newRow("part without digits reads 0") << "10.x.0.7"
                                                     << "10.0.0.7";
        QTest::newRow("too few dots") << "10.0.0"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
    }

    void addressWrite() {
        QFETCH(QString, written);
        QFETCH(QString, read);
        for (Control box : {Control::起始地址, Control::终止地址}) {
            W().Controls().WriteText(box, "1.2.3.4");
            W().Controls().WriteText(box, T(written));
            QCOMPARE(Q(W().Controls().ReadText(box)), read);
        }
        if (read.isEmpty()) {
            for (int i = 0; i < 4; ++i) {
                QCOMPARE(W().WidgetOf<AddressBox>(Control::起始地址)->Field(i)->text(), QString());
            }
        }
    }

    void addressRead_data() {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("read");
        QTest::newRow("all blank") << QStringList{"", "", "", ""} << "";
        QTest::newRow("first two") << QStringList{"192", "168", "", ""} << "192.168.0.0";
        QTest::newRow("last only") << QStringList{"", "", "", "40"} << "0.0.0.40";
        QTest::newRow("leading zeros") << QStringList{"010", "0", "00", "7"} << "10.0.0.7";
    }

    void addressRead() {
        QFETCH(QStringList, fields);
        QFETCH(QString, read);
        for (int i = 0; i < 4; ++i) {
            W().WidgetOf<AddressBox>(Control::终止地址)->Field(i)->setText(fields.at(i));
        }
        QCOMPARE(Q(W().Controls().ReadText(Control::终止地址)), read);
    }

    void addressTyping_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("read");
        QTest::newRow("dots move on") << "10.0.0.1"
                                      << "10.0.0.1";
        QTest::newRow("third digit moves on") << "192168001020"
                                              << "192.168.1.20";
        QTest::newRow("above 255 on leaving") << "300.1.999.4"
                                              << "255.1.255.4";
        QTest::newRow("only digits") << "1a2+ 3"
                                     << "12.3.0.0";
        QTest::newRow("dot in empty field stays") << ".5"
                                                  << "5.0.0.0";
        QTest::newRow("backspace goes back") << "10.2\b\b\b7"
                                             << "17.0.0.0";
        QTest::newRow("arrows cross fields") << "1.2<<9>>8"
                                             << "19.28.0.0";
        QTest::newRow("fourth field keeps three") << "1.2.3.1234"
                                                  << "1.2.3.123";
    }

    void addressTyping() {
        QFETCH(QString, keys);
        QFETCH(QString, read);
        W().Controls().WriteText(Control::起始地址, "");
        W().WidgetOf<AddressBox>(Control::起始地址)->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(),
                 W().WidgetOf<AddressBox>(Control::起始地址)->Field(0));
        TypeIntoFocus(keys);
        W().WidgetOf<EditBox>(Control::延迟)->setFocus();
        QCOMPARE(Q(W().Controls().ReadText(Control::起始地址)), read);
    }

    void addressFieldsAreNamedAndMarked() {
        for (int i = 0; i < 4; ++i) {
            AddressField* field = W().WidgetOf<AddressBox>(Control::起始地址)->Field(i);
            QVERIFY(!field->accessibleName().isEmpty());
            QVERIFY(field->property("pelnorAddressField").toBool());
            QCOMPARE(field->focusPolicy() & Qt::TabFocus, 0);
        }
        QCOMPARE(W().WidgetOf<AddressBox>(Control::起始地址)->accessibleName(),
                 QStringLiteral("起始地址"));
        // Pasting letters into a field is refused; it holds digits only.
        AddressField* first = W().WidgetOf<AddressBox>(Control::起始地址)->Field(0);
        first->setFocus();
        first->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("x1"));
        QTest::keyClick(first, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(first->text(), QStringLiteral("192"));
    }

    void progress_data() {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("read");
        QTest::addColumn<bool>("empty");
        QTest::addColumn<bool>("full");
        QTest::newRow("maximum 0, position 1") << 0 << 1 << 1 << true << false;
        QTest::newRow("position 0") << 100 << 0 << 0 << true << false;
        QTest::newRow("position past maximum") << 254 << 300 << 300 << false << true;
        QTest::newRow("above 32767") << 100 << 40000 << 32767 << false << true;
        QTest::newRow("negative") << 100 << -5 << 0 << true << false;
        QTest::newRow("maximum above 32767") << 70000 << 32767 << 32767 << false << true;
        QTest::newRow("negative maximum") << -3 << 0 << 0 << true << false;
        QTest::newRow("maximum 1") << 1 << 1 << 1 << true << false;
        QTest::newRow("half way") << 101 << 51 << 51 << false << false;
    }

    void progress() {
        QFETCH(int, maximum);
        QFETCH(int, position);
        QFETCH(int, read);
        QFETCH(bool, empty);
        QFETCH(bool, full);
        W().Controls().WriteProgressMaximum(maximum);
        W().Controls().WriteProgressPosition(position);
        QCOMPARE(W().Controls().ReadProgressPosition(), read);
        const QProgressBar* bar = W().WidgetOf<ProgressBox>(Control::进度);
        // Never the busy indicator of an empty range.
        QVERIFY(bar->maximum() > bar->minimum());
        QCOMPARE(bar->value() == bar->minimum(), empty);
        QCOMPARE(bar->value() == bar->maximum(), full);
    }

    void accessKeys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<int>("probes");
        const int alt = Qt::AltModifier;
        QTest::newRow("Alt+S searches") << int(Qt::Key_S) << alt << "" << 3;
        QTest::newRow("Alt+S on a disabled Search") << int(Qt::Key_S) << alt << "搜索" << 0;
        QTest::newRow("Ctrl+Alt+S") << int(Qt::Key_S) << int(alt | Qt::ControlModifier) << "" << 0;
        QTest::newRow("Shift+Alt+S") << int(Qt::Key_S) << int(alt | Qt::ShiftModifier) << "" << 0;
        QTest::newRow("Alt+P pings") << int(Qt::Key_P) << alt << "" << 2;
        QTest::newRow("Alt+P on a disabled Ping") << int(Qt::Key_P) << alt << "Ping" << 0;
        QTest::newRow("S alone types") << int(Qt::Key_S) << 0 << "" << 0;
    }

    void accessKeys() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, disabled);
        QFETCH(int, probes);
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.3");
        W().Controls().WriteText(Control::连通次数, "2");
        W().Controls().WriteText(Control::网络地址, "192.0.2.9");
        if (!disabled.isEmpty()) {
            Find<QWidget>(disabled)->setEnabled(false);
        }
        W().WidgetOf<EditBox>(Control::网络地址)->setFocus();
        QTest::keyClick(W().WidgetOf<EditBox>(Control::网络地址), Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QCOMPARE(static_cast<int>(echo_.Calls().size()), probes);
    }

    void altTypesNothing_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("types");
        QTest::addColumn<int>("probes");
        const int alt = Qt::AltModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const struct {
            const char* name;
            int key;
            int modifiers;
            const char* text;
            bool types;
            int probes;
        } combinations[] = {
            {"5 alone", Qt::Key_5, 0, "5", true, 0},
            {"Alt+5", Qt::Key_5, alt, "5", false, 0},
            {"Alt+A", Qt::Key_A, alt, "a", false, 0},
            {"Shift+Alt+S", Qt::Key_S, alt | shift, "S", false, 0},
            {"Ctrl+Alt+5", Qt::Key_5, alt | ctrl, "5", false, 0},
            {"Ctrl+Shift+Alt+P", Qt::Key_P, alt | ctrl | shift, "P", false, 0},
            {"Alt+S searches", Qt::Key_S, alt, "s", false, 2},
        };
        // the address box by its fourth field
        for (const char* box : {"延迟", "连通次数", "网络地址", "起始地址"}) {
            for (const auto& c : combinations) {
                QTest::addRow("%s %s", box, c.name)
                    << QString::fromUtf8(box) << c.key << c.modifiers << QString::fromUtf8(c.text)
                    << c.types << c.probes;
            }
        }
    }

    void altTypesNothing() {
        // While Alt is held no key types into a box; the access keys still act.
        QFETCH(QString, box);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(bool, types);
        QFETCH(int, probes);
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.2");
        QLineEdit* edit = Find<EditBox>(box);
        if (edit == nullptr) {
            edit = W().WidgetOf<AddressBox>(Control::起始地址)->Field(3);
        }
        edit->setFocus();
        edit->end(false);
        const QString before = edit->text();
        const auto held = Qt::KeyboardModifiers(modifiers);
        QTest::sendKeyEvent(QTest::Press, edit, Qt::Key(key), text, held);
        QTest::sendKeyEvent(QTest::Release, edit, Qt::Key(key), text, held);
        QCOMPARE(edit->text(), types ? before + text : before);
        QCOMPARE(static_cast<int>(echo_.Calls().size()), probes);
    }

    void pastingAnAddress_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("read");
        QTest::addColumn<bool>("whole");
        for (const testing::PasteCase& row : testing::PasteCases) {
            QTest::newRow(row.name) << row.field << QString::fromUtf8(row.pasted)
                                    << QString::fromUtf8(row.read) << row.whole;
        }
    }

    void pastingAnAddress() {
        // A whole dotted address fills all four fields; other pastes go into
        // the field by its own rules.
        QFETCH(int, field);
        QFETCH(QString, pasted);
        QFETCH(QString, read);
        QFETCH(bool, whole);
        W().Controls().WriteText(Control::起始地址, testing::BeforePaste);
        AddressField* target = W().WidgetOf<AddressBox>(Control::起始地址)->Field(field);
        target->setFocus();
        target->selectAll();
        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Q(W().WidgetOf<AddressBox>(Control::起始地址)->ReadText()), read);
        // A whole address leaves the caret at the end of the last field.
        QCOMPARE(QApplication::focusWidget(),
                 whole ? W().WidgetOf<AddressBox>(Control::起始地址)->Field(3) : target);
        W().Controls().WriteText(Control::起始地址, testing::BeforePaste);
        target->setFocus();
        target->selectAll();
        QTest::keyClick(target, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(Q(W().WidgetOf<AddressBox>(Control::起始地址)->ReadText()), read);
    }

    void stopKey() {
        // Alt+E presses Stop only while it is enabled.
        RunFlag = 1;
        W().WidgetOf<AddressBox>(Control::起始地址)->Field(1)->setFocus();
        QTest::keyClick(W().WidgetOf<AddressBox>(Control::起始地址)->Field(1), Qt::Key_E,
                        Qt::AltModifier);
        QCOMPARE(RunFlag, 1);
        W().Controls().SetDisabled(Control::停止搜索, 0);
        QTest::keyClick(W().WidgetOf<AddressBox>(Control::起始地址)->Field(1), Qt::Key_E,
                        Qt::AltModifier);
        QCOMPARE(RunFlag, 0);
    }

    void stopDuringSweepByMouse() {
        // Stop pressed while the second address is probed: the third is still
        // probed, then the sweep ends with its stopped summary.
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.9");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(false);
        echo_.During(2, [this] {
            QTimer::singleShot(0, this, [this] {
                QTest::mouseClick(W().WidgetOf<QPushButton>(Control::停止搜索), Qt::LeftButton);
            });
        });
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        QCOMPARE(echo_.Calls().size(), std::size_t{3});
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->rowCount(), 3);
        QCOMPARE(W().WidgetOf<QLabel>(Control::在线主机数)->text(),
                 QString::fromStdString(testing::SweepSummary(texts::StoppedSearched, 3)));
        QVERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QVERIFY(!W().WidgetOf<QPushButton>(Control::停止搜索)->isEnabled());
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->RowIcon(0), 1);
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->item(2, 1)->text(), QStringLiteral("-1"));
    }

    void paintsByTheFrame() {
        // 255 probes that answer at once: the status line is painted at most
        // once a frame while they run, not once a row, and last with the
        // summary over the whole list.
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.255");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(false);
        PaintRecorder status(W().WidgetOf<QLabel>(Control::在线主机数));
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        const qint64 frames = clock.elapsed() / layout::PaintFrameMs + 1;
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->rowCount(), 255);
        // One paint per frame begun, and the one at the end.
        QVERIFY2(
            status.shown.size() <= frames + 1,
            qPrintable(
                QStringLiteral("%1 paints in %2 frames").arg(status.shown.size()).arg(frames)));
        QVERIFY(!status.shown.isEmpty());
        QCOMPARE(status.shown.last(),
                 QString::fromStdString(testing::SweepSummary(texts::DoneSearched, 255)));
        QVERIFY(!W().Frames().Running());
    }

    void focusWaitsDuringSweep() {
        // Search pressed from the keyboard: while it is disabled the focus
        // waits on the window, so keys typed meanwhile change no box, and
        // it comes back to Search at the end.
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.3");
        QWidget* focusDuringSweep = nullptr;
        echo_.During(1, [&] {
            focusDuringSweep = QApplication::focusWidget();
            QTest::keyClicks(focusDuringSweep, QStringLiteral("9"));
        });
        W().WidgetOf<QPushButton>(Control::搜索)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::Key_Space);
        QCOMPARE(echo_.Calls().size(), std::size_t{3});
        QCOMPARE(focusDuringSweep, &W());
        QCOMPARE(Q(W().Controls().ReadText(Control::起始地址)), QStringLiteral("192.0.2.1"));
        QCOMPARE(QApplication::focusWidget(), W().WidgetOf<QPushButton>(Control::搜索));
    }

    void helpOpensTheAboutWindow() {
        // The About window opens modally; the main window waits disabled.
        bool mainDisabled = false;
        AboutWatcher watcher([&](QWidget*) { mainDisabled = !W().isEnabled(); });
        QTest::mouseClick(W().Named<QAbstractButton>(layout::HelpButton), Qt::LeftButton);
        QCOMPARE(watcher.opened, 1);
        QVERIFY(mainDisabled);
        QVERIFY(W().isEnabled());
        QVERIFY(echo_.Calls().empty());
    }

    void helpDuringSweep() {
        // Help clicked in the pump before the third probe: no probe runs
        // while the About window is open, and the buttons keep their sweep
        // states; once it closes the sweep goes on to its end.
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.6");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(false);
        echo_.During(2, [this] {
            QTimer::singleShot(0, this, [this] {
                QTest::mouseClick(W().Named<QAbstractButton>(layout::HelpButton), Qt::LeftButton);
            });
        });
        std::size_t probesAtOpen = 0;
        std::size_t probesAtClose = 0;
        bool sweepStates = false;
        AboutWatcher watcher(
            [&](QWidget*) {
                probesAtOpen = echo_.Calls().size();
                sweepStates = !W().WidgetOf<QPushButton>(Control::搜索)->isEnabledTo(&W()) &&
                              !W().WidgetOf<QPushButton>(Control::Ping)->isEnabledTo(&W()) &&
                              W().WidgetOf<QPushButton>(Control::停止搜索)->isEnabledTo(&W());
            },
            [&] { probesAtClose = echo_.Calls().size(); });
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        QCOMPARE(watcher.opened, 1);
        QCOMPARE(probesAtOpen, std::size_t{2});
        QCOMPARE(probesAtClose, std::size_t{2});
        QVERIFY(sweepStates);
        QCOMPARE(echo_.Calls().size(), std::size_t{6});
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->rowCount(), 6);
        QVERIFY(W().isEnabled());
        QVERIFY(W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QVERIFY(!W().WidgetOf<QPushButton>(Control::停止搜索)->isEnabled());
    }

    void focusComesBackAfterAbout_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("field");
        QTest::newRow("延迟") << "延迟" << -1;
        QTest::newRow("网络地址") << "网络地址" << -1;
        QTest::newRow("终止地址, third field") << "终止地址" << 2;
        QTest::newRow("搜索") << "搜索" << -1;
    }

    void focusComesBackAfterAbout() {
        QFETCH(QString, control);
        QFETCH(int, field);
        QWidget* focus = field < 0 ? Find<QWidget>(control)
                                   : W().WidgetOf<AddressBox>(Control::终止地址)->Field(field);
        focus->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), focus);
        AboutWatcher watcher([](QWidget*) {});
        W().Named<PictureButton>(layout::HelpButton)->click();
        QCOMPARE(watcher.opened, 1);
        W().activateWindow();
        QTRY_COMPARE(QApplication::focusWidget(), focus);
    }

    void closeRequestWhileAboutIsOpen() {
        // The window manager's close request is refused while the About
        // window is open, which comes to the front; once it has closed, the
        // same request ends the program.
        const auto request = [this] {
            QCloseEvent close;
            // as the window manager's request arrives; sendEvent would
            // drop the mark
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(&W(), &close);
            return close.isAccepted();
        };
        bool accepted = true;
        bool aboutInFront = false;
        AboutWatcher watcher([&](QWidget* about) {
            // another window of the program in front first
            QWidget other;
            other.show();
            other.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &other);
            accepted = request();
            QTRY_COMPARE(QApplication::activeWindow(), about);
            aboutInFront = true;
        });
        W().Named<PictureButton>(layout::HelpButton)->click();
        QCOMPARE(watcher.opened, 1);
        QVERIFY(!accepted);
        QVERIFY(aboutInFront);
        QVERIFY(!W().Closed());
        QVERIFY(request());
        QVERIFY(W().Closed());
    }

    void accessibleNames_data() {
        QTest::addColumn<bool>("inAbout");
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"提示1", "起始地址", "揭示2", "终止地址", "标签1", "延迟", "面板", "列表",
              "显示在线主机", "在线主机数", "进度", "网络地址", "次数信息", "连通次数", "Ping",
              "版本", "搜索", "停止搜索", "帮助"}) {
            QTest::newRow(name) << false << QString::fromUtf8(name);
        }
        for (const char* name : {"标签1", "编辑框1"}) {
            QTest::addRow("关于 %s", name) << true << QString::fromUtf8(name);
        }
    }

    void accessibleNames() {
        // Assistive tools can tell every control of both windows apart.
        QFETCH(bool, inAbout);
        QFETCH(QString, name);
        const auto check = [&name](QWidget* window) {
            auto* control = window->findChild<QWidget*>(name);
            QVERIFY2(control != nullptr, qPrintable(name));
            QAccessibleInterface* access = QAccessible::queryAccessibleInterface(control);
            QVERIFY2(access != nullptr, qPrintable(name));
            QVERIFY2(!access->text(QAccessible::Name).isEmpty(), qPrintable(name));
            if (auto* label = qobject_cast<QLabel*>(control)) {
                // read by what it shows; the control's name is the description
                QCOMPARE(access->text(QAccessible::Name), label->text());
                QCOMPARE(access->text(QAccessible::Description), name);
            }
        };
        if (!inAbout) {
            check(&W());
            return;
        }
        AboutWatcher watcher(check);
        QTest::mouseClick(W().Named<QAbstractButton>(layout::HelpButton), Qt::LeftButton);
        QCOMPARE(watcher.opened, 1);
    }

    void movingByPresses() {
        QSignalSpy moves(&W(), &MainWindow::moveRequested);
        for (const char* name : {"提示1", "在线主机数", "版本", "面板", "进度"}) {
            auto* target = Find<QWidget>(QString::fromUtf8(name));
            QTest::mousePress(target, Qt::LeftButton, {}, QPoint(3, target->height() - 3));
            QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(3, target->height() - 3));
        }
        QTest::mousePress(&W(), Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(moves.size(), 6);
        for (QWidget* other :
             {static_cast<QWidget*>(W().WidgetOf<EditBox>(Control::延迟)),
              static_cast<QWidget*>(W().WidgetOf<AddressBox>(Control::起始地址)),
              static_cast<QWidget*>(W().WidgetOf<QCheckBox>(Control::显示在线主机))}) {
            QTest::mousePress(other, Qt::LeftButton, {}, QPoint(5, 5));
            QTest::mouseRelease(other, Qt::LeftButton, {}, QPoint(5, 5));
        }
        QTest::mousePress(&W(), Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(moves.size(), 6);
    }

    void closingDuringSweep() {
        // The window is closed while the sweep waits in its pump before the
        // third probe: that probe is still sent, then the sweep ends, and
        // nothing is written to the closed window.
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.20");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(false);
        echo_.During(2, [this] { QTimer::singleShot(0, &W(), [this] { W().close(); }); });
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        QCOMPARE(echo_.Calls().size(), std::size_t{3});
        QVERIFY(!W().isVisible());
        QCOMPARE(RunFlag, 0);
        QCOMPARE(W().WidgetOf<HostList>(Control::列表)->rowCount(), 2);
        QVERIFY(!W().WidgetOf<QPushButton>(Control::搜索)->isEnabled());
        QCOMPARE(W().Controls().ReadText(Control::延迟), Text());
        QCOMPARE(W().Controls().HostRowCount(), 0);
        QCOMPARE(W().Controls().ReadProgressPosition(), 0);
    }

    void controlsOutliveTheWindow() {
        auto* doomed = new MainWindow(echo_, addresses_, QtEventPort());
        QtWindowControls controls(doomed, doomed->Widgets(), doomed->Frames());
        controls.WriteText(Control::在线主机数, "x");
        QCOMPARE(controls.ReadText(Control::在线主机数), Text("x"));
        delete doomed;
        controls.WriteText(Control::在线主机数, "y");
        controls.SetDisabled(Control::搜索, 1);
        controls.AppendHostRow("10.0.0.1", 0);
        controls.SetHostCell(0, 1, "1");
        controls.WriteProgressPosition(5);
        QCOMPARE(controls.ReadText(Control::在线主机数), Text());
        QCOMPARE(controls.IsChecked(Control::显示在线主机), 0);
    }

    void ownStatusTextsFit() {
        // Every text that the program adds to the status line fits it, with a
        // tenth to spare for a wider CJK font.
        // Answers nothing, as on a system that allows the program no ICMP socket.
        testing::ScriptedEcho echo;
        echo.LackPermission();
        testing::FixedAddresses none;
        MainWindow window(echo, none, QtEventPort());
        WindowControls& controls = window.Controls();
        QStringList written{window.WidgetOf<QLabel>(Control::在线主机数)->text()};
        const auto sweep = [&](const char* start, const char* end) {
            controls.WriteText(Control::起始地址, start);
            controls.WriteText(Control::终止地址, end);
            RunSweep(window.Ports());
            written << window.WidgetOf<QLabel>(Control::在线主机数)->text();
        };
        sweep("", "192.0.2.1");
        sweep("192.0.2.1", "");
        sweep("192.0.2.1", "192.0.2.2");
        controls.WriteText(Control::网络地址, "192.0.2.9");
        controls.WriteText(Control::连通次数, "1");
        RunPingSeries(window.Ports());
        written << window.WidgetOf<QLabel>(Control::在线主机数)->text();
        const QStringList expected{"未能获取本机IP地址。", "起始地址为空，不能进行搜索。",
                                   "终止地址为空，不能进行搜索。", "无法Ping：本程序无权使用ICMP。",
                                   "无法Ping：本程序无权使用ICMP。"};
        QCOMPARE(written, expected);
        const QLabel* status = window.WidgetOf<QLabel>(Control::在线主机数);
        for (const QString& text : written) {
            const int width = status->fontMetrics().horizontalAdvance(text);
            QVERIFY2(width * 11 <= status->contentsRect().width() * 10,
                     qPrintable(QStringLiteral("%1: %2 pixels").arg(text).arg(width)));
        }
        QCOMPARE(status->toolTip(), QString());
    }

    void cutStatusTextsShowWhole_data() {
        // The scan logic's texts with their widest numbers, and one that is
        // surely too wide.
        QTest::addColumn<QString>("text");
        for (const char* text : {"本机IP：255.255.255.255", "开始搜索……", "连接：255.255.255.255……",
                                 "搜索完成，在线主机数：255。", "搜索完成，此次搜索主机数：255。",
                                 "已经停止，在线主机数：255。", "已经停止，此次搜索主机数：255。",
                                 "正在进行Ping操作……", "网络地址为空，不能进行Ping操作。",
                                 "正在进行Ping操作，当前第100次。", "-_-||  网络主机当前不在线。",
                                 "完成Ping操作：共100次，平均：99999ms。",
                                 "连接：一个远远超出状态栏宽度的很长很长很长很长的文字……"}) {
            QTest::newRow(text) << QString::fromUtf8(text);
        }
    }

    void cutStatusTextsShowWhole() {
        // Texts are shown as written; one cut at the line's edge shows whole
        // as the tooltip, until a text that fits follows.
        QFETCH(QString, text);
        QLabel* status = W().WidgetOf<QLabel>(Control::在线主机数);
        W().Controls().WriteText(Control::在线主机数, T(text));
        QCOMPARE(status->text(), text);
        const int width = status->fontMetrics().horizontalAdvance(text);
        const bool cut = width > status->contentsRect().width();
        if (cut) {
            qInfo("wider than the status line (%d pixels): %s", width, qPrintable(text));
        }
        QCOMPARE(status->toolTip(), cut ? text : QString());
        if (text.contains(QStringLiteral("远远"))) {
            QVERIFY(cut);
        }
        W().Controls().WriteText(Control::在线主机数, "OK");
        QCOMPARE(status->toolTip(), QString());
    }

    void cutStatusTextsShowWholeWhileAnOperationRuns() {
        // While a sweep paints once a frame, the caption's tooltip follows by
        // the frame's paint, and the last caption's by the operation's end.
        QLabel* status = W().WidgetOf<QLabel>(Control::在线主机数);
        const QString cut =
            QString::fromUtf8("连接：一个远远超出状态栏宽度的很长很长很长很长的文字……");
        QVERIFY(status->fontMetrics().horizontalAdvance(cut) > status->contentsRect().width());
        W().Frames().Begin();
        for (const QString& text : {cut, QStringLiteral("OK"), cut, QStringLiteral("OK"), cut}) {
            W().Controls().WriteText(Control::在线主机数, T(text));
            QTRY_COMPARE(status->toolTip(), text == cut ? cut : QString());
        }
        // Two captions within one frame, the last one cut.
        W().Controls().WriteText(Control::在线主机数, "OK");
        W().Controls().WriteText(Control::在线主机数, T(cut));
        W().Frames().End();
        QCOMPARE(status->toolTip(), cut);
        W().Frames().Begin();
        W().Controls().WriteText(Control::在线主机数, T(cut));
        W().Controls().WriteText(Control::在线主机数, "OK");
        W().Frames().End();
        QCOMPARE(status->toolTip(), QString());
    }

    void statusLineIsReadByItsText() {
        // Assistive tools read the status line by what it shows, at each step
        // of a sweep and its summary afterwards, and are told of each new text.
        // Where the test runs with an accessibility bus, the bridge must come up.
        const bool busExpected = qEnvironmentVariableIsSet("PELNOR_EXPECT_ACCESSIBILITY");
        if (busExpected) {
            QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
        }
        std::optional<testing::ToldEvents> told(std::in_place, QAccessible::NameChanged,
                                                QStringLiteral("在线主机数"));
        QAccessibleInterface* access =
            QAccessible::queryAccessibleInterface(W().WidgetOf<QLabel>(Control::在线主机数));
        QStringList read;
        for (int probe : {1, 2}) {
            echo_.During(probe, [&] { read << access->text(QAccessible::Name); });
        }
        W().Controls().WriteText(Control::起始地址, "192.0.2.1");
        W().Controls().WriteText(Control::终止地址, "192.0.2.2");
        W().WidgetOf<QCheckBox>(Control::显示在线主机)->setChecked(false);
        QTest::mouseClick(W().WidgetOf<QPushButton>(Control::搜索), Qt::LeftButton);
        read << access->text(QAccessible::Name);
        const QStringList toldNames = told->names;
        told.reset();
        QCOMPARE(read, (QStringList{"连接：192.0.2.1……", "连接：192.0.2.2……",
                                    "搜索完成，此次搜索主机数：2。"}));
        QCOMPARE(access->text(QAccessible::Description), QStringLiteral("在线主机数"));
        // Qt tells of a label's new caption only while it has no name of its
        // own, and delivers events only through an active accessibility
        // bridge, which the offscreen platform lacks.
        QVERIFY(W().WidgetOf<QLabel>(Control::在线主机数)->accessibleName().isEmpty());
        if (QAccessible::isActive()) {
            QCOMPARE(toldNames, (QStringList{"开始搜索……", "连接：192.0.2.1……", "连接：192.0.2.2……",
                                             "搜索完成，此次搜索主机数：2。"}));
        } else {
            QVERIFY(!busExpected);
            qInfo("no active accessibility bridge: name-changed events not observable here");
        }
    }

    void cutCaptionsShowWholeAsTips() {
        // Each label keeps its described place; one whose caption is wider
        // shows it whole as its tooltip, as the pointer on it shows, and the
        // others have none. "延迟(ms)：" is wider than its 56 pixels.
        QStringList cut;
        for (const layout::ControlSpec& spec : layout::MainWindow.controls) {
            auto* label = qobject_cast<QLabel*>(Find<QWidget>(FromUtf8(layout::NameOf(spec))));
            if (label == nullptr || spec.control == Control::在线主机数) {
                continue;
            }
            QCOMPARE(label->geometry(), PlaceOf(spec));
            const bool wider = label->fontMetrics().horizontalAdvance(label->text()) >
                               label->contentsRect().width();
            QCOMPARE(label->toolTip(), wider ? label->text() : QString());
            if (!wider) {
                continue;
            }
            cut << label->text();
            const QPoint at = label->rect().center();
            QHelpEvent help(QEvent::ToolTip, at, label->mapToGlobal(at));
            QApplication::sendEvent(label, &help);
            QTRY_COMPARE(testing::ShownTipText(), label->text());
            QToolTip::hideText();
            QTRY_VERIFY(testing::ShownTipLabel() == nullptr);
        }
        QVERIFY2(cut.contains(QStringLiteral("延迟(ms)：")), qPrintable(cut.join('|')));
    }

    void textsCrossTheEdgeLosslessly() {
        // Code page texts reach the controls as Unicode and come back byte for byte.
        const Text status = Utf8ToText("已经停止，在线主机数：5。€");
        W().Controls().WriteText(Control::在线主机数, status);
        QCOMPARE(W().WidgetOf<QLabel>(Control::在线主机数)->text(),
                 QStringLiteral("已经停止，在线主机数：5。€"));
        QCOMPARE(W().Controls().ReadText(Control::在线主机数), status);
        W().Controls().WriteText(Control::网络地址, Utf8ToText("主机.例子"));
        QCOMPARE(W().Controls().ReadText(Control::网络地址), Utf8ToText("主机.例子"));
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
