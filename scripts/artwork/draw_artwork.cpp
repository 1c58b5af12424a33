// Draws the program's pictures with QPainter and writes them as PNG files.
// Usage: draw_artwork OUTPUT_DIR
// The shapes are laid out on a 32-unit grid (16 for the host icons) and
// scaled, so the larger renditions of the program icon show the same house.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <functional>

namespace {

using Drawing = std::function<void(QPainter&)>;

QImage Render(int size, qreal grid, const Drawing& draw) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / grid, size / grid);
    draw(painter);
    painter.end();
    return image;
}

QPen Outline(QColor colour, qreal width = 1.0) {
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A house: cream walls, a blue roof, a brown door, two windows.
void DrawHouse(QPainter& p) {
    const QColor ink(40, 40, 60);

    // chimney first, so that the roof covers its foot
    p.setPen(Outline(ink));
    p.setBrush(QColor(170, 80, 60));
    p.drawRect(QRectF(21.5, 4.5, 4, 8));

    QLinearGradient wallShade(0, 14, 0, 29);
    wallShade.setColorAt(0, QColor(255, 248, 225));
    wallShade.setColorAt(1, QColor(228, 210, 170));
    p.setBrush(wallShade);
    p.drawRect(QRectF(6.5, 14.5, 19, 15));

    QPainterPath roof;
    roof.moveTo(1.5, 16.5);
    roof.lineTo(16, 2.5);
    roof.lineTo(30.5, 16.5);
    roof.closeSubpath();
    QLinearGradient roofShade(0, 2, 0, 17);
    roofShade.setColorAt(0, QColor(90, 150, 235));
    roofShade.setColorAt(1, QColor(25, 70, 175));
    p.setPen(Outline(QColor(15, 40, 110)));
    p.setBrush(roofShade);
    p.drawPath(roof);

    p.setPen(Outline(ink));
    p.setBrush(QColor(140, 85, 40));
    p.drawRect(QRectF(13.5, 20.5, 5, 9));
    p.setBrush(QColor(255, 220, 80));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(17.2, 25.5), 0.7, 0.7);

    p.setPen(Outline(ink));
    p.setBrush(QColor(150, 210, 250));
    for (const qreal left : {8.5, 20.5}) {
        p.drawRect(QRectF(left, 17.5, 3.5, 3.5));
    }

    p.setPen(Outline(QColor(60, 130, 50), 1.5));
    p.drawLine(QPointF(2, 30), QPointF(30, 30));
}

// A blue shield with a white question mark.
void DrawHelpShield(QPainter& p) {
    QPainterPath shield;
    shield.moveTo(16, 1.5);
    shield.cubicTo(20, 4, 24, 4.5, 28.5, 4.5);
    shield.lineTo(28.5, 15);
    shield.cubicTo(28.5, 22.5, 23, 27.5, 16, 30.5);
    shield.cubicTo(9, 27.5, 3.5, 22.5, 3.5, 15);
    shield.lineTo(3.5, 4.5);
    shield.cubicTo(8, 4.5, 12, 4, 16, 1.5);
    shield.closeSubpath();

    QLinearGradient fill(0, 2, 0, 30);
    fill.setColorAt(0, QColor(95, 160, 245));
    fill.setColorAt(1, QColor(20, 60, 170));
    p.setPen(Outline(QColor(10, 35, 110)));
    p.setBrush(fill);
    p.drawPath(shield);

    QPen mark(Qt::white, 3.2);
    mark.setCapStyle(Qt::RoundCap);
    mark.setJoinStyle(Qt::RoundJoin);
    p.setPen(mark);
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(11.8, 11.5);
    hook.cubicTo(11.8, 6.5, 20.5, 6.5, 20.5, 11.3);
    hook.cubicTo(20.5, 14.5, 16, 14.5, 16, 18.5);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 23.8), 2.0, 2.0);
}

// The body of a person, shoulders and chest, on the 16-unit grid.
QPainterPath Body() {
    QPainterPath body;
    body.moveTo(2.0, 15.5);
    body.lineTo(2.0, 13.5);
    body.cubicTo(2.0, 10.5, 4.5, 9.0, 8.0, 9.0);
    body.cubicTo(11.5, 9.0, 14.0, 10.5, 14.0, 13.5);
    body.lineTo(14.0, 15.5);
    body.closeSubpath();
    return body;
}

// A person with an orange head and a blue body.
void DrawAnsweringHost(QPainter& p) {
    p.setPen(Outline(QColor(20, 45, 120), 0.9));
    p.setBrush(QColor(45, 105, 215));
    p.drawPath(Body());
    p.setPen(Outline(QColor(150, 70, 0), 0.9));
    p.setBrush(QColor(250, 150, 30));
    p.drawEllipse(QPointF(8, 5), 3.4, 3.4);
}

// A person with brown hair, a skin-coloured face and a green body with a
// white collar.
void DrawSilentHost(QPainter& p) {
    p.setPen(Outline(QColor(20, 90, 30), 0.9));
    p.setBrush(QColor(50, 160, 60));
    p.drawPath(Body());
    QPainterPath collar;
    collar.moveTo(5.2, 9.6);
    collar.lineTo(10.8, 9.6);
    collar.lineTo(8.0, 13.2);
    collar.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(collar);

    p.setPen(Outline(QColor(120, 80, 50), 0.9));
    p.setBrush(QColor(255, 212, 170));
    p.drawEllipse(QPointF(8, 5.4), 3.2, 3.2);
    QPainterPath hair;
    hair.moveTo(4.6, 5.2);
    hair.cubicTo(4.4, 0.8, 11.6, 0.8, 11.4, 5.2);
    hair.cubicTo(10.0, 3.6, 6.0, 3.6, 4.6, 5.2);
    hair.closeSubpath();
    p.setPen(Outline(QColor(70, 40, 15), 0.8));
    p.setBrush(QColor(120, 70, 30));
    p.drawPath(hair);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    struct Picture {
        const char* file;
        int size;
        qreal grid;
        Drawing draw;
    };
    const Picture pictures[] = {
        {"program_icon_16.png", 16, 32, DrawHouse},
        {"program_icon_32.png", 32, 32, DrawHouse},
        {"program_icon_48.png", 48, 32, DrawHouse},
        {"program_icon_128.png", 128, 32, DrawHouse},
        {"help_icon_32.png", 32, 32, DrawHelpShield},
        {"host_answered_16.png", 16, 16, DrawAnsweringHost},
        {"host_silent_16.png", 16, 16, DrawSilentHost},
    };
    for (const Picture& picture : pictures) {
        const QString path = out.filePath(QString::fromLatin1(picture.file));
        if (!Render(picture.size, picture.grid, picture.draw).save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
