#include "ui/qt/plain_tips.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QWidget>

namespace pelnor {
namespace {

// Graphemes of a run without white space after which a zero-width space lets
// the tip wrap: a legal host name has no break of its own in 253 bytes, and
// Qt would widen the tip past the screen's edge for it.
constexpr int LongestRun = 40;

QString WithBreaksInLongRuns(const QString& text) {
    QString out;
    out.reserve(text.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    int run = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype to = graphemes.position();
        const QStringView grapheme = QStringView(text).mid(from, to - from);
        out += grapheme;
        run = grapheme.front().isSpace() ? 0 : run + 1;
        if (run == LongestRun && to < text.size()) {
            out += QChar(0x200B);
            run = 0;
        }
        from = to;
    }
    return out;
}

// Escaped, its line breaks and white space kept, and a long run without a
// break given places to wrap, so that the tip stays within the screen.
QString PlainTipMarkup(const QString& text) {
    // Qt::mightBeRichText is true for what starts with a tag, so the tip is
    // rich text, and the escaped text inside it is shown as written.
    return QStringLiteral("<p style=\"white-space:pre-wrap; margin:0\">") +
           WithBreaksInLongRuns(text).toHtmlEscaped() + QStringLiteral("</p>");
}

class PlainTipFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType()) {
            return false;
        }
        auto* widget = static_cast<QWidget*>(watched);
        ShowPlainTip(static_cast<QHelpEvent*>(event)->globalPos(), widget->toolTip(), widget);
        return true;
    }
};

}  // namespace

void ShowPlainTip(QPoint pos, const QString& text, QWidget* widget, QRect area) {
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(pos, PlainTipMarkup(text), widget, area);
}

void ShowToolTipAsPlainText(QWidget& widget) {
    widget.installEventFilter(new PlainTipFilter(&widget));
}

void ShowWholeTextWhenCut(QLabel& label) {
    const bool cut =
        label.fontMetrics().horizontalAdvance(label.text()) > label.contentsRect().width();
    label.setToolTip(cut ? label.text() : QString());
}

}  // namespace pelnor
