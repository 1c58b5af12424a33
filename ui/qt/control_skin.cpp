#include "ui/qt/control_skin.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <algorithm>

#include "ui/layout/layout.h"
#include "ui/qt/from_layout.h"

namespace pelnor {
namespace {

enum class Kind { None, Button, Check, Radio, Edit, Combo, Spin, Group };

bool InsideAddressBox(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w->property("pelnorAddressField").toBool() ||
            QLatin1String(w->metaObject()->className()).endsWith(QLatin1String("AddressBox"))) {
            return true;
        }
        if (w->isWindow()) {
            break;
        }
    }
    return false;
}

bool IsPictureButton(const QAbstractButton* button) {
    return button->objectName() == FromUtf8(layout::HelpButton) ||
           button->property("pelnorPicture").toBool() ||
           (button->text().isEmpty() && !button->icon().isNull());
}

Kind KindOf(const QWidget* widget) {
    if (widget == nullptr) {
        return Kind::None;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (IsPictureButton(button)) {
            return Kind::None;
        }
        if (qobject_cast<const QPushButton*>(widget) != nullptr) {
            return Kind::Button;
        }
        if (qobject_cast<const QCheckBox*>(widget) != nullptr) {
            return Kind::Check;
        }
        if (qobject_cast<const QRadioButton*>(widget) != nullptr) {
            return Kind::Radio;
        }
        return Kind::None;
    }
    if (qobject_cast<const QLineEdit*>(widget) != nullptr ||
        qobject_cast<const QPlainTextEdit*>(widget) != nullptr ||
        qobject_cast<const QTextEdit*>(widget) != nullptr) {
        // The address box's fields keep their own look.
        return InsideAddressBox(widget) ? Kind::None : Kind::Edit;
    }
    if (qobject_cast<const QComboBox*>(widget) != nullptr) {
        return Kind::Combo;
    }
    if (qobject_cast<const QAbstractSpinBox*>(widget) != nullptr) {
        return Kind::Spin;
    }
    if (qobject_cast<const QGroupBox*>(widget) != nullptr) {
        return Kind::Group;
    }
    return Kind::None;
}

bool IsReadOnly(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return line->isReadOnly();
    }
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
        return plain->isReadOnly();
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
        return rich->isReadOnly();
    }
    return false;
}

QColor ButtonFace(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Button);
}

QColor Darkened(QColor colour, int by) {
    return QColor(std::max(0, colour.red() - by), std::max(0, colour.green() - by),
                  std::max(0, colour.blue() - by));
}

QColor Mixed(QColor a, QColor b, qreal bShare) {
    const qreal aShare = 1.0 - bShare;
    return QColor::fromRgbF(a.redF() * aShare + b.redF() * bShare,
                            a.greenF() * aShare + b.greenF() * bShare,
                            a.blueF() * aShare + b.blueF() * bShare);
}

// A one-pixel rectangle along the inside of rect.
void DrawBox(QPainter* painter, const QRect& rect, QColor colour) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(colour);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

