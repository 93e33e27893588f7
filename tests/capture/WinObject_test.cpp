// A window's rectangle and visible shape as the window captures take it.
#include "capture/MyWinObject.h"

#include <gtest/gtest.h>

namespace {

using x11::TRect;

TRect R(int l, int t, int r, int b) { return {l, t, r, b}; }

TEST(WinObject, RectanglesClampedAndMadeDesktopRelative)
{
    const struct {
        TRect Desktop, Window;
        TRect Want;
        int64_t Area;
    } cases[] = {
        {R(0, 0, 3200, 1080), R(100, 50, 400, 250), R(100, 50, 400, 250), 301 * 201},
        // Partly off the desktop: cut at its edges, the area stays the window's.
        {R(0, 0, 3200, 1080), R(-20, -10, 100, 80), R(0, 0, 100, 80), 121 * 91},
        {R(0, 0, 3200, 1080), R(3100, 1000, 3300, 1200), R(3100, 1000, 3200, 1080), 201 * 201},
        // A desktop whose left monitor lies left of the primary one.
        {R(-1280, 0, 1920, 1080), R(-1000, 10, -900, 60), R(280, 10, 380, 60), 101 * 51},
    };
    for (const auto &c : cases) {
        TWindowObjectFacts f;
        f.Handle = 42;
        f.Rect = c.Window;
        f.ClientRect = c.Window;
        f.Desktop = c.Desktop;
        const TMyWinObject o = BuildWindowObject(f);
        EXPECT_EQ(o.Handle, 42u);
        EXPECT_EQ(o.Rect, c.Want);
        EXPECT_EQ(o.Area, c.Area);
        EXPECT_EQ(o.Region, TPxRegion::FromRect(c.Want));
        EXPECT_FALSE(o.Selected);
    }
}

TEST(WinObject, MaximisedWindowCutToItsWorkArea)
{
    TWindowObjectFacts f;
    f.Rect = R(-8, -8, 1928, 1088); // the oversized rectangle of a maximised window
    f.ClientRect = f.Rect;
    f.Maximized = true;
    f.Desktop = R(0, 0, 3200, 1080);
    f.WorkArea = R(0, 0, 1920, 1050);
    const TMyWinObject o = BuildWindowObject(f);
    EXPECT_TRUE(o.Maximized);
    EXPECT_EQ(o.Rect, R(0, 0, 1920, 1050));
    EXPECT_EQ(o.Region, TPxRegion::FromRect(R(0, 0, 1920, 1050)));
}

TEST(WinObject, ShapedWindowKeepsTheUnionOfItsRectangles)
{
    TWindowObjectFacts f;
    f.Rect = R(100, 100, 300, 250);
    f.ClientRect = f.Rect;
    f.Shaped = true;
    f.Shape = {R(100, 100, 200, 150), R(150, 120, 300, 250), R(-50, 240, 120, 260)};
    f.Desktop = R(0, 0, 3200, 1080);
    const TMyWinObject o = BuildWindowObject(f);
    TPxRegion want = TPxRegion::FromRects({R(100, 100, 200, 150), R(150, 120, 300, 250), R(0, 240, 120, 260)});
    EXPECT_EQ(o.Region, want);
    EXPECT_EQ(o.Rect, R(0, 100, 300, 260)) << "the union's bounding box, clamped";
    EXPECT_TRUE(o.Region.Contains(160, 130));
    EXPECT_FALSE(o.Region.Contains(250, 110));
}

TEST(WinObject, ShapedFramedWindowKeepsTheManagersFrame)
{
    TWindowObjectFacts f;
    f.Rect = R(95, 70, 305, 255);       // with a title bar of 25 and borders of 5
    f.ClientRect = R(100, 95, 300, 250);
    f.Shaped = true;
    f.Shape = {R(100, 95, 150, 120)};
    f.Desktop = R(0, 0, 3200, 1080);
    const TMyWinObject o = BuildWindowObject(f);
    EXPECT_EQ(o.Rect, f.Rect);
    EXPECT_TRUE(o.Region.Contains(200, 80)) << "title bar";
    EXPECT_TRUE(o.Region.Contains(97, 200)) << "left border";
    EXPECT_TRUE(o.Region.Contains(120, 100)) << "inside the shape";
    EXPECT_FALSE(o.Region.Contains(200, 200)) << "client outside the shape";
}

TEST(WinObject, EmptyShapeGivesEmptyRegionAndClampedRectangle)
{
    TWindowObjectFacts f;
    f.Rect = R(-10, 20, 60, 90);
    f.ClientRect = f.Rect;
    f.Shaped = true;
    f.Desktop = R(0, 0, 3200, 1080);
    const TMyWinObject o = BuildWindowObject(f);
    EXPECT_TRUE(o.Region.IsEmpty());
    EXPECT_EQ(o.Rect, R(0, 20, 60, 90));
}

// A child control: its rectangle with the border, cut by its shape and by what its
// ancestors show of it.
TEST(WinObject, ChildControlClippedByItsAncestors)
{
    using x11::TWindowGeometry;
    const TRect desk = R(-100, 0, 3200, 1080);
    // The child reaches past its parent's inside (the parent has a 2 px border) and past
    // a shaped grandparent.
    TWindowGeometry child{7, R(150, 150, 260, 200), 1, false, {}};
    TWindowGeometry parent{6, R(100, 100, 252, 300), 2, false, {}};
    TWindowGeometry top{5, R(90, 90, 400, 400), 0, true, {R(90, 90, 400, 180), R(90, 180, 200, 400)}};
    const TMyWinObject o = BuildChildObject({child, parent, top}, desk);
    EXPECT_EQ(o.Handle, 7u);
    // Desktop-relative: x + 100.
    EXPECT_EQ(o.Rect, R(250, 150, 350, 200));
    struct {
        int X, Y;
        bool In;
    } cases[] = {{150, 150, true},  {249, 179, true}, {250, 179, false}, // parent's border cuts at 250
                 {199, 199, true},  {200, 190, false},                   // the grandparent's shape
                 {149, 160, false}, {150, 200, false}};
    for (auto c : cases)
        EXPECT_EQ(o.Region.Contains(c.X + 100, c.Y), c.In) << c.X << "," << c.Y;

    // A shaped child keeps only its shape.
    TWindowGeometry round{8, R(10, 10, 30, 30), 0, true, {R(15, 10, 25, 30)}};
    const TMyWinObject s = BuildChildObject({round}, R(0, 0, 100, 100));
    EXPECT_EQ(s.Rect, R(15, 10, 25, 30));
    EXPECT_FALSE(s.Region.Contains(12, 20));
}

TEST(WinObject, RootIsTheWholeDesktop)
{
    const TMyWinObject o = BuildDesktopObject(1, R(-1280, 0, 1920, 1080));
    EXPECT_EQ(o.Rect, R(0, 0, 3200, 1080));
    EXPECT_TRUE(o.Region.Contains(0, 0));
    EXPECT_TRUE(o.Region.Contains(3199, 1079));
}

} // namespace
