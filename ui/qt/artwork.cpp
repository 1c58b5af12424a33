#include "ui/qt/artwork.h"

#include <QCoreApplication>
#include <QPainter>
#include <QStyle>

#include "ui/qt/fonts.h"

// The pictures live in a static library: its resource initialiser is only
// linked in when something calls it. Q_INIT_RESOURCE must stand outside a
// namespace.
static void InitArtworkResources() {
    static const bool done = [] {
        Q_INIT_RESOURCE(artwork);
        return true;
    }();
    (void)done;
}

namespace pelnor {
namespace {

// Pixmaps need the GUI application: the host icons live on the heap and go
// with it, instead of in a static destroyed after it.
std::array<QPixmap, 2>* hostIcons = nullptr;

void ReleaseHostIcons() {
    delete hostIcons;
    hostIcons = nullptr;
}

}  // namespace

QIcon ProgramIcon() {
    return QIcon(ProgramIconResource(32));
}

QIcon HelpIcon() {
    return QIcon(QStringLiteral(":/artwork/help_icon_32.png"));
}

QString ProgramIconResource(int size) {
    return QStringLiteral(":/artwork/program_icon_%1.png").arg(size);
}

const std::array<QPixmap, 2>& HostIcons() {
    if (hostIcons == nullptr) {
        InitArtworkResources();
        hostIcons =
            new std::array<QPixmap, 2>{QPixmap(QStringLiteral(":/artwork/host_answered_16.png")),
                                       QPixmap(QStringLiteral(":/artwork/host_silent_16.png"))};
        qAddPostRoutine(ReleaseHostIcons);
    }
    return *hostIcons;
}

QPixmap HelpButtonPicture(QSize area) {
    QPixmap picture(area);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.fillRect(0, 0, layout::HelpIconSize, layout::HelpIconSize, Qt::white);
    HelpIcon().paint(&painter, 0, 0, layout::HelpIconSize, layout::HelpIconSize);
    return picture;
}

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PictureButton::setPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

QSize PictureButton::sizeHint() const {
    return picture_.isNull() ? QSize(layout::HelpIconSize, layout::HelpIconSize)
                             : picture_.deviceIndependentSize().toSize();
}

void PictureButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!picture_.isNull()) {
        painter.drawPixmap(0, 0, picture_);
    }
}

EtchedLabel::EtchedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setFont(SimSunFont(12));
}

void EtchedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    QRect area = contentsRect();
    // as QLabel indents: half an "x" when a frame is drawn and no indent set
    int indentWidth = indent();
    if (indentWidth < 0) {
        indentWidth = frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 : 0;
    }
    const int inset = margin() + indentWidth;
    area.adjust(inset, margin(), -inset, -margin());
    const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
                      Qt::TextSingleLine;
    painter.setFont(font());
    painter.setPen(Qt::white);
    painter.drawText(area.translated(1, 1), flags, text());
    painter.setPen(Qt::black);
    painter.drawText(area, flags, text());
}

}  // namespace pelnor
