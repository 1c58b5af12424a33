// The program's pictures, and the two controls that draw their own look:
// the picture button and the etched label.
#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSize>
#include <array>

// moc cannot read the control names' identifiers; it needs none of this.
#ifndef Q_MOC_RUN
#include "ui/layout/layout.h"
#endif

namespace pelnor {

// 32 x 32: a house with a blue roof; both windows' icon.
QIcon ProgramIcon();
// 32 x 32 with alpha: a blue shield with a white question mark.
QIcon HelpIcon();
// The host list's 16 x 16 row icons: 0 answered, 1 no reply. Made on first
// use and released when the application object goes away; call it only
// while a QApplication exists.
const std::array<QPixmap, 2>& HostIcons();

// The program icon at 32, 48 or 128 pixels, for desktop integration.
QString ProgramIconResource(int size);

// What the help button shows over its whole area: black, with HelpIcon drawn
// onto a white square of the icon's size at the top-left corner, so that the
// icon's transparent pixels show white.
QPixmap HelpButtonPicture(QSize area = QSize(layout::HelpIconSize, layout::HelpIconSize));

// A button that shows only its picture, drawn at its top-left corner over a
// black area; the same picture when hovered, pressed, focused or disabled.
// The control skin leaves it alone. Not in the Tab cycle.
class PictureButton : public QAbstractButton {
    Q_OBJECT

  public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return picture_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap picture_;
};

// A label whose caption is etched: drawn first in white one pixel right and
// down, then in black at its place. The font starts as SimSun 12 pixels; the
// frame, alignment and margins are the QLabel's own settings.
class EtchedLabel : public QLabel {
    Q_OBJECT

  public:
    explicit EtchedLabel(const QString& text = QString(), QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace pelnor
