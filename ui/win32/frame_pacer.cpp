#include "ui/win32/frame_pacer.h"

#include <algorithm>

#include "ui/layout/layout.h"

namespace pelnor::win32 {
namespace {

constexpr auto Frame = std::chrono::milliseconds(layout::PaintFrameMs);

void RedrawWhole(HWND control) {
    RedrawWindow(control, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

}  // namespace

void FramePacer::Begin() {
    running_ = true;
    pace_ = Pace::AsTheyCome;
    waiting_ = false;
    measured_ = true;
    step_ = {};
    lastPaint_ = {};
    changed_.clear();
}

void FramePacer::End() {
    running_ = false;
    if (beforePaint_) {
        beforePaint_();
    }
    // Steps longer than a frame painted as they went, and wine's list then
    // leaves its header unpainted where the scroll bar came: the end shows
    // all of what changed.
    for (const HWND control : changed_) {
        if (std::find(held_.begin(), held_.end(), control) == held_.end()) {
            RedrawWhole(control);
        }
    }
    changed_.clear();
    PaintNow();
}

void FramePacer::Changing(HWND control) {
    if (!running_) {
        return;
    }
    if (std::find(changed_.begin(), changed_.end(), control) == changed_.end()) {
        changed_.push_back(control);
    }
    // A step whose wait (the probe) is longer than a frame lets its changes
    // wait for a slow frame: holding would repaint the whole of each control
    // every step, and painting as they come grows the list row by row.
    if (!measured_) {
        step_ = Clock::now() - lastDue_;
        pace_ = step_ < Frame ? Pace::Held : Pace::Waiting;
        measured_ = true;
        if (pace_ == Pace::Waiting && !held_.empty()) {
            PaintNow();
        }
    }
    if (pace_ == Pace::Waiting) {
        waiting_ = true;
        // The next step's PaintIfDue shows them, with the status of the
        // probe that follows; a loop that runs meanwhile (the About
        // window's) a slow frame later.
        if (!timerSet_) {
            SetTimerIn(SlowFrame);
        }
        return;
    }
    if (pace_ != Pace::Held || Holds(control)) {
        return;
    }
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    held_.push_back(control);
    // A loop that runs meanwhile (the pump, the About window's) paints when
    // the frame is over.
    if (!timerSet_) {
        SetTimerIn(std::chrono::duration_cast<std::chrono::milliseconds>(
            Spacing() - (Clock::now() - lastPaint_)));
    }
}

void FramePacer::PaintIfDue() {
    const bool due = !running_ || FrameOver();
    // Also when the slow frame would be over before the next step's end; a
    // step of half a slow frame or more shows the status of each probe.
    const bool slowDue =
        !running_ || step_ * 2 >= SlowFrame || Clock::now() - lastPaint_ + step_ >= SlowFrame;
    if ((!held_.empty() && due) || (waiting_ && slowDue)) {
        PaintNow();
    }
    lastDue_ = Clock::now();
    measured_ = false;
}

void FramePacer::PaintNow() {
    if (timerSet_) {
        KillTimer(window_, TimerId);
        timerSet_ = false;
    }
    const Clock::time_point start = Clock::now();
    const bool painting = !held_.empty() || waiting_;
    if (beforePaint_) {
        beforePaint_();
    }
    // The redraw comes back without what was drawn meanwhile: all of it.
    for (const HWND control : held_) {
        SendMessageW(control, WM_SETREDRAW, TRUE, 0);
        RedrawWhole(control);
    }
    held_.clear();
    // Before the probe blocks the thread, not after.
    if (waiting_) {
        RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    waiting_ = false;
    lastPaint_ = Clock::now();
    if (painting) {
        paintCost_ = lastPaint_ - start;
    }
}

bool FramePacer::Holds(HWND control) const {
    return std::find(held_.begin(), held_.end(), control) != held_.end();
}

void FramePacer::SetTimerIn(std::chrono::milliseconds left) {
    SetTimer(window_, TimerId, static_cast<UINT>(std::max<long long>(left.count(), 0)), nullptr);
    timerSet_ = true;
}

bool FramePacer::FrameOver() const {
    return Clock::now() - lastPaint_ >= Spacing();
}

FramePacer::Clock::duration FramePacer::Spacing() const {
    return std::max<Clock::duration>(Frame, PaintSpacing * paintCost_);
}

}  // namespace pelnor::win32
