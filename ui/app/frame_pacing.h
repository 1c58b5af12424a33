// The frame pacer of a window, as the session brackets a sweep or a ping
// series with it. Apart from the session, so that a toolkit's header can
// take it without the control names.
#pragma once

namespace pelnor::app {

// Paints the window at most once a frame while a sweep or a ping series
// runs; what waits is painted at End.
class FramePacing {
  public:
    virtual ~FramePacing() = default;
    virtual bool Running() const = 0;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

}  // namespace pelnor::app
