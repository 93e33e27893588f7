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

} // namespace
