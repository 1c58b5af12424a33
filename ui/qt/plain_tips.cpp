#include "ui/qt/plain_tips.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QTextBoundaryFinder>
#include <QToolTip>
#include <QWidget>

namespace pelnor {
namespace {

// Graphemes of a line that shows on one line: Qt would give a rich tip a
// shape of its choosing. Past it a line may wrap, and a run without white
// space gets a zero-width space after every so many, since a legal host
// name has no break of its own in 253 bytes and Qt would widen the tip past
// the screen's edge for it.
constexpr int LongestLine = 40;

// Escaped, and wrapped where it is long.
QString LineMarkup(const QString& line) {
    QString out;
    out.reserve(line.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype from = 0;
    int count = 0;
    int run = 0;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype to = graphemes.position();
        const QStringView grapheme = QStringView(line).mid(from, to - from);
        out += grapheme;
        ++count;
        run = grapheme.front().isSpace() ? 0 : run + 1;
        if (run == LongestLine && to < line.size()) {
            out += QChar(0x200B);
            run = 0;
        }
        from = to;
    }
    const QString mode = count > LongestLine ? QStringLiteral("pre-wrap") : QStringLiteral("pre");
    return QStringLiteral("<p style=\"white-space:%1; margin:0\">%2</p>")
        .arg(mode, out.toHtmlEscaped());
}

// A paragraph for each line, its white space kept. Qt::mightBeRichText is
// true for what starts with a tag, so the tip is rich text, and the escaped
// text in it shows as written.
QString PlainTipMarkup(const QString& text) {
    QString markup;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        markup += LineMarkup(line);
    }
    return markup;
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
