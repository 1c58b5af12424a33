// What the tooltip on the screen shows, read back from the label that Qt
// shows it in, not from the text that was given: rich text is rendered as
// the label renders it, so markup or an escape on the screen shows as such.
#pragma once

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace pelnor::testing {

// The tooltip's label while it shows, else null.
inline QLabel* ShownTipLabel() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            return qobject_cast<QLabel*>(widget);
        }
    }
    return nullptr;
}

// Its text as the user reads it, lines by '\n'; the zero-width spaces that let
// a long run wrap show as nothing and are left out. Empty while none shows.
inline QString ShownTipText() {
    const QLabel* label = ShownTipLabel();
    if (label == nullptr) {
        return {};
    }
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    if (!rich) {
        return label->text();
    }
    QTextDocument shown;
    shown.setDefaultFont(label->font());
    shown.setHtml(label->text());
    return shown.toPlainText().remove(QChar(0x200B));
}

}  // namespace pelnor::testing
