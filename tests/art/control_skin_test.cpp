// The control skin, read from the pixels of grabbed widgets: the frame colour
// of each scheme, the edit boxes' inner frames, the disabled colour, the
// kinds it leaves alone, and switching it off.
#include "ui/qt/control_skin.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include "ui/qt/artwork.h"

using namespace pelnor;

// Another folder's widget in miniature: the skin knows it by its class name.
class AddressBox : public QWidget {
    Q_OBJECT

  public:
    explicit AddressBox(QWidget* parent) : QWidget(parent) {
        auto* field = new QLineEdit(QStringLiteral("10"), this);
        field->setGeometry(0, 0, 25, 20);
    }
};

namespace {

QColor ButtonFace() {
    return QApplication::palette().color(QPalette::Active, QPalette::Button);
}

QColor DisabledFrame() {
    const QColor face = ButtonFace();
    return QColor(std::max(0, face.red() - 32), std::max(0, face.green() - 32),
                  std::max(0, face.blue() - 32));
}

QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QColor At(QWidget* widget, int x, int y) {
    return Grab(widget).pixelColor(x, y);
}

// A window with one control of each kind that the tests look at.
struct Controls {
    Controls() {
        window.resize(400, 400);
        button = Place(new QPushButton(QStringLiteral("搜索(&S)"), &window), 10, 10, 75, 21);
        disabledButton =
            Place(new QPushButton(QStringLiteral("停止(&E)"), &window), 100, 10, 75, 21);
        disabledButton->setEnabled(false);
        edit = Place(new QLineEdit(QStringLiteral("100"), &window), 10, 40, 60, 20);
        readOnlyEdit = Place(new QLineEdit(QStringLiteral("100"), &window), 80, 40, 60, 20);
        readOnlyEdit->setReadOnly(true);
        disabledEdit = Place(new QLineEdit(QStringLiteral("3"), &window), 150, 40, 60, 20);
        disabledEdit->setEnabled(false);
        textBox = Place(new QPlainTextEdit(QStringLiteral("help"), &window), 10, 70, 120, 60);
        textBox->setReadOnly(true);
        check = Place(new QCheckBox(QStringLiteral("只显示在线主机"), &window), 140, 70, 120, 24);
        check->setChecked(true);
        group = Place(new QGroupBox(QStringLiteral("操作面板"), &window), 270, 70, 120, 80);
        label = Place(new QLabel(QStringLiteral("起始地址："), &window), 10, 140, 60, 24);
        progress = Place(new QProgressBar(&window), 10, 170, 200, 17);
        progress->setValue(40);
        list = Place(new QListWidget(&window), 10, 200, 150, 80);
        list->addItems({QStringLiteral("10.77.0.1"), QStringLiteral("10.77.0.2")});
        picture = Place(new QPushButton(&window), 220, 170, 32, 32);
        picture->setObjectName(QStringLiteral("帮助"));
        picture->setIcon(HelpIcon());
        address = Place(new AddressBox(&window), 220, 210, 100, 20);
        markedField = Place(new QLineEdit(QStringLiteral("168"), &window), 220, 240, 30, 20);
        markedField->setProperty("pelnorAddressField", true);
        radio = Place(new QRadioButton(QStringLiteral("单选"), &window), 270, 160, 100, 24);
        radio->setChecked(true);
        combo = Place(new QComboBox(&window), 270, 190, 100, 22);
        combo->addItem(QStringLiteral("100"));
        spin = Place(new QSpinBox(&window), 270, 220, 80, 22);
        window.show();
    }

    template <typename W>
    static W* Place(W* widget, int x, int y, int w, int h) {
        widget->setGeometry(x, y, w, h);
        return widget;
    }

    QWidget window;
    QPushButton* button;
    QPushButton* disabledButton;
    QLineEdit* edit;
    QLineEdit* readOnlyEdit;
    QLineEdit* disabledEdit;
    QPlainTextEdit* textBox;
    QCheckBox* check;
    QGroupBox* group;
    QLabel* label;
    QProgressBar* progress;
    QListWidget* list;
    QPushButton* picture;
    AddressBox* address;
    QLineEdit* markedField;
    QRadioButton* radio;
    QComboBox* combo;
    QSpinBox* spin;
};

QRect CheckIndicator(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    return box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
}

}  // namespace

class ControlSkinTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { EnableControlSkin(0); }

    void frameColours_data() {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<QColor>("frame");
        QTest::newRow("1 blue-grey") << 1 << QColor(123, 158, 189);
        QTest::newRow("2 olive") << 2 << QColor(164, 185, 127);
        QTest::newRow("3 silver") << 3 << QColor(198, 196, 215);
    }

    void frameColours() {
        QFETCH(int, scheme);
        QFETCH(QColor, frame);
        Controls c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        EnableControlSkin(scheme);
        QCOMPARE(SkinFrameColour(scheme), frame);

        QCOMPARE(At(c.button, 37, 0), frame);
        QCOMPARE(At(c.button, 0, 10), frame);
        QCOMPARE(At(c.button, 74, 10), frame);
        QCOMPARE(At(c.button, 37, 20), frame);
        // a gradient face: lighter at the top than at the bottom
        QVERIFY(At(c.button, 5, 1).lightness() > At(c.button, 5, 19).lightness());

        QCOMPARE(At(c.edit, 30, 0), frame);
        QCOMPARE(At(c.edit, 0, 10), frame);
        QCOMPARE(At(c.textBox, 20, 0), frame);
        QCOMPARE(At(c.textBox, 0, 30), frame);

        const QRect indicator = CheckIndicator(c.check);
        QCOMPARE(At(c.check, indicator.center().x(), indicator.top()), frame);
        QCOMPARE(At(c.check, indicator.left(), indicator.center().y()), frame);

        // the group box's frame, at the middle of its left side
        QCOMPARE(At(c.group, 0, 50), frame);

        QCOMPARE(At(c.combo, 30, 0), frame);
        QCOMPARE(At(c.combo, 0, 11), frame);
        QCOMPARE(At(c.spin, 20, 0), frame);
        QCOMPARE(At(c.spin, 0, 11), frame);
        // the radio ring is smoothed: its leftmost pixel comes close
        QStyleOptionButton option;
        option.initFrom(c.radio);
        const QRect ring =
            c.radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, c.radio);
        const QColor left = At(c.radio, ring.left(), ring.center().y());
        QVERIFY2(std::abs(left.red() - frame.red()) + std::abs(left.green() - frame.green()) +
                         std::abs(left.blue() - frame.blue()) <
                     60,
                 qPrintable(left.name()));
    }

    void focusCueOfButtons_data() {
        QTest::addColumn<int>("scheme");
        for (int scheme : {1, 2, 3}) {
            QTest::addRow("scheme %d", scheme) << scheme;
        }
    }

    void focusCueOfButtons() {
        // Focused, the button differs from its unfocused look by exactly a
        // dotted rectangle 3 pixels inside its edge.
        QFETCH(int, scheme);
        Controls c;
        c.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&c.window));
        EnableControlSkin(scheme);
        c.edit->setFocus();
        QTRY_VERIFY(c.edit->hasFocus());
        const QImage unfocused = Grab(c.button);
        c.button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(c.button->hasFocus());
        const QImage focused = Grab(c.button);
        const QRect cue = c.button->rect().adjusted(3, 3, -3, -3);
        const QColor ink = c.button->palette().color(QPalette::ButtonText);
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = 0; x < focused.width(); ++x) {
                const bool onEdge = cue.contains(x, y) && (x == cue.left() || x == cue.right() ||
                                                           y == cue.top() || y == cue.bottom());
                const bool dot = onEdge && (x - cue.left() + y - cue.top()) % 2 == 0;
                const QString where = QStringLiteral("%1,%2").arg(x).arg(y);
                if (dot) {
                    QVERIFY2(focused.pixelColor(x, y) == ink, qPrintable(where));
                    QVERIFY2(unfocused.pixelColor(x, y) != ink, qPrintable(where));
                } else {
                    QVERIFY2(focused.pixel(x, y) == unfocused.pixel(x, y), qPrintable(where));
                }
            }
        }
        // Tabbing on takes the cue along; the check box keeps its own.
        const QImage plainCheck = Grab(c.check);
        QTest::keyClick(c.button, Qt::Key_Tab);
        QTRY_VERIFY(!c.button->hasFocus());
        QVERIFY(Grab(c.button) == unfocused);
        c.check->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(c.check->hasFocus());
        QVERIFY(Grab(c.check) != plainCheck);
    }

    void groupCaptionSitsOnTheTopLine() {
        Controls c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        EnableControlSkin(1);
        const QImage image = Grab(c.group);
        const int right = image.width() - 3;
        int top = 0;
        while (top < image.height() && image.pixelColor(right, top) != SkinFrameColour(1)) {
            ++top;
        }
        // below the group's top edge, within the caption's line
        const int captionHeight = c.group->fontMetrics().height();
        QVERIFY2(top > 0 && top < captionHeight, qPrintable(QString::number(top)));
        // the line stops short of the caption
        QVERIFY(image.pixelColor(3, top) == SkinFrameColour(1));
        QVERIFY(image.pixelColor(c.group->fontMetrics().horizontalAdvance(c.group->title()) / 2 + 8,
                                 top) != SkinFrameColour(1));
    }

    void innerFramesOfEditBoxes() {
        Controls c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        EnableControlSkin(1);
        QCOMPARE(At(c.edit, 30, 1), QColor(Qt::white));
        QCOMPARE(At(c.edit, 1, 10), QColor(Qt::white));
        QCOMPARE(At(c.readOnlyEdit, 30, 1), ButtonFace());
        QCOMPARE(At(c.readOnlyEdit, 58, 10), ButtonFace());
        QCOMPARE(At(c.textBox, 20, 1), ButtonFace());
        QCOMPARE(At(c.textBox, 1, 30), ButtonFace());
        c.textBox->setReadOnly(false);
        QCOMPARE(At(c.textBox, 20, 1), QColor(Qt::white));
        QCOMPARE(At(c.disabledEdit, 30, 1), ButtonFace());
    }

    void disabledControls() {
        Controls c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        EnableControlSkin(2);
        QCOMPARE(At(c.disabledButton, 37, 0), DisabledFrame());
        QCOMPARE(At(c.disabledButton, 0, 10), DisabledFrame());
        QCOMPARE(At(c.disabledEdit, 30, 0), DisabledFrame());
        c.check->setEnabled(false);
        const QRect indicator = CheckIndicator(c.check);
        QCOMPARE(At(c.check, indicator.center().x(), indicator.top()), DisabledFrame());
        c.disabledButton->setEnabled(true);
        QCOMPARE(At(c.disabledButton, 37, 0), SkinFrameColour(2));
    }

    void otherKindsKeepTheirLook() {
        Controls c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        QWidget* const untouched[] = {c.label,   c.progress, c.list,
                                      c.picture, c.address,  c.markedField};
        std::vector<QImage> plain;
        for (QWidget* widget : untouched) {
            plain.push_back(Grab(widget));
        }
        EnableControlSkin(1);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            QVERIFY2(Grab(untouched[i]) == plain[i],
                     qPrintable(untouched[i]->metaObject()->className()));
        }
    }

    void switchingOffRestoresThePlainLook_data() {
        QTest::addColumn<int>("offNumber");
        QTest::newRow("0") << 0;
        QTest::newRow("4") << 4;
        QTest::newRow("-1") << -1;
    }

    void switchingOffRestoresThePlainLook() {
        QFETCH(int, offNumber);
        Controls c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        QWidget* const skinned[] = {c.button, c.edit, c.readOnlyEdit, c.textBox, c.check, c.group};
        std::vector<QImage> plain;
        for (QWidget* widget : skinned) {
            plain.push_back(Grab(widget));
        }
        const QString plainStyle = QApplication::style()->name();
        EnableControlSkin(3);
        QVERIFY(Grab(c.button) != plain[0]);
        EnableControlSkin(offNumber);
        QCOMPARE(QApplication::style()->name(), plainStyle);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            QVERIFY2(Grab(skinned[i]) == plain[i],
                     qPrintable(skinned[i]->metaObject()->className()));
        }
    }

    void switchingOnAgainReplacesTheScheme() {
        Controls c;
        QVERIFY(QTest::qWaitForWindowExposed(&c.window));
        EnableControlSkin(1);
        EnableControlSkin(2);
        QCOMPARE(At(c.button, 37, 0), SkinFrameColour(2));
        EnableControlSkin(0);
        QVERIFY(At(c.button, 37, 0) != SkinFrameColour(2));
    }

    void appliesToWindowsCreatedLater() {
        EnableControlSkin(1);
        QWidget later;
        auto* button = new QPushButton(QStringLiteral("Ping(&P)"), &later);
        button->setGeometry(0, 0, 75, 21);
        auto* edit = new QLineEdit(&later);
        edit->setGeometry(0, 30, 40, 20);
        later.show();
        QVERIFY(QTest::qWaitForWindowExposed(&later));
        QCOMPARE(At(button, 37, 0), SkinFrameColour(1));
        QCOMPARE(At(edit, 20, 0), SkinFrameColour(1));
    }
};

QTEST_MAIN(ControlSkinTest)
#include "control_skin_test.moc"
