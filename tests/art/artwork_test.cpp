// The pictures: sizes, alpha and the colours that make out each drawing; the
// help button's picture and the etched label.
#include "ui/qt/artwork.h"

#include <QImage>
#include <QTest>

#include "ui/layout/version.h"

using namespace pelnor;

namespace {

bool Bluish(QColor c) {
    return c.alpha() == 255 && c.blue() > c.red() + 60 && c.blue() > c.green();
}
bool Orange(QColor c) {
    return c.red() > 200 && c.green() > 100 && c.green() < 190 && c.blue() < 90;
}
bool Greenish(QColor c) {
    return c.green() > c.red() + 50 && c.green() > c.blue() + 50;
}
bool Brown(QColor c) {
    return c.red() > c.green() && c.green() > c.blue() && c.red() < 170 && c.red() > 80;
}
bool Skin(QColor c) {
    return c.red() > 230 && c.green() > 180 && c.green() < 235 && c.blue() > 130 && c.blue() < 200;
}
bool White(QColor c) {
    return c.red() > 240 && c.green() > 240 && c.blue() > 240;
}

QRect BoundsOf(const QImage& image, QRgb colour) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

}  // namespace

class ArtworkTest : public QObject {
    Q_OBJECT

  private slots:
    void programIcon() {
        const QIcon icon = ProgramIcon();
        QVERIFY(icon.availableSizes().contains(QSize(32, 32)));
        const QImage image = icon.pixmap(32, 32).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(Bluish(image.pixelColor(16, 8)));    // roof
        QVERIFY(!Bluish(image.pixelColor(16, 18)));  // wall under it
        for (const int size : {48, 128}) {
            QCOMPARE(QImage(ProgramIconResource(size)).size(), QSize(size, size));
        }
    }

    void helpIcon() {
        const QImage image = HelpIcon().pixmap(32, 32).toImage();
        QCOMPARE(image.size(), QSize(32, 32));
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(31, 31).alpha(), 0);
        QVERIFY(Bluish(image.pixelColor(7, 20)));  // shield
        QVERIFY(White(image.pixelColor(16, 24)));  // the question mark's dot
        QVERIFY(White(image.pixelColor(16, 17)));  // its stem
    }

    void hostIcons() {
        const auto& icons = HostIcons();
        for (const QPixmap& icon : icons) {
            QCOMPARE(icon.size(), QSize(16, 16));
            QCOMPARE(icon.toImage().pixelColor(0, 0).alpha(), 0);
        }
        const QImage answered = icons[0].toImage();
        QVERIFY(Orange(answered.pixelColor(8, 5)));
        QVERIFY(Bluish(answered.pixelColor(8, 13)));
        const QImage silent = icons[1].toImage();
        QVERIFY(Brown(silent.pixelColor(8, 3)));
        QVERIFY(Skin(silent.pixelColor(8, 7)));
        QVERIFY(White(silent.pixelColor(8, 11)));  // collar
        QVERIFY(Greenish(silent.pixelColor(4, 13)));
        QCOMPARE(&HostIcons(), &icons);  // made once
    }

    void helpButtonPicture() {
        // transparent pixels show white; the rest of the area is black
        const QImage picture = HelpButtonPicture(QSize(40, 36)).toImage();
        QCOMPARE(picture.size(), QSize(40, 36));
        QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(31, 31), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(32, 0), QColor(Qt::black));
        QCOMPARE(picture.pixelColor(39, 35), QColor(Qt::black));
        QVERIFY(Bluish(picture.pixelColor(7, 20)));
        QCOMPARE(HelpButtonPicture().size(), QSize(32, 32));
    }

    void pictureButtonLooksTheSameInEveryState() {
        PictureButton button;
        button.setObjectName(QStringLiteral("帮助"));
        button.setFixedSize(32, 32);
        button.setPicture(HelpButtonPicture());
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(button.focusPolicy(), Qt::NoFocus);
        const QImage expected = HelpButtonPicture().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(button.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        button.setDown(true);
        QCOMPARE(button.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);
        button.setDown(false);
        button.setEnabled(false);
        QCOMPARE(button.grab().toImage().convertToFormat(QImage::Format_RGB32), expected);

        button.setEnabled(true);
        int clicks = 0;
        connect(&button, &QAbstractButton::clicked, this, [&clicks] { ++clicks; });
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(16, 16));
        QCOMPARE(clicks, 1);
    }

    void etchedLabel() {
        EtchedLabel label(QStringLiteral("外部版本:v" PELNOR_VERSION));
        QFont font = label.font();
        font.setStyleStrategy(QFont::NoAntialias);  // pure black and white pixels to compare
        label.setFont(font);
        QPalette palette = label.palette();
        palette.setColor(QPalette::Window, QColor(128, 128, 128));
        label.setPalette(palette);
        label.setAutoFillBackground(true);
        label.resize(160, 24);
        const QImage image = label.grab().toImage();
        const QRect black = BoundsOf(image, qRgb(0, 0, 0));
        const QRect white = BoundsOf(image, qRgb(255, 255, 255));
        QVERIFY(!black.isEmpty());
        QCOMPARE(white.bottomRight(), black.bottomRight() + QPoint(1, 1));
        QCOMPARE(label.font().pixelSize(), 12);
    }
};

QTEST_MAIN(ArtworkTest)
#include "artwork_test.moc"
