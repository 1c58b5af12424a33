// Tooltips that show their text as it is. Qt takes a tooltip for rich text
// whenever Qt::mightBeRichText says so, and what comes from outside (names,
// makers, file names, the system's errors) may look like markup.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace pelnor {

// Shows text, exactly as it is, as the tooltip of widget at pos (global)
// while the pointer stays in area (widget coordinates; empty: the whole
// widget); hides the tooltip for none.
void ShowPlainTip(QPoint pos, const QString& text, QWidget* widget, QRect area = {});

// From now on the widget's toolTip() shows as plain text. The property keeps
// the text itself, which assistive tools read.
void ShowToolTipAsPlainText(QWidget& widget);

// A label's caption that its width cuts shows whole as its tooltip.
void ShowWholeTextWhenCut(QLabel& label);

}  // namespace pelnor
