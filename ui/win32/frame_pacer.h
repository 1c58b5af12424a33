// Paints what a long operation changes at most once a frame while it runs:
// under wine each row of a sweep would otherwise repaint the list, the status
// line and the bar as it is written, which costs many times the probe.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <vector>

#include "ui/app/frame_pacing.h"

namespace pelnor::win32 {

class FramePacer final : public app::FramePacing {
  public:
    // The timer of the held paint, on the window.
    static constexpr UINT_PTR TimerId = 0x7046;
    // Steps longer than a frame (a silent host's wait) show their changes at
    // least this often: 5 times a second still looks like steady progress,
    // and painting each step of 20 ms would add a tenth to it under wine.
    static constexpr auto SlowFrame = std::chrono::milliseconds(200);
    // Paints pace themselves by their own cost, as the neighbour reads do:
    // after a paint that took p, the next comes no sooner than
    // PaintSpacing·p later (and never within a frame). Where a paint is
    // cheap that is every frame; under wine a held list's paint takes about
    // a frame itself, and painting every frame took half of a fast sweep.
    static constexpr int PaintSpacing = 4;

    explicit FramePacer(HWND window) : window_(window) {}

    // While an operation runs, a control about to change keeps its redraw
    // until the frame is over; End paints every control that changed.
    void Begin() override;
    void End() override;
    bool Running() const override { return running_; }

    // Before a change of the list, the status line or the bar: holds its
    // redraw while an operation runs. Only these: holding clears WS_VISIBLE,
    // and hidden windows take no click and no key.
    void Changing(HWND control);
    // Paints what waits, unless an operation runs and the last paint is less
    // than a frame old (a slow frame for slow steps). For the moment before a
    // probe blocks the thread: the changes after it are held when the probe
    // took less than a frame, and wait when it took longer.
    void PaintIfDue();
    // Whether a change that Changing was told of waits for the next paint:
    // the control is left as it is, and BeforePaint makes the change. A held
    // control would be redrawn whole when it comes back, which costs more
    // than a slow step saves.
    bool Waits() const { return running_ && pace_ == Pace::Waiting; }
    // Paints what waits now; also the window's TimerId.
    void PaintNow();
    // Whether the control's redraw waits for the frame.
    bool Holds(HWND control) const;
    // Runs before each paint of what waits: the list takes its new rows then.
    void BeforePaint(std::function<void()> before) { beforePaint_ = std::move(before); }

  private:
    using Clock = std::chrono::steady_clock;

    bool FrameOver() const;
    // The least time from one paint to the next while an operation runs.
    Clock::duration Spacing() const;
    void SetTimerIn(std::chrono::milliseconds left);

    HWND window_;
    std::vector<HWND> held_;
    // Every control that changed while the operation ran, held or not.
    std::vector<HWND> changed_;
    Clock::time_point lastPaint_{};
    // What the last paint of something held or waiting took.
    Clock::duration paintCost_{};
    Clock::time_point lastDue_{};
    // The last step's time, from one PaintIfDue to its first change after.
    Clock::duration step_{};
    bool running_ = false;
    // How the changes of a step are shown, by the last step measured: as
    // they come until one was, held for the frame after a step shorter than
    // a frame, waiting for a slow frame after a longer one.
    enum class Pace { AsTheyCome, Held, Waiting };
    Pace pace_ = Pace::AsTheyCome;
    // A change waits for the next slow frame.
    bool waiting_ = false;
    bool measured_ = true;
    bool timerSet_ = false;
    std::function<void()> beforePaint_;
};

}  // namespace pelnor::win32
