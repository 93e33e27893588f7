#pragma once
// The scroll-and-stitch engines of the scrolling capture: scroll the target a little,
// grab it again, measure the shift exactly and append the newly visible band, until the
// content stops moving or the user stops. Three ways of scrolling: the wheel over the
// window (the ordinary engine, which also goes on column by column sideways), the wheel
// at the window's centre, and clicks on a scroll-bar arrow the user pointed at.

#include "capture/FrameMatcher.h"
#include "capture/ScrolledArea.h"
#include "capture/StitchCanvas.h"
#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <vector>

class TScrollDesktop;

// Pause after each scroll step by the DelayBeforeScroll setting.
int ScrollStepDelay(int setting);

// Where bands come from for a target of height h: band start row o, extra rows e, and
// the row from which the last frame is copied.
struct TStitchBand {
    int O = 0;
    int E = 0;
    int Last = 0;
};
TStitchBand StitchBandFor(int h);

// Clicks per step of the arrow engine once two steps are known: area height h, largest
// step m.
int ArrowClicksFor(int h, int m);

// The fixed-top-row cut of the probes: the most frequent value in -1 .. 149, the
// smallest on a tie; -1 when there is none.
int MostFrequentProbe(const std::vector<int> &probes);

class TStitchEngine {
public:
    explicit TStitchEngine(TScrollDesktop &desktop);

    // Settings and target kind, set before an engine runs.
    int BrowserKind = -1;   // -1 ordinary, 1 Mozilla-class, 2 Chrome-class, 3 Opera-class
    bool TopPaneProbe = false;
    int DelayBeforeScroll = 2;
    // The ordinary engine: screen rectangles of the window's child windows (its scroll
    // bars among them), and whether it narrows the target to the area that scrolls.
    std::vector<x11::TRect> ChildWindows;
    bool FindArea = true;

    // State the engines keep, readable afterwards.
    TFrameMatcher F;
    int ScrollMode = 0;
    int HBarSize = 0, VBarSize = 0;
    bool Stitched = false;
    bool Captured = false;
    int LastHShift = 0;
    int HScrollPosBefore = -1, HScrollPosAfter = -1;
    std::vector<int> History;   // accepted vertical shifts of the first column
    std::vector<int> Probes;    // fixed-top-row probes
    bool HScrolled = false;
    int Columns = 0;            // columns stitched (1 without sideways scrolling)
    int FixedTopCut = 0;        // rows cut off the top at the end
    bool TargetLost = false;    // the arrow's window went away or was covered
    bool AreaFound = false;     // the target was narrowed to the area that scrolls
    TBarTrims BarTrims;         // what the child scroll bars took off the window
    int ScrollSteps = 0;        // wheel turns of the stitching loop
    int64_t RewindMs = 0;       // time spent going back to the document's start
    TStitchCanvas Result;

    // The window's own rectangle (Right and Bottom exclusive).
    void StitchWindow(const x11::TRect &window);
    // The picture of the rectangle as it is, nothing scrolled: for the desktop itself,
    // whose wheel turns belong to the window manager (which switches desktops on them).
    void StillPicture(const x11::TRect &window);
    void StitchByCentreWheel(const x11::TRect &window);
    // The marked area (both ends included) and the scroll-bar arrow to click.
    void StitchByArrowClicks(const TStitchRect &area, x11::TPoint arrowPoint);

    // Steps of the engines.
    void ScrollOneStep();
    void ParkCursor();
    // Turns the wheel up (and left) until the target no longer moves; with `findArea`
    // the first movement seen narrows the target to the area that scrolls.
    void RewindToStart(bool alsoLeft, bool findArea);
    int MeasureHorizontalStep(int delay);
    void EnsureWheelScrollLines();
    // False, clicking nothing, when the window under the arrow is no longer the one
    // that was there at the start.
    bool ClickForStep();
    void ClickScrollArrow(int count);

    // Where the wheel is turned for the target now: the pointer when it is inside.
    x11::TPoint WheelPoint();

    // Failed steps in a row when the engine ended.
    int Failures() const { return J; }

    int Clicks = 1;
    bool Decided = false;
    x11::TPoint ArrowPoint;

private:
    bool GrabInto(const x11::TRect &src, TPxBitmap &out);
    bool GrowRows(int rows);
    void CopyBand(const TPxBitmap &src, int sx, int sy, int w, int h, int dx, int dy);
    void PaceSince(int64_t tick, int j, int unit);
    void RunArrowLoop();
    void RunWindowLoop();
    // Waits the step's pause after the scroll sent at `sent`, and on while the target is
    // still repainting; true when it repainted.
    bool WaitAfterScroll(int64_t sent, int pause);
    // Waits until the target has not been drawn for a moment, at most `pause`.
    void WaitUntilQuiet(int pause);
    // Narrows the target (and the frames) to the scrolled area of the frame pair whose
    // content moved up by `shift`; false when none was found.
    bool NarrowToScrolledArea(int shift);

    TScrollDesktop &D;
    int K = 0;  // shifts accepted in this column
    int J = 0;  // failed steps in a row
    int M = -1; // largest accepted shift
    int ResultY = 0;
    int ColOffset = 0;
    int Overlap = 0;
    int Delay = 100;
    // The frame the rest of a column comes from: the first frame, then the last accepted
    // one once a step failed after it (while steps succeed it is the current frame).
    TPxBitmap LastGood;
    x11::TWindowHandle ArrowWindow = 0;
    int64_t ScrolledAt = -1;   // when the last wheel turn of the loop was sent
    int Latency = -1;          // longest wait seen from a turn to the first repaint
};
