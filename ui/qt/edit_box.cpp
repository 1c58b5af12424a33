#include "ui/qt/edit_box.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QValidator>
#include <algorithm>
#include <cstdint>

#include "ui/layout/control_rules.h"
#include "ui/qt/qt_text.h"

namespace pelnor {
namespace {

// Cuts what the user types or pastes to the limit, as far as the text grew
// past it; the box's own writes pass. QLineEdit::setMaxLength would also cut
// programmatic texts, which must come through whole.
class LengthLimit : public QValidator {
  public:
    LengthLimit(QLineEdit& edit, int limit, const bool& writing)
        : QValidator(&edit), limit_(limit), writing_(writing) {
        // While a new text is validated the line edit already holds it, so
        // the length before the edit is kept here.
        connect(&edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { lastLength_ = text.size(); });
    }

    State validate(QString& input, int& caret) const override {
        const qsizetype excess = input.size() - std::max<qsizetype>(limit_, lastLength_);
        if (writing_ || excess <= 0) {
            return Acceptable;
        }
        // The new characters end at the caret; their tail goes.
        const qsizetype cut = std::min<qsizetype>(excess, caret);
        input.remove(caret - cut, cut);
        caret -= static_cast<int>(cut);
        return Acceptable;
    }

  private:
    int limit_;
    const bool& writing_;
    qsizetype lastLength_ = 0;
};

}  // namespace

EditBox::EditBox(const QString& name, QString accepted, int typingLimit, QWidget* parent)
    : QLineEdit(parent), accepted_(std::move(accepted)) {
    setObjectName(name);
    setAccessibleName(name);
    setValidator(new LengthLimit(*this, typingLimit, writing_));
    // The selection does not show while the window is inactive; QLineEdit
    // drops it anyway when the focus moves to another control.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Inactive, QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Inactive, QPalette::Text));
    setPalette(colours);
}

QString EditBox::ShortIntegerText(const QString& content) {
    // The rule's result is digits and a sign only, the same in every encoding.
    const QByteArray utf8 = content.toUtf8();
    return QString::fromStdString(pelnor::ShortIntegerText(
        std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()))));
}

void EditBox::WriteContent(const QString& content) {
    writing_ = true;
    setText(content);
    writing_ = false;
}

bool EditBox::Accepts(const QString& typed) const {
    if (accepted_.isEmpty()) {
        return true;
    }
    return std::all_of(typed.begin(), typed.end(),
                       [this](QChar c) { return c < QChar(32) || accepted_.contains(c); });
}

void EditBox::keyPressEvent(QKeyEvent* event) {
    const QString typed = event->text();
    const bool command = (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) != 0;
    if (!command && !typed.isEmpty() && !Accepts(typed)) {
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void EditBox::inputMethodEvent(QInputMethodEvent* event) {
    if (!Accepts(event->commitString())) {
        QInputMethodEvent none;
        QLineEdit::inputMethodEvent(&none);
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

void EditBox::focusOutEvent(QFocusEvent* event) {
    if (shortIntegerOnLeave_ && event->reason() != Qt::PopupFocusReason) {
        const QString value = ShortIntegerText(text());
        if (value != text()) {
            const int caret = cursorPosition();
            WriteContent(value);
            setCursorPosition(std::min<int>(caret, static_cast<int>(value.size())));
        }
    }
    QLineEdit::focusOutEvent(event);
}

}  // namespace pelnor
