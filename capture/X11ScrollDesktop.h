#pragma once
// The stitch engines' desktop on the real X11 screen: grabs through shared memory, the
// wheel and clicks as test-extension input, pauses that keep the Qt event loop running
// so that the stop keys and our own windows are served, and the server's damage reports
// to tell when the scrolled window has repainted.

#include "capture/ScrollDesktop.h"
#include "platform/x11/RepaintWatch.h"
#include "platform/x11/ScreenGrabber.h"

#include <functional>
#include <vector>

class TX11ScrollDesktop : public TScrollDesktop {
public:
    TX11ScrollDesktop();

    // Screen rectangles of the visible windows inside a window, read now: where its
    // scroll bars are when they are windows of their own.
    static std::vector<x11::TRect> ChildWindowsOf(x11::TWindowHandle window);

    // Our own windows (the note, the hidden overlay), looked through by WindowAt.
    std::vector<x11::TWindowHandle> Exclude;
    std::function<bool()> Stop;
    std::function<void()> KeepNote;

    x11::TRect Bounds() override;
    bool Grab(const x11::TRect &source, TPxBitmap &out) override;
    void Wheel(x11::TPoint at, int notches, bool horizontal) override;
    void Click(x11::TPoint at) override;
    bool CursorPos(x11::TPoint &out) override;
    void SetCursorPos(x11::TPoint p) override;
    bool ClipCursor(const x11::TRect *rect) override;
    x11::TWindowHandle WindowAt(x11::TPoint p) override;
    void Pump() override;
    void Pause(int ms) override;
    int64_t Ticks() override;
    bool StopRequested() override;
    void KeepNoteOnTop() override;
    int ScrollBarExtent() override;
    bool CanWatchRepaints() override;
    void WatchRepaints(const x11::TRect &area) override;
    TDrawnTimes Repaints() override;
    void WaitForRepaints(int ms) override;

private:
    x11::TScreenGrabber Grabber;
    x11::TRepaintWatch Watch;
    x11::TRect Desktop;
};
