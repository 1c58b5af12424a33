// Paints a window at most once a frame while a long operation runs: a sweep
// of fast probes would otherwise repaint the window after every row, which
// costs more than the probes themselves.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

#include "ui/app/frame_pacing.h"

class QWidget;

namespace pelnor {

class FramePacer final : public QObject, public app::FramePacing {
  public:
    // Watches the window's update requests.
    explicit FramePacer(QWidget* window);

    // While an operation runs, an update request less than a frame
    // (layout::PaintFrameMs) after the last paint waits until the frame is
    // over; End paints what waits.
    void Begin() override;
    void End() override;
    bool Running() const override { return running_; }

    // Paints what changed, unless an operation runs and the last paint is less
    // than a frame old. For the moment before a probe blocks the thread.
    void PaintIfDue();
    // Paints what changed now.
    void PaintNow();
    // Runs before each paint: what is left until the next frame is made
    // ready for it.
    void BeforeEachPaint(std::function<void()> prepare) { prepare_ = std::move(prepare); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool FrameOver() const;

    QWidget* window_;
    QElapsedTimer lastPaint_;
    // Fires when the frame of a held request is over, where the event loop
    // runs (the pump, a nested loop).
    QTimer held_;
    std::function<void()> prepare_;
    bool running_ = false;
    bool painting_ = false;
};

}  // namespace pelnor
