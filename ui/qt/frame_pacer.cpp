#include "ui/qt/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include "ui/layout/layout.h"

namespace pelnor {

FramePacer::FramePacer(QWidget* window) : QObject(window), window_(window) {
    held_.setSingleShot(true);
    held_.callOnTimeout(this, &FramePacer::PaintNow);
    window_->installEventFilter(this);
}

void FramePacer::Begin() {
    running_ = true;
}

void FramePacer::End() {
    running_ = false;
    PaintNow();
}

void FramePacer::PaintIfDue() {
    if (!running_ || FrameOver()) {
        PaintNow();
    }
}

void FramePacer::PaintNow() {
    held_.stop();
    if (prepare_) {
        prepare_();
    }
    // The window paints what is dirty on an update request; one that was
    // posted before finds nothing left to paint.
    QEvent request(QEvent::UpdateRequest);
    painting_ = true;
    QCoreApplication::sendEvent(window_, &request);
    painting_ = false;
    lastPaint_.start();
}

bool FramePacer::FrameOver() const {
    return !lastPaint_.isValid() || lastPaint_.elapsed() >= layout::PaintFrameMs;
}

bool FramePacer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || event->type() != QEvent::UpdateRequest || painting_) {
        return false;
    }
    if (running_ && !FrameOver()) {
        // Held: the window posts no further request until this one is
        // handled, so the timer stands in for it.
        if (!held_.isActive()) {
            held_.start(static_cast<int>(layout::PaintFrameMs - lastPaint_.elapsed()));
        }
        return true;
    }
    if (prepare_) {
        prepare_();
    }
    lastPaint_.start();
    return false;
}

}  // namespace pelnor
