#include "ui/qt/address_box.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "scan/texts.h"
#include "ui/qt/from_layout.h"

namespace pelnor {
namespace {

constexpr int FieldDigits = 3;
constexpr int FieldMaximum = 255;

}  // namespace

AddressField::AddressField(AddressBox& box, int index) : QLineEdit(&box), box_(box), index_(index) {
    setFrame(false);
    setAlignment(Qt::AlignCenter);
    setMaxLength(FieldDigits);
    // Pasted text is held to digits too: a field never holds anything else.
    setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), this));
    setContextMenuPolicy(Qt::NoContextMenu);
    // The box, not each field, is the Tab stop.
    setFocusPolicy(Qt::ClickFocus);
    setProperty("pelnorAddressField", true);
    setObjectName(box.objectName() + QStringLiteral(".") + QString::number(index + 1));
    setAccessibleName(
        box.accessibleName() + FromUtf8(catalogue::Utf8(catalogue::Key::AddressFieldBefore)) +
        QString::number(index + 1) + FromUtf8(catalogue::Utf8(catalogue::Key::AddressFieldAfter)));
}

void AddressField::Normalise() {
    if (!text().isEmpty() && text().toInt() > FieldMaximum) {
        setText(QString::number(FieldMaximum));
    }
}

bool AddressField::PasteAddress() {
    const std::string text = QGuiApplication::clipboard()->text().toStdString();
    if (const std::optional<AddressFields> address = PastedAddress(text)) {
        box_.SetFields(*address);
        box_.FocusField(3, true, false);
        return true;
    }
    return !FieldTakesPaste(text);
}

void AddressField::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste) && PasteAddress()) {
        return;
    }
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QString typed = event->text();
    if (held == Qt::NoModifier && !typed.isEmpty() && typed.at(0) >= QChar(32)) {
        const QChar c = typed.at(0);
        if (c == QChar('.') || c == QChar(' ')) {
            // A dot moves on once the field holds something.
            if (!text().isEmpty() && !hasSelectedText()) {
                box_.FocusField(index_ + 1, false, true);
            }
            return;
        }
        if (!c.isDigit() || c.unicode() > 0x7f) {
            return;
        }
        if (text().size() >= FieldDigits && !hasSelectedText()) {
            // A full field passes the digit on to the next one.
            if (cursorPosition() == text().size() && box_.FocusField(index_ + 1, false, true)) {
                QApplication::sendEvent(box_.Field(index_ + 1), event);
            }
            return;
        }
        QLineEdit::keyPressEvent(event);
        if (text().size() == FieldDigits && cursorPosition() == FieldDigits) {
            box_.FocusField(index_ + 1, false, true);
        }
        return;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
            if (held == Qt::NoModifier && cursorPosition() == 0 && !hasSelectedText()) {
                box_.FocusField(index_ - 1, true, false);
                return;
            }
            break;
        case Qt::Key_Left:
            if (held == Qt::NoModifier && cursorPosition() == 0 && !hasSelectedText() &&
                box_.FocusField(index_ - 1, true, false)) {
                return;
            }
            break;
        case Qt::Key_Right:
            if (held == Qt::NoModifier && cursorPosition() == text().size() && !hasSelectedText() &&
                box_.FocusField(index_ + 1, false, false)) {
                return;
            }
            break;
        case Qt::Key_Home:
            if (held == Qt::NoModifier && box_.FocusField(0, false, false)) {
                return;
            }
            break;
        case Qt::Key_End:
            if (held == Qt::NoModifier && box_.FocusField(3, true, false)) {
                return;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Not for the field; the window ignores it too.
            event->ignore();
            return;
        default:
            break;
    }
    QLineEdit::keyPressEvent(event);
}

void AddressField::focusOutEvent(QFocusEvent* event) {
    if (event->reason() != Qt::PopupFocusReason) {
        Normalise();
    }
    QLineEdit::focusOutEvent(event);
}

