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
    paced_ = false;
    measured_ = true;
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
    // A step whose wait (the probe) is longer than a frame paints as it
    // changes: holding would repaint the whole of each control every step,
    // which costs more.
    if (!measured_) {
        paced_ = Clock::now() - lastDue_ < Frame;
        measured_ = true;
        if (!paced_) {
            PaintNow();
        }
    }
    if (!paced_ || std::find(held_.begin(), held_.end(), control) != held_.end()) {
        return;
    }
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    held_.push_back(control);
    // A loop that runs meanwhile (the pump, the About window's) paints when
    // the frame is over.
    if (!timerSet_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            Frame - (Clock::now() - lastPaint_));
        SetTimer(window_, TimerId, static_cast<UINT>(std::max<long long>(left.count(), 0)),
                 nullptr);
        timerSet_ = true;
    }
}

void FramePacer::PaintIfDue() {
    if (!held_.empty() && (!running_ || FrameOver())) {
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
    if (beforePaint_) {
        beforePaint_();
    }
    // The redraw comes back without what was drawn meanwhile: all of it.
    for (const HWND control : held_) {
        SendMessageW(control, WM_SETREDRAW, TRUE, 0);
        RedrawWhole(control);
    }
    held_.clear();
    lastPaint_ = Clock::now();
}

bool FramePacer::Holds(HWND control) const {
    return std::find(held_.begin(), held_.end(), control) != held_.end();
}

bool FramePacer::FrameOver() const {
    return Clock::now() - lastPaint_ >= Frame;
}

}  // namespace pelnor::win32
