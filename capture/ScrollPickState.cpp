#include "capture/ScrollPickState.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

int DetectBrowserKind(const std::string &className, const std::string &instanceName)
{
    std::string s = className + "\n" + instanceName;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    static const struct {
        const char *Part;
        int Kind;
    } table[] = {{"FIREFOX", 1}, {"MOZILLA", 1}, {"THUNDERBIRD", 1}, {"CHROM", 2},
                 {"BRAVE", 2},   {"VIVALDI", 2}, {"OPERA", 3}};
    for (const auto &row : table)
        if (s.find(row.Part) != std::string::npos)
            return row.Kind;
    return -1;
}

void TScrollPickState::SetCustom(bool on)
{
    Custom_ = on;
    Armed_ = false;
    Corner1_ = Corner2_ = Cross_ = kUnset;
    Rubber_ = kNone;
}

TScrollPickStep TScrollPickState::MouseMove(x11::TPoint p)
{
    TScrollPickStep st;
    if (!Active_ || !Custom_)
        return st;
    if (Armed_) {
        Corner2_ = p;
        Rubber_ = {Corner1_.X, Corner1_.Y, p.X, p.Y};
    } else if (Corner1_ == kUnset) {
        Cross_ = p;
    } else {
        Corner2_ = p;
        Rubber_ = {Corner1_.X, Corner1_.Y, p.X, p.Y};
    }
    return st;
}

TScrollPickStep TScrollPickState::MouseDown(TSelectButton b, x11::TPoint p)
{
    TScrollPickStep st;
    if (!Active_ || b != TSelectButton::Left)
        return st;
    if (!Custom_) {
        st.Outcome = TScrollPickStep::CaptureWindow;
        return st;
    }
    if (Armed_)
        return st;
    Cross_ = kUnset;
    if (Corner1_ == kUnset) {
        Corner1_ = p;
        Corner2_ = kUnset;
    } else {
        Corner2_ = p;
    }
    return st;
}

TScrollPickStep TScrollPickState::MouseUp(TSelectButton b, x11::TPoint p, bool real, int64_t now)
{
    TScrollPickStep st;
    if (!Active_)
        return st;
    if (b != TSelectButton::Left) {
        st.Outcome = TScrollPickStep::Cancel;
        return st;
    }
    if (!Custom_)
        return st;
    if (!Armed_) {
        if (Corner1_ == kUnset)
            return st;
        if (std::abs(p.X - Corner1_.X) < kMinSide || std::abs(p.Y - Corner1_.Y) < kMinSide) {
            Corner2_ = kUnset;
            return st;
        }
        Corner2_ = p;
        Rubber_ = {Corner1_.X, Corner1_.Y, p.X, p.Y};
        Area_ = {std::min(Corner1_.X, p.X), std::min(Corner1_.Y, p.Y), std::max(Corner1_.X, p.X),
                 std::max(Corner1_.Y, p.Y)};
        Armed_ = true;
        ArmTick_ = now;
        st.Armed = true;
        return st;
    }
    if (!real || now - ArmTick_ < kArmDelayMs)
        return st;
    Arrow_ = {std::clamp(p.X, 1, std::max(1, Size_.X - 2)), std::clamp(p.Y, 1, std::max(1, Size_.Y - 2))};
    st.Outcome = TScrollPickStep::CaptureArea;
    return st;
}

TScrollPickStep TScrollPickState::KeyDown(TScrollKey k, x11::TPoint cursor, int64_t now)
{
    TScrollPickStep st;
    switch (k) {
    case TScrollKey::Escape:
        st.Outcome = TScrollPickStep::Cancel;
        return st;
    case TScrollKey::Control:
        if (!Custom_) {
            SetCustom(true);
            st.ModeChanged = true;
            MouseMove(cursor);
        }
        return st;
    case TScrollKey::Up:
    case TScrollKey::Down:
    case TScrollKey::Left:
    case TScrollKey::Right:
        if (Custom_ && !Armed_) {
            x11::TPoint p = cursor;
            p.X += k == TScrollKey::Left ? -1 : k == TScrollKey::Right ? 1 : 0;
            p.Y += k == TScrollKey::Up ? -1 : k == TScrollKey::Down ? 1 : 0;
            p.X = std::clamp(p.X, 0, std::max(0, Size_.X - 1));
            p.Y = std::clamp(p.Y, 0, std::max(0, Size_.Y - 1));
            st.MoveCursorTo = p;
        }
        return st;
    case TScrollKey::Enter:
    case TScrollKey::Space:
        if (!Custom_)
            return MouseDown(TSelectButton::Left, cursor);
        if (Armed_)
            return st;
        return Corner1_ == kUnset ? MouseDown(TSelectButton::Left, cursor)
                                  : MouseUp(TSelectButton::Left, cursor, false, now);
    default:
        return st;
    }
}

TScrollPickStep TScrollPickState::KeyUp(TScrollKey k, x11::TPoint cursor)
{
    TScrollPickStep st;
    if (k == TScrollKey::Control && Custom_ && Corner1_ == kUnset) {
        SetCustom(false);
        st.ModeChanged = true;
        MouseMove(cursor);
    }
    return st;
}

TTipsShown NextScrollTipsShown(bool custom, bool tipsOn, TTipsShown now, const x11::TRect &first,
                               const x11::TRect &second, x11::TPoint pointer)
{
    if (custom && !tipsOn)
        return TTipsShown::None;
    auto near = [&](const x11::TRect &r) {
        return x11::TRect{r.Left - 50, r.Top - 50, r.Right + 50, r.Bottom + 50}.Contains(pointer);
    };
    if (near(first) && (now == TTipsShown::First || now == TTipsShown::None))
        return TTipsShown::Second;
    if (near(second) && (now == TTipsShown::Second || now != TTipsShown::First))
        return TTipsShown::First;
    if (now == TTipsShown::None)
        return custom ? TTipsShown::First : TTipsShown::Second;
    return now;
}

TArrowHintPlace ArrowHintPlace(const x11::TRect &rubber, int tw, int th, int pw, int ph)
{
    TArrowHintPlace p;
    p.At.X = rubber.Right + 27;
    if (p.At.X + tw > pw) {
        p.At.X = rubber.Right - tw - 18;
        p.RightSide = false;
    }
    p.At.Y = rubber.Bottom + 15;
    if (p.At.Y + th > ph)
        p.At.Y = rubber.Bottom - th - 5;
    return p;
}

x11::TRect ScrollingNoteRect(const x11::TRect &t, int w, int h, const x11::TRect &d)
{
    int left = d.Left + (t.Left + t.Right) / 2 - (w + 10) / 2;
    left = std::max(left, d.Left + 2);
    if (left + w + 10 - 1 > d.Left + d.Width() - 1)
        left = d.Left + d.Width() - w - 11;
    int top = d.Top + t.Bottom + 2;
    if (top + h + 5 > d.Top + d.Height()) {
        top = d.Top + t.Top - h - 7;
        if (top < d.Top)
            top = d.Top + t.Bottom + 2;
    }
    return x11::RectFromSize(left, top, w + 10, h + 5);
}
