#pragma once
// What the rectangle overlay does with the user's input, without any window: a press,
// a drag and a release (or a click on each corner) choose the rectangle; Enter and
// Space stand in for the left button, the arrow keys move the pointer by one pixel,
// Esc and a release of another button cancel. Points are desktop-relative device
// pixels, as the overlay's client area is the whole virtual desktop.

#include "platform/x11/ScreenTypes.h"

#include <optional>
#include <string>

enum class TSelectButton { Left, Right, Middle, Other };
enum class TSelectKey { Enter, Space, Up, Down, Left, Right, Escape, F1, Other };

// What one event asks of the overlay besides redrawing the figures.
struct TSelectStep {
    enum TOutcome { Continue, Done, Cancel };
    TOutcome Outcome = Continue;
    // Done: the chosen rectangle, inclusive corners, normalised.
    x11::TRect Rect;
    // The pointer is to be moved here (arrow keys); the move it makes redraws.
    std::optional<x11::TPoint> MoveCursorTo;
    // F1: the tips are to be shown or hidden.
    bool ToggleTips = false;
};

class TRectSelectState {
public:
    static constexpr x11::TPoint kUnset{-1, -1};
    static constexpr x11::TRect kNoBand{-1, -1, -1, -1};

    // `desktopSize`: the client area (width, height) the arrow keys stay inside.
    explicit TRectSelectState(x11::TPoint desktopSize = {0, 0}) : Size_(desktopSize) {}

    // Input counts only once the overlay is up and active.
    void Activate() { Active_ = true; }
    bool Active() const { return Active_; }

    TSelectStep MouseMove(x11::TPoint p);
    TSelectStep MouseDown(TSelectButton b, x11::TPoint p);
    TSelectStep MouseUp(TSelectButton b, x11::TPoint p);
    // `cursor`: where the pointer is now.
    TSelectStep KeyDown(TSelectKey k, x11::TPoint cursor);

    x11::TPoint Anchor() const { return Anchor_; }
    x11::TPoint Current() const { return Current_; }
    // Left, Top: the anchor; Right, Bottom: the moving corner (not normalised, inclusive).
    x11::TRect Band() const { return Band_; }
    bool HasBand() const { return !(Band_ == kNoBand); }
    x11::TPoint CrossHair() const { return CrossHair_; }
    bool HasCrossHair() const { return !(CrossHair_ == kUnset); }
    bool HasAnchor() const { return !(Anchor_ == kUnset); }

    // Width and height of the band, corners included; 0 x 0 before the first corner.
    x11::TPoint BandSize() const;
    // The tips panel's coordinate line for the pointer at `p`.
    std::string CoordinateLine(x11::TPoint p) const;
    // The size label's text: " WxH ".
    std::string SizeLabel() const;

private:
    x11::TPoint Size_;
    bool Active_ = false;
    x11::TPoint Anchor_ = kUnset;
    x11::TPoint Current_ = kUnset;
    x11::TRect Band_ = kNoBand;
    x11::TPoint CrossHair_ = kUnset;
};

// Where the size label of a band goes: beside the moving corner `c`, away from the
// anchor `s`, kept inside the client area (pw x ph) on the side it would leave.
// `w`, `h`: the label's size.
x11::TPoint SizeLabelPosition(x11::TPoint c, x11::TPoint s, int w, int h, int pw, int ph);
