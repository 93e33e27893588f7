// The rectangle overlay's input rules as a table of event scripts: each script is run
// on a fresh, active state and checked for its outcome, the chosen rectangle, the
// corners and figures left behind, and the pointer moves the keys ask for.
#include "capture/RectSelectState.h"
#include "capture/TipsPanelRule.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using x11::TPoint;
using x11::TRect;

constexpr TPoint kDesk{3200, 1080};

struct TEvent {
    enum { Move, Down, Up, Key } Kind;
    int X = 0, Y = 0;
    TSelectButton Button = TSelectButton::Left;
    TSelectKey K = TSelectKey::Other;
};
TEvent Move(int x, int y) { return {TEvent::Move, x, y}; }
TEvent Down(int x, int y, TSelectButton b = TSelectButton::Left) { return {TEvent::Down, x, y, b}; }
TEvent Up(int x, int y, TSelectButton b = TSelectButton::Left) { return {TEvent::Up, x, y, b}; }
// A key with the pointer at (x, y).
TEvent Key(TSelectKey k, int x, int y) { return {TEvent::Key, x, y, TSelectButton::Left, k}; }

struct TCase {
    const char *Name;
    std::vector<TEvent> Events;
    TSelectStep::TOutcome Outcome;
    TRect Rect;                 // when Done
    TPoint Anchor;              // left behind (kUnset: none)
    TPoint CrossHair;           // left behind
    std::optional<TPoint> LastMove; // pointer move asked by the last event
    std::string Label = {};     // size label after the events (not checked when empty)
};

const TPoint U = TRectSelectState::kUnset;
const TSelectStep::TOutcome Go = TSelectStep::Continue, Done = TSelectStep::Done, Cancel = TSelectStep::Cancel;

const TCase kCases[] = {
    {"cross-hair follows before the first corner", {Move(10, 20), Move(30, 40)}, Go, {}, U, {30, 40}, {}},
    {"drag right and down", {Move(100, 100), Down(100, 100), Move(150, 120), Move(199, 149), Up(199, 149)}, Done,
     {100, 100, 199, 149}, {100, 100}, U, {}, " 100x50 "},
    {"drag left and up", {Down(300, 200), Move(250, 180), Up(240, 150)}, Done, {240, 150, 300, 200}, {300, 200}, U, {}},
    {"drag right and up", {Down(10, 500), Up(60, 400)}, Done, {10, 400, 60, 500}, {10, 500}, U, {}},
    // The release point counts, not the band drawn at the last move.
    {"release away from the last move", {Down(100, 100), Move(120, 120), Up(180, 170)}, Done, {100, 100, 180, 170},
     {100, 100}, U, {}, " 81x71 "},
    {"two clicks", {Down(100, 100), Up(100, 100), Move(70, 80), Move(50, 60), Down(50, 60), Up(50, 60)}, Done,
     {50, 60, 100, 100}, {100, 100}, U, {}, " 51x41 "},
    {"press and release on one point stays open", {Move(5, 5), Down(100, 100), Up(100, 100)}, Go, {}, {100, 100}, U,
     {}},
    {"press hides the cross-hair", {Move(5, 5), Down(5, 5)}, Go, {}, {5, 5}, U, {}},
    {"right press does nothing", {Move(5, 5), Down(5, 5, TSelectButton::Right)}, Go, {}, U, {5, 5}, {}},
    {"right release cancels before a corner", {Up(5, 5, TSelectButton::Right)}, Cancel, {}, U, U, {}},
    {"right release cancels a drag", {Down(10, 10), Move(40, 40), Up(40, 40, TSelectButton::Middle)}, Cancel, {},
     {10, 10}, U, {}},
    {"left release without a corner does nothing", {Move(7, 8), Up(7, 8)}, Go, {}, U, {7, 8}, {}},
    {"Esc cancels before a corner", {Move(7, 8), Key(TSelectKey::Escape, 7, 8)}, Cancel, {}, U, {7, 8}, {}},
    {"Esc cancels a drag", {Down(1, 1), Move(9, 9), Key(TSelectKey::Escape, 9, 9)}, Cancel, {}, {1, 1}, U, {}},
    {"Enter on both corners", {Key(TSelectKey::Enter, 20, 30), Move(25, 35), Key(TSelectKey::Enter, 25, 35)}, Done,
     {20, 30, 25, 35}, {20, 30}, U, {}, " 6x6 "},
    {"Space on both corners", {Key(TSelectKey::Space, 200, 30), Move(20, 300), Key(TSelectKey::Space, 20, 300)}, Done,
     {20, 30, 200, 300}, {200, 30}, U, {}},
    {"Enter twice without moving stays open", {Key(TSelectKey::Enter, 20, 30), Key(TSelectKey::Enter, 20, 30)}, Go,
     {}, {20, 30}, U, {}},
    {"Up", {Key(TSelectKey::Up, 50, 60)}, Go, {}, U, U, TPoint{50, 59}},
    {"Down", {Key(TSelectKey::Down, 50, 60)}, Go, {}, U, U, TPoint{50, 61}},
    {"Left", {Key(TSelectKey::Left, 50, 60)}, Go, {}, U, U, TPoint{49, 60}},
    {"Right", {Key(TSelectKey::Right, 50, 60)}, Go, {}, U, U, TPoint{51, 60}},
    {"Up at the top edge", {Key(TSelectKey::Up, 50, 0)}, Go, {}, U, U, TPoint{50, 0}},
    {"Left at the left edge", {Key(TSelectKey::Left, 0, 9)}, Go, {}, U, U, TPoint{0, 9}},
    {"Down at the bottom edge", {Key(TSelectKey::Down, 9, 1079)}, Go, {}, U, U, TPoint{9, 1079}},
    {"Right at the right edge", {Key(TSelectKey::Right, 3199, 9)}, Go, {}, U, U, TPoint{3199, 9}},
    {"arrow keys leave the corners alone", {Down(10, 10), Key(TSelectKey::Right, 10, 10)}, Go, {}, {10, 10}, U,
     TPoint{11, 10}},
};

