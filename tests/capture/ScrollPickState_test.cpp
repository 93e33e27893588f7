#include "capture/ScrollPickState.h"

#include <gtest/gtest.h>

namespace {

using x11::TPoint;
using x11::TRect;

TEST(ScrollPickState, BrowserKindTable)
{
    struct {
        const char *Class, *Instance;
        int Kind;
    } cases[] = {
        {"Firefox", "Navigator", 1},
        {"firefox-esr", "firefox-esr", 1},
        {"Mozilla", "x", 1},
        {"thunderbird", "Mail", 1},
        {"Google-chrome", "google-chrome", 2},
        {"Chromium", "chromium", 2},
        {"Brave-browser", "brave-browser", 2},
        {"Vivaldi-stable", "vivaldi-stable", 2},
        {"Opera", "opera", 3},
        {"XTerm", "xterm", -1},
        {"", "", -1},
        {"Other", "firefox", 1}, // the instance counts too
    };
    for (auto c : cases)
        EXPECT_EQ(DetectBrowserKind(c.Class, c.Instance), c.Kind) << c.Class << " " << c.Instance;
}

TScrollPickState Custom()
{
    TScrollPickState s({1920, 1080});
    s.Activate();
    s.KeyDown(TScrollKey::Control, {100, 100}, 0);
    return s;
}

TEST(ScrollPickState, AutomaticModeCapturesOnClickEnterOrSpace)
{
    TScrollPickState s({1920, 1080});
    EXPECT_EQ(s.MouseDown(TSelectButton::Left, {5, 5}).Outcome, TScrollPickStep::Continue) << "not active yet";
    s.Activate();
    EXPECT_EQ(s.MouseDown(TSelectButton::Left, {5, 5}).Outcome, TScrollPickStep::CaptureWindow);
    EXPECT_EQ(s.KeyDown(TScrollKey::Enter, {5, 5}, 0).Outcome, TScrollPickStep::CaptureWindow);
    EXPECT_EQ(s.KeyDown(TScrollKey::Space, {5, 5}, 0).Outcome, TScrollPickStep::CaptureWindow);
    EXPECT_EQ(s.KeyDown(TScrollKey::Escape, {5, 5}, 0).Outcome, TScrollPickStep::Cancel);
    EXPECT_EQ(s.MouseUp(TSelectButton::Right, {5, 5}, true, 0).Outcome, TScrollPickStep::Cancel);
    EXPECT_FALSE(s.CustomMode());
}

TEST(ScrollPickState, AreaOfNineteenRowsWaitsForANewCorner)
{
    TScrollPickState s = Custom();
    s.MouseDown(TSelectButton::Left, {100, 100});
    s.MouseMove({300, 119});
    EXPECT_FALSE(s.MouseUp(TSelectButton::Left, {300, 119}, true, 1000).Armed);
    EXPECT_EQ(s.Corner1(), (TPoint{100, 100}));
    EXPECT_EQ(s.Corner2(), TScrollPickState::kUnset);
    EXPECT_FALSE(s.CustomArmed());
    // A click further away fixes the area, corners ordered.
    s.MouseDown(TSelectButton::Left, {40, 300});
    EXPECT_TRUE(s.MouseUp(TSelectButton::Left, {40, 300}, true, 1000).Armed);
    EXPECT_EQ(s.CustomArea(), (TRect{40, 100, 100, 300}));
}

TEST(ScrollPickState, ArrowClickSoonAfterArmingIsIgnored)
{
    TScrollPickState s = Custom();
    s.MouseDown(TSelectButton::Left, {100, 100});
    ASSERT_TRUE(s.MouseUp(TSelectButton::Left, {400, 500}, true, 10000).Armed);
    EXPECT_EQ(s.MouseDown(TSelectButton::Left, {450, 490}).Outcome, TScrollPickStep::Continue);
    EXPECT_EQ(s.MouseUp(TSelectButton::Left, {450, 490}, true, 10299).Outcome, TScrollPickStep::Continue);
    EXPECT_EQ(s.MouseUp(TSelectButton::Left, {450, 490}, false, 10400).Outcome, TScrollPickStep::Continue)
        << "the keyboard does not click the arrow";
    EXPECT_EQ(s.MouseUp(TSelectButton::Left, {450, 490}, true, 10300).Outcome, TScrollPickStep::CaptureArea);
    EXPECT_EQ(s.ArrowPoint(), (TPoint{450, 490}));
    // The arrow stays one pixel inside the desktop.
    TScrollPickState t = Custom();
    t.MouseDown(TSelectButton::Left, {100, 100});
    t.MouseUp(TSelectButton::Left, {400, 500}, true, 0);
    t.MouseUp(TSelectButton::Left, {1919, 0}, true, 500);
    EXPECT_EQ(t.ArrowPoint(), (TPoint{1918, 1}));
}

TEST(ScrollPickState, EnterAndSpaceOnlyBeforeArming)
{
    TScrollPickState s = Custom();
    s.KeyDown(TScrollKey::Space, {100, 100}, 0);
    EXPECT_EQ(s.Corner1(), (TPoint{100, 100}));
    EXPECT_TRUE(s.KeyDown(TScrollKey::Enter, {300, 400}, 0).Armed);
    EXPECT_EQ(s.KeyDown(TScrollKey::Enter, {500, 500}, 1000).Outcome, TScrollPickStep::Continue);
    EXPECT_EQ(s.KeyDown(TScrollKey::Space, {500, 500}, 1000).Outcome, TScrollPickStep::Continue);
    EXPECT_EQ(s.CustomArea(), (TRect{100, 100, 300, 400}));
    // The arrow keys move the pointer only before arming.
    EXPECT_FALSE(s.KeyDown(TScrollKey::Left, {500, 500}, 0).MoveCursorTo);
    TScrollPickState t = Custom();
    EXPECT_EQ(*t.KeyDown(TScrollKey::Left, {0, 5}, 0).MoveCursorTo, (TPoint{0, 5}));
    EXPECT_EQ(*t.KeyDown(TScrollKey::Down, {0, 5}, 0).MoveCursorTo, (TPoint{0, 6}));
}

TEST(ScrollPickState, ReleasingCtrlLeavesCustomModeOnlyBeforeTheFirstCorner)
{
    TScrollPickState s = Custom();
    EXPECT_TRUE(s.CustomMode());
    EXPECT_TRUE(s.KeyUp(TScrollKey::Control, {0, 0}).ModeChanged);
    EXPECT_FALSE(s.CustomMode());

    TScrollPickState t = Custom();
    t.MouseDown(TSelectButton::Left, {100, 100});
    EXPECT_FALSE(t.KeyUp(TScrollKey::Control, {0, 0}).ModeChanged);
    EXPECT_TRUE(t.CustomMode());
    t.MouseMove({250, 260});
    EXPECT_EQ(t.RubberRect(), (TRect{100, 100, 250, 260}));
}

TEST(ScrollPickState, TipsPanelsTable)
{
    const TRect a = x11::RectFromSize(40, 40, 280, 68), b = x11::RectFromSize(1600, 972, 280, 68);
    const TPoint far{900, 500}, nearA{30, 130}, nearB{1870, 960};
    using S = TTipsShown;
    struct {
        bool Custom, TipsOn;
        S Now;
        TPoint P;
        S Want;
    } cases[] = {
        {false, true, S::None, far, S::Second},   // the automatic mode starts with the second
        {true, true, S::None, far, S::First},
        {true, false, S::First, far, S::None},    // custom tips off
        {false, false, S::None, far, S::Second},  // the automatic tips do not depend on it
        {true, true, S::First, nearA, S::Second},
        {true, true, S::Second, nearB, S::First},
        {false, true, S::Second, nearB, S::First},
        {false, true, S::First, nearB, S::First}, // near the hidden one: nothing changes
        {true, true, S::Second, far, S::Second},
    };
    for (auto c : cases)
        EXPECT_EQ(NextScrollTipsShown(c.Custom, c.TipsOn, c.Now, a, b, c.P), c.Want);
}

TEST(ScrollPickState, ArrowHintSides)
{
    // Room on the right and below.
    TArrowHintPlace p = ArrowHintPlace({100, 100, 500, 400}, 150, 16, 1920, 1080);
    EXPECT_TRUE(p.RightSide);
    EXPECT_EQ(p.At, (TPoint{527, 415}));
    // At the right and bottom edges: left of the rectangle's right edge and above its bottom.
    p = ArrowHintPlace({100, 100, 1800, 1070}, 150, 16, 1920, 1080);
    EXPECT_FALSE(p.RightSide);
    EXPECT_EQ(p.At, (TPoint{1800 - 150 - 18, 1070 - 16 - 5}));
}

TEST(ScrollPickState, NotePlacement)
{
    const TRect desk{0, 0, 3200, 1080};
    // Centred below the target.
    EXPECT_EQ(ScrollingNoteRect({100, 100, 700, 600}, 200, 14, desk), x11::RectFromSize(400 - 105, 602, 210, 19));
    // A target down to the desktop's bottom: above it.
    EXPECT_EQ(ScrollingNoteRect({100, 100, 700, 1079}, 200, 14, desk), x11::RectFromSize(295, 100 - 14 - 7, 210, 19));
    // A target filling the desktop's height: below after all (above would leave it).
    EXPECT_EQ(ScrollingNoteRect({100, 0, 700, 1079}, 200, 14, desk).Top, 1081);
    // Near the right edge: moved back inside.
    EXPECT_EQ(ScrollingNoteRect({3100, 100, 3199, 600}, 200, 14, desk).Left, 3200 - 200 - 11);
    // Near the left edge: at least 2 in.
    EXPECT_EQ(ScrollingNoteRect({0, 100, 20, 600}, 200, 14, desk).Left, 2);
}

} // namespace
