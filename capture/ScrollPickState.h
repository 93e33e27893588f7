#pragma once
// What the scrolling capture window does with the user's input before a capture, without
// any window: in the automatic mode a click (or Enter or Space) captures the window under
// the pointer; with Ctrl held the user marks an area with two corners and then clicks the
// down arrow of the scroll bar that scrolls it. Points are desktop-relative.

#include "capture/RectSelectState.h"
#include "capture/TipsPanelRule.h"
#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <optional>
#include <string>

// The window kind from WM_CLASS (class and instance): 1 Mozilla-class, 2 Chrome-class,
// 3 Opera-class, -1 any other window.
int DetectBrowserKind(const std::string &className, const std::string &instanceName);

enum class TScrollKey { Enter, Space, Escape, Control, Up, Down, Left, Right, Other };

struct TScrollPickStep {
    enum TOutcome { Continue, Cancel, CaptureWindow, CaptureArea };
    TOutcome Outcome = Continue;
    std::optional<x11::TPoint> MoveCursorTo;
    bool ModeChanged = false;  // custom mode went on or off
    bool Armed = false;        // the area was just fixed
};

class TScrollPickState {
public:
    static constexpr x11::TPoint kUnset{-1, -1};
    static constexpr x11::TRect kNone{-1, -1, -1, -1};
    // Clicks on the arrow sooner than this after fixing the area are taken for the end of
    // the marking gesture.
    static constexpr int64_t kArmDelayMs = 300;
    // A second corner nearer than this to the first, across or down, is no area.
    static constexpr int kMinSide = 20;

    explicit TScrollPickState(x11::TPoint desktopSize = {0, 0}) : Size_(desktopSize) {}

    void Activate() { Active_ = true; }
    bool Active() const { return Active_; }

    TScrollPickStep MouseMove(x11::TPoint p);
    TScrollPickStep MouseDown(TSelectButton b, x11::TPoint p);
    // `real`: from the mouse, not from Enter or Space; `now`: a monotonic clock in ms.
    TScrollPickStep MouseUp(TSelectButton b, x11::TPoint p, bool real, int64_t now);
    TScrollPickStep KeyDown(TScrollKey k, x11::TPoint cursor, int64_t now);
    TScrollPickStep KeyUp(TScrollKey k, x11::TPoint cursor);

    bool CustomMode() const { return Custom_; }
    bool CustomArmed() const { return Armed_; }
    x11::TPoint Corner1() const { return Corner1_; }
    x11::TPoint Corner2() const { return Corner2_; }
    // Between Corner1 and the pointer (not ordered), kNone when none.
    x11::TRect RubberRect() const { return Rubber_; }
    x11::TPoint CrossHair() const { return Cross_; }
    // The marked area, corners ordered, both ends included.
    x11::TRect CustomArea() const { return Area_; }
    // The clicked arrow, one pixel inside the desktop at least.
    x11::TPoint ArrowPoint() const { return Arrow_; }

private:
    void SetCustom(bool on);

    x11::TPoint Size_;
    bool Active_ = false;
    bool Custom_ = false;
    bool Armed_ = false;
    int64_t ArmTick_ = 0;
    x11::TPoint Corner1_ = kUnset, Corner2_ = kUnset, Cross_ = kUnset, Arrow_ = kUnset;
    x11::TRect Rubber_ = kNone, Area_ = kNone;
};

// The scrolling window's tips panels: like the other overlays, except that with neither
// shown and the pointer near neither, the automatic mode shows the second one. Near: the
// panel grown by 50. In the custom mode `tipsOn` off hides both.
TTipsShown NextScrollTipsShown(bool custom, bool tipsOn, TTipsShown now, const x11::TRect &first,
                               const x11::TRect &second, x11::TPoint pointer);

// Where the arrow hint (tw x th) goes beside the rubber rectangle in a client area pw x ph:
// right of it and below when it fits, else left of it or above. `rightSide` tells which
// pointer shape goes with it (right: cursor 1240, left: 1239).
struct TArrowHintPlace {
    x11::TPoint At;
    bool RightSide = true;
};
TArrowHintPlace ArrowHintPlace(const x11::TRect &rubber, int tw, int th, int pw, int ph);

// The stop note's rectangle for a target (desktop-relative, both ends included) and the
// text's size on a desktop in screen coordinates: centred below the target, above it when
// it would leave the desktop's bottom, kept inside the desktop's left and right edges.
x11::TRect ScrollingNoteRect(const x11::TRect &targetIncl, int textW, int textH, const x11::TRect &desktop);