AddressBox::AddressBox(const QString& name, const QString& spoken, QWidget* parent)
    : QFrame(parent) {
    setObjectName(name);
    setAccessibleName(spoken);
    setProperty("pelnorAddressBox", true);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    for (int i = 0; i < 4; ++i) {
        fields_[static_cast<std::size_t>(i)] = new AddressField(*this, i);
    }
    PlaceFields();
}

Text AddressBox::ReadText() const {
    return AddressFieldsToText(Fields());
}

void AddressBox::WriteText(const Text& text) {
    SetFields(AddressFieldsFromText(text));
}

AddressFields AddressBox::Fields() const {
    AddressFields values;
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const QString digits = fields_[i]->text();
        if (!digits.isEmpty()) {
            values[i] = std::min(digits.toInt(), FieldMaximum);
        }
    }
    return values;
}

void AddressBox::SetFields(const AddressFields& values) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        fields_[i]->setText(values[i] ? QString::number(*values[i]) : QString());
    }
}

bool AddressBox::FocusField(int index, bool atEnd, bool selectAll) {
    if (index < 0 || index >= static_cast<int>(fields_.size())) {
        return false;
    }
    AddressField* field = Field(index);
    field->setFocus(Qt::OtherFocusReason);
    if (selectAll) {
        field->selectAll();
    } else {
        field->setCursorPosition(atEnd ? field->text().size() : 0);
    }
    return true;
}

void AddressBox::focusInEvent(QFocusEvent* event) {
    QFrame::focusInEvent(event);
    FocusField(0, false, true);
}

bool AddressBox::focusNextPrevChild(bool next) {
    // From inside the box, Tab goes to the control after the box and
    // Shift+Tab to the one before it, never to a sibling field.
    QWidget* top = window();
    QWidget* candidate = next ? nextInFocusChain() : previousInFocusChain();
    while (candidate != nullptr && candidate != this) {
        const bool inside = isAncestorOf(candidate);
        if (!inside && candidate->window() == top && candidate->isVisibleTo(top) &&
            candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus) != 0) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
    }
    return QFrame::focusNextPrevChild(next);
}

void AddressBox::mousePressEvent(QMouseEvent* event) {
    // A click between the fields lands in the nearest one, as the box is one
    // control; it does not reach the window.
    int nearest = 0;
    int distance = INT_MAX;
    for (int i = 0; i < 4; ++i) {
        const int d = std::abs(Field(i)->geometry().center().x() - event->position().toPoint().x());
        if (d < distance) {
            distance = d;
            nearest = i;
        }
    }
    FocusField(nearest, true, false);
    event->accept();
}

void AddressBox::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    for (int i = 0; i < 3; ++i) {
        const QRect left = Field(i)->geometry();
        const QRect right = Field(i + 1)->geometry();
        const QRect gap(left.right() + 1, left.top(), right.left() - left.right() - 1,
                        left.height());
        painter.drawText(gap, Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("."));
    }
}

void AddressBox::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    PlaceFields();
}

void AddressBox::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        PlaceFields();
    }
}

void AddressBox::PlaceFields() {
    // Four fields of three digits and three dots share a narrow box: the
    // fields drop QLineEdit's own side margins, and their font shrinks when
    // "255" would not fit at the box's size.
    const QRect inside = contentsRect();
    constexpr int DotWidth = 4;
    const int fieldWidth = std::max((inside.width() - 3 * DotWidth) / 4, 1);
    QFont digits = font();
    while (QFontMetrics(digits).horizontalAdvance(QStringLiteral("255")) + 1 > fieldWidth &&
           QFontInfo(digits).pixelSize() > 8) {
        digits.setPixelSize(QFontInfo(digits).pixelSize() - 1);
    }
    const int spare = inside.width() - 4 * fieldWidth - 3 * DotWidth;
    int x = inside.left() + spare / 2;
    for (AddressField* field : fields_) {
        field->setFont(digits);
        field->setTextMargins(-2, 0, -2, 0);
        field->setGeometry(x, inside.top(), fieldWidth, inside.height());
        x += fieldWidth + DotWidth;
    }
    update();
}

}  // namespace pelnor
