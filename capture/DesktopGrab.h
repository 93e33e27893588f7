#pragma once
// The grabs every capture starts from, in device pixels: the whole virtual desktop
// (desktop-relative, its top-left corner at 0,0) or the monitor under the pointer, with
// the pointer drawn in when asked. A failed grab returns false; the callers report it
// and never hand a blank picture on.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

// The whole desktop at its full size; with several monitors the gaps are white.
// `cursorDrawnAt` receives where the pointer picture went (its top-left corner) and is
// left alone when none was drawn.
bool GrabDesktop(TPxBitmap &bitmap, bool drawCursor, x11::TPoint &cursorDrawnAt);

// The monitor holding the pointer (the first monitor when none does). `monitorRect`
// receives its bounds in screen coordinates, empty on failure.
bool GrabCurrentMonitor(TPxBitmap &bitmap, bool drawCursor, x11::TRect &monitorRect, x11::TPoint &cursorDrawnAt);

// Draws the current pointer into a bitmap whose pixel 0,0 shows desktop-relative point
// (offsetX, offsetY). False when there is no pointer picture (hidden, or the server
// cannot describe it).
bool DrawMouseCursor(TPxBitmap &bitmap, int offsetX, int offsetY, x11::TPoint &cursorDrawnAt);
