#include "ui/qt/progress_box.h"

#include <qdrawutil.h>

#include <QPainter>
#include <algorithm>

namespace pelnor {

ProgressBox::ProgressBox(QWidget* parent) : QProgressBar(parent) {
    setOrientation(Qt::Horizontal);
    setTextVisible(false);
    // Every pixel is drawn here, so nothing beneath needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    Show();
}

void ProgressBox::WriteMaximum(std::int32_t maximum) {
    rule_.WriteMaximum(maximum);
    Show();
}

void ProgressBox::WritePosition(std::int32_t position) {
    rule_.WritePosition(position);
    Show();
}

void ProgressBox::paintEvent(QPaintEvent*) {
    // A thin sunken edge around one continuous fill. Drawn here rather than by
    // the style: the sweep repaints the bar after every probe, and the style's
    // rounded, striped bar costs many times more.
    QPainter painter(this);
    const QBrush face = palette().brush(QPalette::Button);
    qDrawShadePanel(&painter, rect(), palette(), true, 1, &face);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const qint64 span = maximum() - minimum();
    const qint64 done = value() - minimum();
    const int width = span > 0 ? static_cast<int>(inside.width() * done / span) : 0;
    painter.fillRect(QRect(inside.topLeft(), QSize(width, inside.height())),
                     palette().brush(QPalette::Highlight));
}

void ProgressBox::Show() {
    // QProgressBar turns an empty range into a busy indicator; a range of one
    // value shows an empty bar instead.
    const int low = rule_.RangeLow();
    const int high = std::max(rule_.RangeHigh(), low + 1);
    // QProgressBar repaints at once on a new value, from the window down; the
    // event pump that follows every step paints the bar with the rest.
    setUpdatesEnabled(false);
    setRange(low, high);
    setValue(rule_.ShownPosition());
    setUpdatesEnabled(true);
}

}  // namespace pelnor
