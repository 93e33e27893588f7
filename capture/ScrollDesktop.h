#pragma once
// What the scroll-and-stitch engines need of the live desktop: grab a rectangle, turn
// the wheel and click somewhere, hold the pointer, ask which window is at a point, wait
// while events are handled, and tell the time. The X11 desktop implements it on the real
// screen; the tests put a simulated scrolling window behind it.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <cstdint>

class TScrollDesktop {
public:
    virtual ~TScrollDesktop() = default;

    // The virtual desktop in screen coordinates; pixels outside it match nothing.
    virtual x11::TRect Bounds() = 0;
    // `out` becomes a 24-bit bitmap of the rectangle's size holding the screen there
    // (what lies off the screen is left unspecified). False when nothing could be read.
    virtual bool Grab(const x11::TRect &source, TPxBitmap &out) = 0;

    // One wheel turn of `notches` notches at the point (the pointer moves there first):
    // positive scrolls down (or right), negative up (or left).
    virtual void Wheel(x11::TPoint at, int notches, bool horizontal) = 0;
    // A left click at the point.
    virtual void Click(x11::TPoint at) = 0;
    virtual bool CursorPos(x11::TPoint &out) = 0;
    virtual void SetCursorPos(x11::TPoint p) = 0;
    // Confines the user's pointer to the rectangle; nullptr releases it.
    virtual bool ClipCursor(const x11::TRect *rect) = 0;
    // The innermost window at the point (0 when none), our own windows looked through.
    virtual x11::TWindowHandle WindowAt(x11::TPoint p) = 0;

    // Handles pending events (stop keys, repaints).
    virtual void Pump() = 0;
    // Waits, handling events meanwhile.
    virtual void Pause(int ms) = 0;
    // Milliseconds on a monotonic clock.
    virtual int64_t Ticks() = 0;
    // Esc or Space was pressed.
    virtual bool StopRequested() = 0;
    // Keeps the note that says how to stop above the scrolled window.
    virtual void KeepNoteOnTop() {}
    // Thickness of a scroll bar in this desktop's style.
    virtual int ScrollBarExtent() { return 17; }

    // Repaints. WatchRepaints starts counting what is drawn inside the rectangle and
    // forgets what was drawn before; Repaints tells when drawing there was first and last
    // seen since (ticks, -1 when none); WaitForRepaints waits at most `ms`, less when
    // something is drawn meanwhile, handling events. A desktop that cannot tell answers
    // false to CanWatchRepaints, and its engines wait the set pauses instead.
    struct TDrawnTimes {
        int64_t First = -1;
        int64_t Last = -1;
    };
    virtual bool CanWatchRepaints() { return false; }
    virtual void WatchRepaints(const x11::TRect &) {}
    virtual TDrawnTimes Repaints() { return {}; }
    virtual void WaitForRepaints(int ms) { Pause(ms); }
};
