#include "capture/RectSelectState.h"

#include <algorithm>
#include <cstdlib>

TSelectStep TRectSelectState::MouseMove(x11::TPoint p)
{
    if (!Active_)
        return {};
    if (!HasAnchor()) {
        CrossHair_ = p;
        return {};
    }
    Current_ = p;
    Band_ = {Anchor_.X, Anchor_.Y, p.X, p.Y};
    return {};
}

TSelectStep TRectSelectState::MouseDown(TSelectButton b, x11::TPoint p)
{
    if (!Active_ || b != TSelectButton::Left)
        return {};
    CrossHair_ = kUnset;
    if (!HasAnchor()) {
        Anchor_ = p;
        Current_ = kUnset;
    } else {
        Current_ = p;
    }
    return {};
}

TSelectStep TRectSelectState::MouseUp(TSelectButton b, x11::TPoint p)
{
    TSelectStep step;
    if (!Active_)
        return step;
    if (b != TSelectButton::Left) {
        step.Outcome = TSelectStep::Cancel;
        return step;
    }
    if (!HasAnchor())
        return step;
    if (p == Anchor_) {
        // The first click of the two-click way: the anchor stays, the band follows.
        Current_ = kUnset;
        return step;
    }
    // The rectangle the user released on, whatever band was drawn last.
    Current_ = p;
    Band_ = {Anchor_.X, Anchor_.Y, p.X, p.Y};
    step.Outcome = TSelectStep::Done;
    step.Rect = {std::min(Anchor_.X, p.X), std::min(Anchor_.Y, p.Y), std::max(Anchor_.X, p.X),
                 std::max(Anchor_.Y, p.Y)};
    Active_ = false;
    return step;
}

TSelectStep TRectSelectState::KeyDown(TSelectKey k, x11::TPoint cursor)
{
    TSelectStep step;
    auto moveTo = [&](int x, int y) {
        // The pointer cannot leave the desktop: its last pixel is the limit.
        x = std::clamp(x, 0, std::max(0, Size_.X - 1));
        y = std::clamp(y, 0, std::max(0, Size_.Y - 1));
        step.MoveCursorTo = x11::TPoint{x, y};
    };
    switch (k) {
    case TSelectKey::Enter:
    case TSelectKey::Space:
        return HasAnchor() ? MouseUp(TSelectButton::Left, cursor) : MouseDown(TSelectButton::Left, cursor);
    case TSelectKey::Up: moveTo(cursor.X, cursor.Y - 1); break;
    case TSelectKey::Down: moveTo(cursor.X, cursor.Y + 1); break;
    case TSelectKey::Left: moveTo(cursor.X - 1, cursor.Y); break;
    case TSelectKey::Right: moveTo(cursor.X + 1, cursor.Y); break;
    case TSelectKey::Escape: step.Outcome = TSelectStep::Cancel; break;
    case TSelectKey::F1: step.ToggleTips = true; break;
    case TSelectKey::Other: break;
    }
    return step;
}

x11::TPoint TRectSelectState::BandSize() const
{
    if (!HasAnchor() || Current_ == kUnset)
        return {0, 0};
    return {std::abs(Anchor_.X - Current_.X) + 1, std::abs(Anchor_.Y - Current_.Y) + 1};
}

std::string TRectSelectState::CoordinateLine(x11::TPoint p) const
{
    const x11::TPoint s = HasAnchor() ? BandSize() : x11::TPoint{0, 0};
    return "X , Y = " + std::to_string(p.X) + " , " + std::to_string(p.Y) + "    " + " W x H = " +
           std::to_string(s.X) + " x " + std::to_string(s.Y);
}

std::string TRectSelectState::SizeLabel() const
{
    const x11::TPoint s = BandSize();
    return " " + std::to_string(s.X) + "x" + std::to_string(s.Y) + " ";
}

x11::TPoint SizeLabelPosition(x11::TPoint c, x11::TPoint s, int w, int h, int pw, int ph)
{
    const bool rightFits = c.X + 15 + w <= pw;
    const bool leftFits = c.X - w - 15 >= 0;
    const int xRight = rightFits ? c.X + 15 : c.X - w;
    const int xLeft = leftFits ? c.X - w - 15 : c.X;
    if (c.X >= s.X && c.Y >= s.Y)
        return {xRight, (c.Y + 15 + h > ph && rightFits) ? c.Y - h : c.Y + 15};
    if (c.X <= s.X && c.Y <= s.Y)
        return {xLeft, (c.Y - h - 15 < 0 && leftFits) ? c.Y : c.Y - h - 15};
    if (c.X >= s.X && c.Y <= s.Y)
        return {xRight, (c.Y - h - 15 < 0 && rightFits) ? c.Y : c.Y - h - 15};
    return {xLeft, (c.Y + 15 + h > ph && leftFits) ? c.Y - h : c.Y + h + 15};
}