class RectSelectTable : public ::testing::TestWithParam<TCase> {};

TEST_P(RectSelectTable, Script)
{
    const TCase &c = GetParam();
    TRectSelectState s(kDesk);
    s.Activate();
    TSelectStep last;
    for (const TEvent &e : c.Events) {
        ASSERT_EQ(last.Outcome, Go) << "an event after the overlay closed";
        switch (e.Kind) {
        case TEvent::Move: last = s.MouseMove({e.X, e.Y}); break;
        case TEvent::Down: last = s.MouseDown(e.Button, {e.X, e.Y}); break;
        case TEvent::Up: last = s.MouseUp(e.Button, {e.X, e.Y}); break;
        case TEvent::Key: last = s.KeyDown(e.K, {e.X, e.Y}); break;
        }
    }
    EXPECT_EQ(last.Outcome, c.Outcome);
    if (c.Outcome == Done) {
        EXPECT_EQ(last.Rect, c.Rect);
        EXPECT_FALSE(s.Active()) << "no input counts once the result is made";
    }
    EXPECT_EQ(s.Anchor(), c.Anchor);
    EXPECT_EQ(s.CrossHair(), c.CrossHair);
    EXPECT_EQ(last.MoveCursorTo, c.LastMove);
    if (!c.Label.empty()) {
        EXPECT_EQ(s.SizeLabel(), c.Label);
    }
}