// The focus cue of Windows buttons: every other pixel of a one-pixel
// rectangle along the inside of rect, starting at its top-left corner.
void DrawFocusDots(QPainter* painter, const QRect& rect, QColor colour) {
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    QPolygon dots;
    const auto dot = [&](int x, int y) {
        if ((x - rect.left() + y - rect.top()) % 2 == 0) {
            dots << QPoint(x, y);
        }
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        dot(rect.right(), y);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(colour);
    painter->drawPoints(dots);
    painter->restore();
}

class SkinStyle : public QProxyStyle {
  public:
    SkinStyle(QColor frame, QStyle* base) : QProxyStyle(base), frame_(frame) {}

    QString PlainStyleName() const { return baseStyle()->name(); }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const Kind kind = KindOf(widget);
        switch (element) {
            case PE_PanelButtonCommand:
                if (kind == Kind::Button) {
                    DrawFace(painter, option->rect, option->state, option->palette);
                    DrawBox(painter, option->rect, FrameColour(option->state, option->palette));
                    return;
                }
                break;
            case PE_IndicatorCheckBox:
                if (kind == Kind::Check || kind == Kind::Group) {
                    DrawCheckIndicator(painter, option);
                    return;
                }
                break;
            case PE_IndicatorRadioButton:
                if (kind == Kind::Radio) {
                    DrawRadioIndicator(painter, option);
                    return;
                }
                break;
            case PE_PanelLineEdit:
                if (kind == Kind::Edit) {
                    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
                    if (frame != nullptr && frame->lineWidth > 0) {
                        painter->fillRect(option->rect, option->palette.brush(QPalette::Base));
                        DrawEditFrame(painter, option->rect, option->state, option->palette,
                                      (option->state & State_ReadOnly) || IsReadOnly(widget));
                        return;
                    }
                }
                break;
            case PE_FrameLineEdit:
                if (kind == Kind::Edit) {
                    DrawEditFrame(painter, option->rect, option->state, option->palette,
                                  (option->state & State_ReadOnly) || IsReadOnly(widget));
                    return;
                }
                break;
            default:
                break;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        if (element == CE_PushButton && KindOf(widget) == Kind::Button) {
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
                DrawPushButton(painter, *button, widget);
                return;
            }
        }
        if (element == CE_ShapedFrame && KindOf(widget) == Kind::Edit) {
            // the frame of a several-line edit box
            DrawEditFrame(painter, option->rect, option->state, option->palette,
                          IsReadOnly(widget));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const Kind kind = KindOf(widget);
        if (control == CC_ComboBox && kind == Kind::Combo) {
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
                DrawComboBox(painter, combo, widget);
                return;
            }
        }
        if (control == CC_SpinBox && kind == Kind::Spin) {
            if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
                DrawSpinBox(painter, spin, widget);
                return;
            }
        }
        if (control == CC_GroupBox && kind == Kind::Group) {
            if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option)) {
                DrawGroupBox(painter, group, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_DefaultFrameWidth && KindOf(widget) == Kind::Edit) {
            return 2;  // the coloured frame and the inner one
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

  private:
    QColor FrameColour(State state, const QPalette& palette) const {
        return (state & State_Enabled)
                   ? frame_
                   : Darkened(ButtonFace(palette), layout::SkinDisabledDarkening);
    }

    // The base style's button without its focus look, which shows only after
    // keyboard use if at all; the dotted cue shows whenever the button has
    // the focus.
    void DrawPushButton(QPainter* painter, const QStyleOptionButton& option,
                        const QWidget* widget) const {
        QStyleOptionButton plain = option;
        plain.state &= ~State_HasFocus;
        QProxyStyle::drawControl(CE_PushButton, &plain, painter, widget);
        if (option.state & State_HasFocus) {
            constexpr int FocusInset = 3;
            DrawFocusDots(painter,
                          option.rect.adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset),
                          option.palette.color(QPalette::ButtonText));
        }
    }

    // The gradient face of a button, an arrow button or a check box.
    void DrawFace(QPainter* painter, const QRect& rect, State state,
                  const QPalette& palette) const {
        const QColor face = ButtonFace(palette);
        QColor top = Qt::white;
        QColor bottom = Mixed(face, frame_, 0.25);
        if (!(state & State_Enabled)) {
            top = face;
            bottom = face;
        } else if (state & (State_Sunken | State_On)) {
            std::swap(top, bottom);
            top = Mixed(top, frame_, 0.2);
        } else if (state & State_MouseOver) {
            bottom = Mixed(face, frame_, 0.45);
        }
        QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
        gradient.setColorAt(0, top);
        gradient.setColorAt(1, bottom);
        painter->fillRect(rect.adjusted(1, 1, -1, -1), gradient);
    }

    void DrawEditFrame(QPainter* painter, const QRect& rect, State state, const QPalette& palette,
                       bool readOnly) const {
        const bool enabled = state & State_Enabled;
        DrawBox(painter, rect, FrameColour(state, palette));
        const QColor inner = (readOnly || !enabled)
                                 ? ButtonFace(palette)
                                 : palette.color(QPalette::Active, QPalette::Base);
        DrawBox(painter, rect.adjusted(1, 1, -1, -1), inner);
    }

    void DrawArrow(QPainter* painter, const QRect& rect, bool up, bool enabled) const {
        const QPoint c = rect.center();
        const int half = std::max(2, std::min(rect.width(), rect.height()) / 4);
        const int dir = up ? -1 : 1;
        QPolygon arrow;
        arrow << QPoint(c.x() - half, c.y() - dir * half / 2)
              << QPoint(c.x() + half, c.y() - dir * half / 2)
              << QPoint(c.x(), c.y() + dir * (half + 1) / 2);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QColor ink = enabled ? Darkened(frame_, 80) : Darkened(frame_, 0);
        painter->setPen(ink);
        painter->setBrush(ink);
        painter->drawPolygon(arrow);
        painter->restore();
    }

    void DrawCheckIndicator(QPainter* painter, const QStyleOption* option) const {
        const QRect box = option->rect;
        const bool enabled = option->state & State_Enabled;
        if (enabled) {
            DrawFace(painter, box, option->state & ~(State_Sunken | State_On), option->palette);
        } else {
            painter->fillRect(box.adjusted(1, 1, -1, -1), ButtonFace(option->palette));
        }
        DrawBox(painter, box, FrameColour(option->state, option->palette));
        const QColor ink =
            enabled ? Darkened(frame_, 90) : Darkened(ButtonFace(option->palette), 64);
        const QRectF inside = QRectF(box).adjusted(3, 3, -3, -3);
        if (option->state & State_NoChange) {
            painter->fillRect(inside, ink);
        } else if (option->state & State_On) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(ink, std::max(1.5, box.width() / 7.0), Qt::SolidLine, Qt::RoundCap,
                                 Qt::RoundJoin));
            const QPointF points[] = {{inside.left(), inside.top() + inside.height() * 0.55},
                                      {inside.left() + inside.width() * 0.38, inside.bottom()},
                                      {inside.right(), inside.top()}};
            painter->drawPolyline(points, 3);
            painter->restore();
        }
    }

    void DrawRadioIndicator(QPainter* painter, const QStyleOption* option) const {
        const bool enabled = option->state & State_Enabled;
        const QRectF ring = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(ring.topLeft(), ring.bottomLeft());
        gradient.setColorAt(0, enabled ? QColor(Qt::white) : ButtonFace(option->palette));
        gradient.setColorAt(1, enabled ? Mixed(ButtonFace(option->palette), frame_, 0.25)
                                       : ButtonFace(option->palette));
        painter->setPen(FrameColour(option->state, option->palette));
        painter->setBrush(gradient);
        painter->drawEllipse(ring);
        if (option->state & State_On) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(enabled ? Darkened(frame_, 90)
                                      : Darkened(ButtonFace(option->palette), 64));
            const qreal dot = ring.width() / 4.0;
            painter->drawEllipse(ring.center(), dot, dot);
        }
        painter->restore();
    }

    void DrawComboBox(QPainter* painter, const QStyleOptionComboBox* option,
                      const QWidget* widget) const {
        const QRect rect = option->rect;
        const bool enabled = option->state & State_Enabled;
        if (option->editable) {
            painter->fillRect(rect, option->palette.brush(QPalette::Base));
            DrawEditFrame(painter, rect, option->state, option->palette, false);
        } else {
            DrawFace(painter, rect, option->state & ~State_Sunken, option->palette);
            DrawBox(painter, rect, FrameColour(option->state, option->palette));
        }
        if (option->subControls & SC_ComboBoxArrow) {
            QRect arrow = subControlRect(CC_ComboBox, option, SC_ComboBoxArrow, widget);
            arrow.setTop(rect.top() + 1);
            arrow.setBottom(rect.bottom() - 1);
            arrow.setRight(rect.right() - 1);
            const bool pressed =
                (option->activeSubControls & SC_ComboBoxArrow) && (option->state & State_Sunken);
            State state = option->state;
            state.setFlag(State_Sunken, pressed);
            DrawFace(painter, arrow.adjusted(-1, -1, 1, 1), state, option->palette);
            painter->save();
            painter->setPen(FrameColour(option->state, option->palette));
            painter->drawLine(arrow.topLeft(), arrow.bottomLeft());
            painter->restore();
            DrawArrow(painter, arrow.adjusted(1, 0, 0, 0), false, enabled);
        }
        if (option->state & State_HasFocus && !option->editable) {
            QStyleOptionFocusRect focus;
            focus.QStyleOption::operator=(*option);
            focus.rect = subControlRect(CC_ComboBox, option, SC_ComboBoxEditField, widget);
            drawPrimitive(PE_FrameFocusRect, &focus, painter, widget);
        }
    }

    void DrawSpinBox(QPainter* painter, const QStyleOptionSpinBox* option,
                     const QWidget* widget) const {
        const QRect rect = option->rect;
        painter->fillRect(rect, option->palette.brush(QPalette::Base));
        if (option->frame) {
            DrawEditFrame(painter, rect, option->state, option->palette, false);
        }
        if (option->buttonSymbols == QAbstractSpinBox::NoButtons) {
            return;
        }
        const struct {
            SubControl control;
            QAbstractSpinBox::StepEnabledFlag step;
            bool up;
        } buttons[] = {{SC_SpinBoxUp, QAbstractSpinBox::StepUpEnabled, true},
                       {SC_SpinBoxDown, QAbstractSpinBox::StepDownEnabled, false}};
        for (const auto& button : buttons) {
            if (!(option->subControls & button.control)) {
                continue;
            }
            QRect area = subControlRect(CC_SpinBox, option, button.control, widget);
            const bool enabled =
                (option->state & State_Enabled) && (option->stepEnabled & button.step);
            State state = option->state;
            state.setFlag(State_Enabled, enabled);
            state.setFlag(State_Sunken, (option->activeSubControls & button.control) &&
                                            (option->state & State_Sunken));
            state.setFlag(State_MouseOver, option->activeSubControls & button.control &&
                                               option->state & State_MouseOver);
            DrawFace(painter, area.adjusted(-1, -1, 1, 1), state, option->palette);
            painter->save();
            painter->setPen(FrameColour(option->state, option->palette));
            painter->drawLine(area.topLeft(), area.bottomLeft());
            if (!button.up) {
                painter->drawLine(area.topLeft(), area.topRight());
            }
            painter->restore();
            DrawArrow(painter, area, button.up, enabled);
        }
    }

    void DrawGroupBox(QPainter* painter, const QStyleOptionGroupBox* option,
                      const QWidget* widget) const {
        const QRect frame = subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget);
        QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
        QRect check = subControlRect(CC_GroupBox, option, SC_GroupBoxCheckBox, widget);
        // A short piece of the top line shows left of the caption.
        constexpr int CaptionIndent = 6;
        const int first = (option->subControls & SC_GroupBoxCheckBox) ? check.left() : label.left();
        const int shift = std::max(0, frame.left() + CaptionIndent - first);
        label.translate(shift, 0);
        check.translate(shift, 0);
        if (option->subControls & SC_GroupBoxFrame) {
            const bool captioned =
                !option->text.isEmpty() && (option->subControls & SC_GroupBoxLabel);
            // The top line runs through the middle of the caption, which cuts it.
            QRect box = frame;
            if (captioned) {
                box.setTop(std::max(frame.top(), label.center().y()));
            }
            QRegion region(box);
            if (captioned) {
                region -= QRegion(label.adjusted(-2, 0, 2, 0));
            }
            if (option->subControls & SC_GroupBoxCheckBox) {
                region -= QRegion(check.adjusted(-2, 0, 2, 0));
            }
            painter->save();
            painter->setClipRegion(region);
            DrawBox(painter, box, FrameColour(option->state, option->palette));
            painter->restore();
        }
        if (!option->text.isEmpty() && (option->subControls & SC_GroupBoxLabel)) {
            painter->save();
            if (option->textColor.isValid()) {
                painter->setPen(option->textColor);
            }
            int alignment = int(option->textAlignment);
            if (!styleHint(SH_UnderlineShortcut, option, widget)) {
                alignment |= Qt::TextHideMnemonic;
            }
            drawItemText(painter, label,
                         Qt::TextShowMnemonic | Qt::AlignLeft | Qt::AlignVCenter | alignment,
                         option->palette, option->state & State_Enabled, option->text,
                         option->textColor.isValid() ? QPalette::NoRole : QPalette::WindowText);
            painter->restore();
        }
        if (option->subControls & SC_GroupBoxCheckBox) {
            QStyleOptionButton box;
            box.QStyleOption::operator=(*option);
            box.rect = check;
            drawPrimitive(PE_IndicatorCheckBox, &box, painter, widget);
        }
    }

    QColor frame_;
};

// A fresh instance of the style by that name; Fusion when the name is unknown.
QStyle* PlainStyle(const QString& name) {
    QStyle* style = QStyleFactory::create(name);
    return style != nullptr ? style : QStyleFactory::create(QStringLiteral("Fusion"));
}

SkinStyle* CurrentSkin() {
    return dynamic_cast<SkinStyle*>(QApplication::style());
}

}  // namespace

QColor SkinFrameColour(int scheme) {
    if (scheme < 1 || scheme > static_cast<int>(layout::SkinFrameColours.size())) {
        return QColor();
    }
    const layout::Colour& colour = layout::SkinFrameColours[static_cast<std::size_t>(scheme - 1)];
    return QColor(colour.red, colour.green, colour.blue);
}

void EnableControlSkin(int scheme) {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QString plainName = QApplication::style()->name();
    if (SkinStyle* skin = CurrentSkin()) {
        plainName = skin->PlainStyleName();
        // the application deletes the skin when another style takes its place
        QApplication::setStyle(PlainStyle(plainName));
    }
    const QColor frame = SkinFrameColour(scheme);
    if (!frame.isValid()) {
        return;
    }
    QApplication::setStyle(new SkinStyle(frame, PlainStyle(plainName)));
}

}  // namespace pelnor
