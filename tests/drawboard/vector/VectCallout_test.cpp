// Memo callout pointers: base placement, dragging and resizing.
#include <gtest/gtest.h>

#include "drawboard/vector/VectCallout.h"

namespace {

TPxVObject Memo(int w, int h)
{
    TPxVObject m;
    m.Kind = vokMEMO;
    m.BrushStyle = 0;
    m.X1 = 0;
    m.Y1 = 0;
    m.X2 = w;
    m.Y2 = h;
    m.TailX = w * 3 / 4;
    m.TailY = h;
    m.Tail2X = w / 4;
    m.Tail2Y = h;
    return m;
}

} // namespace

TEST(VectCallout, NewMemoShowsNoPointer)
{
    const TPxVObject m = Memo(200, 50);
    EXPECT_FALSE(PointerShows(m, 0));
    EXPECT_FALSE(PointerShows(m, 1));
    EXPECT_EQ(CalloutRect(m), (TPxVRect{0, 0, 200, 50}));
}

TEST(VectCallout, DraggedTipPlacesItsBase)
{
    TPxVObject m = Memo(200, 50);
    DragPointerTip(m, 0, 0, 40); // tip to (150, 90)
    EXPECT_EQ(m.TailSide, 2);
    EXPECT_EQ(m.TailBaseFrom, 70);
    EXPECT_EQ(m.TailBaseTo, 81);
    EXPECT_TRUE(PointerShows(m, 0));
    EXPECT_EQ(CalloutRect(m), (TPxVRect{0, 0, 200, 90}));
}

TEST(VectCallout, SideOfTheTip)
{
    struct Case {
        int tx, ty, side;
    } cases[] = {
        {-30, -10, 3}, {-10, -10, 1}, {250, -10, 4}, {100, -40, 1}, {-90, 80, 3},
        {300, 60, 4},  {100, 70, 2},  {-5, 25, 3},   {210, 25, 4},
    };
    for (const Case &c : cases) {
        TPxVObject m = Memo(200, 50);
        m.TailX = c.tx;
        m.TailY = c.ty;
        PlacePointerBase(m, 0);
        EXPECT_EQ(m.TailSide, c.side) << c.tx << "," << c.ty;
    }
}

TEST(VectCallout, BaseWidthsBySideLength)
{
    struct Case {
        int w, tx;
        double from, to;
    } cases[] = {
        {25, 5, 40, 60},   {25, 20, 40, 60},  {40, 5, 30, 50},    {40, 30, 50, 70},
        {55, 50, 66, 84},  {65, 60, 67, 84},  {75, 70, 67, 83},   {85, 80, 68, 83},
        {95, 90, 68, 82},  {105, 100, 69, 82}, {115, 110, 69, 81}, {130, 10, 20, 31},
    };
    for (const Case &c : cases) {
        TPxVObject m = Memo(c.w, 50);
        m.TailX = c.tx;
        m.TailY = 80;
        m.Tail2Enabled = false;
        PlacePointerBase(m, 0);
        EXPECT_EQ(m.TailBaseFrom, c.from) << c.w;
        EXPECT_EQ(m.TailBaseTo, c.to) << c.w;
    }
}

TEST(VectCallout, BothPointersOnOneSideStandApart)
{
    TPxVObject m = Memo(200, 50);
    DragPointerTip(m, 0, 0, 40);  // first: bottom, 70..81
    m.Tail2X = 160;
    m.Tail2Y = 95;
    PlacePointerBase(m, 1); // same end of the same side: pushed aside
    EXPECT_EQ(m.Tail2Side, 2);
    EXPECT_EQ(m.Tail2BaseFrom, 70 - 16);
    EXPECT_EQ(m.Tail2BaseTo, 70 - 16 + 11);
}

TEST(VectCallout, BaseEndsStopAtTheirLimits)
{
    TPxVObject m = Memo(200, 50);
    DragPointerTip(m, 0, 0, 40);
    DragPointerBaseStart(m, 0, 195, 50); // past the end
    EXPECT_EQ(m.TailBaseFrom, m.TailBaseTo - 2);
    EXPECT_TRUE(m.TailBaseFixed);
    DragPointerBaseEnd(m, 0, 400, 50);
    EXPECT_EQ(m.TailBaseTo, 100);
    // A fixed base stays while the tip keeps its side.
    const double from = m.TailBaseFrom;
    DragPointerTip(m, 0, -100, 0);
    EXPECT_EQ(m.TailBaseFrom, from);
}

TEST(VectCallout, ResizeKeepsEdgeRatiosAndFreeTipPlaces)
{
    TPxVObject m = Memo(200, 50);
    m.Tail2X = -40;
    m.Tail2Y = -40; // free, off the box
    SetMemoBounds(m, 0, 0, 400, 50);
    EXPECT_EQ(m.TailX, 300); // 75 % of the new bottom edge
    EXPECT_EQ(m.TailY, 50);
    SetMemoBounds(m, 10, 20, 410, 70);
    EXPECT_EQ(m.Tail2X, -50); // the free tip stays where it was on the picture
    EXPECT_EQ(m.Tail2Y, -60);
}

TEST(VectCallout, SnapTipToNearestEdge)
{
    TPxVObject m = Memo(200, 50);
    struct Case {
        int tx, ty, ex, ey;
    } cases[] = {{30, 20, 30, 0}, {10, 20, 0, 20}, {100, 45, 100, 50}, {195, 30, 200, 30}, {-30, 20, -30, 20}};
    for (const Case &c : cases) {
        m.TailX = c.tx;
        m.TailY = c.ty;
        SnapTipToEdge(m, 0);
        EXPECT_EQ(m.TailX, c.ex) << c.tx << "," << c.ty;
        EXPECT_EQ(m.TailY, c.ey) << c.tx << "," << c.ty;
    }
}

TEST(VectCallout, PointerIsHitNearItsTriangle)
{
    TPxVObject m = Memo(200, 50);
    DragPointerTip(m, 0, 0, 40);
    EXPECT_TRUE(PointOnPointer(m, 0, 150, 85));
    EXPECT_TRUE(PointOnPointer(m, 0, 150, 60));
    EXPECT_FALSE(PointOnPointer(m, 0, 60, 85));
}