INSTANTIATE_TEST_SUITE_P(Overlay, RectSelectTable, ::testing::ValuesIn(kCases),
                         [](const auto &info) {
                             std::string n;
                             for (const char *p = info.param.Name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(RectSelect, NothingCountsBeforeActivation)
{
    TRectSelectState s(kDesk);
    s.MouseMove({5, 5});
    s.MouseDown(TSelectButton::Left, {5, 5});
    EXPECT_EQ(s.MouseUp(TSelectButton::Right, {9, 9}).Outcome, Go);
    EXPECT_FALSE(s.HasAnchor());
    EXPECT_FALSE(s.HasCrossHair());
    // Esc still closes an overlay that never became active.
    EXPECT_EQ(s.KeyDown(TSelectKey::Escape, {5, 5}).Outcome, Cancel);
    EXPECT_TRUE(s.KeyDown(TSelectKey::F1, {5, 5}).ToggleTips);
}

TEST(RectSelect, BandFollowsThePointerFromTheAnchor)
{
    TRectSelectState s(kDesk);
    s.Activate();
    s.MouseDown(TSelectButton::Left, {100, 100});
    EXPECT_FALSE(s.HasBand()) << "nothing drawn before the pointer moves";
    s.MouseMove({40, 160});
    EXPECT_EQ(s.Band(), (TRect{100, 100, 40, 160})) << "anchor first, moving corner second";
    EXPECT_EQ(s.Current(), (TPoint{40, 160}));
    EXPECT_EQ(s.CoordinateLine({40, 160}), "X , Y = 40 , 160     W x H = 61 x 61");
    EXPECT_EQ(s.SizeLabel(), " 61x61 ");
    TRectSelectState fresh(kDesk);
    fresh.Activate();
    fresh.MouseMove({7, 9});
    EXPECT_EQ(fresh.CoordinateLine({7, 9}), "X , Y = 7 , 9     W x H = 0 x 0");
}

TEST(RectSelect, SizeLabelPlacement)
{
    // Label 40 x 12 on a 1000 x 800 client area, anchor s, moving corner c.
    struct {
        TPoint C, S, Want;
        const char *Why;
    } cases[] = {
        {{500, 400}, {100, 100}, {515, 415}, "right-down: below right of the pointer"},
        {{970, 400}, {100, 100}, {930, 415}, "right-down at the right edge: to the left, still 15 below"},
        {{500, 790}, {100, 100}, {515, 778}, "right-down at the bottom: above the pointer"},
        {{970, 790}, {100, 100}, {930, 805}, "right-down past both edges: only the horizontal move"},
        {{500, 400}, {900, 700}, {445, 373}, "left-up: above left"},
        {{20, 400}, {900, 700}, {20, 373}, "left-up at the left edge: at the pointer's x"},
        {{500, 10}, {900, 700}, {445, 10}, "left-up at the top: at the pointer's y"},
        {{20, 10}, {900, 700}, {20, -17}, "left-up past both edges: only the horizontal move"},
        {{500, 400}, {100, 700}, {515, 373}, "right-up"},
        {{500, 10}, {100, 700}, {515, 10}, "right-up at the top"},
        {{500, 400}, {900, 100}, {445, 427}, "left-down: lower by the label's height"},
        {{500, 790}, {900, 100}, {445, 778}, "left-down at the bottom"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SizeLabelPosition(c.C, c.S, 40, 12, 1000, 800), c.Want) << c.Why;
}

TEST(OverlayTips, PanelJumpsAwayFromThePointer)
{
    const TRect first = x11::RectFromSize(0, 0, 244, 359);
    const TRect second = x11::RectFromSize(1920 - 244, 1080 - 359, 244, 359);
    using T = TTipsShown;
    struct {
        bool On;
        T Now;
        TPoint P;
        T Want;
        const char *Why;
    } cases[] = {
        {true, T::None, {900, 500}, T::First, "first shown at the start"},
        {true, T::None, {100, 100}, T::Second, "pointer starts on the first"},
        {true, T::First, {333, 100}, T::Second, "within 90 pixels of the first"},
        {true, T::First, {334, 100}, T::First, "just beyond 90 pixels"},
        {true, T::Second, {100, 100}, T::Second, "the second stays while over the hidden first"},
        {true, T::Second, {1600, 700}, T::First, "near the second: back to the first"},
        {true, T::First, {1600, 700}, T::First, "first stays while over the hidden second"},
        {true, T::None, {1600, 700}, T::First, "pointer starts on the second"},
        {false, T::First, {900, 500}, T::None, "tips off"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NextTipsShown(c.On, c.Now, first, second, c.P), c.Want) << c.Why;
}

} // namespace
