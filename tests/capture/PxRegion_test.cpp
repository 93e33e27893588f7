#include "capture/PxRegion.h"

#include <gtest/gtest.h>

#include <set>

using x11::TPoint;
using x11::TRect;

namespace {

// Every pixel of the region, by a scan of a generous box.
std::set<std::pair<int, int>> Pixels(const TPxRegion &g, const TRect &box)
{
    std::set<std::pair<int, int>> s;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x)
            if (g.Contains(x, y))
                s.insert({x, y});
    return s;
}

TEST(PxRegion, UnionOfOverlappingRectangles)
{
    TPxRegion g = TPxRegion::FromRects({{0, 0, 10, 5}, {5, 3, 15, 8}, {20, 0, 22, 2}, {0, 0, 0, 9}});
    EXPECT_EQ(g.Bounds(), (TRect{0, 0, 22, 8}));
    struct {
        int X, Y;
        bool In;
    } cases[] = {{0, 0, true},  {9, 4, true},   {10, 4, true}, {14, 7, true}, {15, 7, false}, {4, 5, false},
                 {21, 1, true}, {21, 2, false}, {19, 0, false}, {-1, 0, false}, {0, 8, false}};
    for (auto &c : cases)
        EXPECT_EQ(g.Contains(c.X, c.Y), c.In) << c.X << "," << c.Y;

    // Its rectangles cover the same pixels and do not overlap.
    std::vector<TRect> rects = g.Rects();
    TPxRegion again = TPxRegion::FromRects(rects);
    EXPECT_EQ(again, g);
    long area = 0;
    for (const TRect &r : rects)
        area += long(r.Width()) * r.Height();
    EXPECT_EQ(area, long(Pixels(g, {-5, -5, 30, 15}).size()));
}

TEST(PxRegion, OffsetClipAndEmpty)
{
    TPxRegion g = TPxRegion::FromRect({10, 10, 20, 15});
    g.Offset(-12, 5);
    EXPECT_EQ(g.Bounds(), (TRect{-2, 15, 8, 20}));
    g.Clip({0, 0, 5, 17});
    EXPECT_EQ(g.Bounds(), (TRect{0, 15, 5, 17}));
    g.Clip({100, 100, 110, 110});
    EXPECT_TRUE(g.IsEmpty());
    EXPECT_EQ(g.Bounds(), TRect{});
    EXPECT_TRUE(TPxRegion::FromRect({5, 5, 5, 9}).IsEmpty());
    EXPECT_TRUE(TPxRegion::Polygon({{0, 0}, {5, 5}}).IsEmpty());
}

TEST(PxRegion, PolygonByWindingAtPixelCentres)
{
    // A right triangle: legs along the top and left edges.
    TPxRegion tri = TPxRegion::Polygon({{0, 0}, {10, 0}, {0, 10}});
    struct {
        int X, Y;
        bool In;
    } tcases[] = {{0, 0, true},  {8, 0, true},  {9, 0, false}, // centre 9.5,0.5 lies on the slope: out
                  {0, 8, true},  {0, 9, false}, {4, 4, true},  {5, 5, false}, {10, 0, false}, {-1, 0, false}};
    for (auto &c : tcases)
        EXPECT_EQ(tri.Contains(c.X, c.Y), c.In) << "triangle " << c.X << "," << c.Y;

    // A five-pointed star drawn in one stroke: its centre winds twice and stays inside.
    TPxRegion star = TPxRegion::Polygon({{50, 0}, {79, 90}, {2, 35}, {97, 35}, {21, 90}});
    EXPECT_TRUE(star.Contains(50, 50)) << "centre";
    EXPECT_TRUE(star.Contains(50, 10)) << "top point";
    EXPECT_FALSE(star.Contains(50, 85)) << "between the lower points";
    EXPECT_FALSE(star.Contains(5, 80));
}

TEST(PxRegion, RoundRectCutsTheCorners)
{
    TPxRegion r = TPxRegion::RoundRect({0, 0, 30, 20}, 9, 9);
    EXPECT_EQ(r.Bounds(), (TRect{0, 0, 30, 20}));
    struct {
        int X, Y;
        bool In;
    } cases[] = {{0, 0, false}, {29, 0, false}, {0, 19, false}, {29, 19, false}, // corners
                 {4, 0, true},  {0, 4, true},   {15, 10, true},  {1, 1, true}, {25, 0, true}};
    for (auto &c : cases)
        EXPECT_EQ(r.Contains(c.X, c.Y), c.In) << c.X << "," << c.Y;
    // The four corners are cut alike.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(r.Contains(x, y), r.Contains(29 - x, 19 - y)) << x << "," << y;
}

TEST(PxRegion, CopyThroughTouchesOnlyTheRegion)
{
    TPxBitmap src(8, 6), dst(8, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            src.Row24(y)[x] = PxRGB(uint8_t(x * 20), uint8_t(y * 30), 7);
    dst.Fill(PxRGB(1, 2, 3));
    // Hangs over the left and bottom edges.
    TPxRegion g = TPxRegion::FromRects({{-3, 4, 2, 9}, {5, 1, 7, 3}});
    ASSERT_TRUE(g.CopyThrough(src, dst));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dst.Row24(y)[x], g.Contains(x, y) ? src.Row24(y)[x] : PxRGB(1, 2, 3)) << x << "," << y;
    TPxBitmap gray(8, 6, px8gray);
    EXPECT_FALSE(g.CopyThrough(gray, dst));
}

} // namespace

TEST(PxRegion, IntersectAndSubtractAgreeWithPixelSets)
{
    const TPxRegion a = TPxRegion::FromRects({{0, 0, 10, 10}, {12, 0, 20, 4}});
    const TPxRegion b = TPxRegion::FromRects({{5, 2, 15, 12}});
    const TRect box{-2, -2, 24, 14};
    std::set<std::pair<int, int>> pa = Pixels(a, box), pb = Pixels(b, box), both, only;
    for (auto p : pa)
        (pb.count(p) ? both : only).insert(p);
    TPxRegion i = a;
    i.Intersect(b);
    TPxRegion s = a;
    s.Subtract(b);
    EXPECT_EQ(Pixels(i, box), both);
    EXPECT_EQ(Pixels(s, box), only);
    TPxRegion none = a;
    none.Intersect(TPxRegion());
    EXPECT_TRUE(none.IsEmpty());
}

// The red frame of the window overlay: 4 pixels inside the edge, also along the inner
// corner of an L.
TEST(PxRegion, FrameIsTheBandInsideTheEdges)
{
    const TPxRegion rect = TPxRegion::FromRect({10, 20, 60, 50});
    const TPxRegion f = rect.Frame(4, 4);
    struct {
        int X, Y;
        bool In;
    } cases[] = {{10, 35, true},  {13, 35, true},  {14, 35, false}, {59, 35, true}, {56, 35, true},
                 {55, 35, false}, {30, 20, true},  {30, 23, true},  {30, 24, false}, {30, 49, true},
                 {30, 46, true},  {30, 45, false}, {9, 35, false},  {60, 35, false}};
    for (auto c : cases)
        EXPECT_EQ(f.Contains(c.X, c.Y), c.In) << c.X << "," << c.Y;

    // An L: the band follows the inner corner too.
    const TPxRegion l = TPxRegion::FromRects({{0, 0, 100, 20}, {0, 20, 20, 100}});
    const TPxRegion lf = l.Frame(4, 4);
    EXPECT_TRUE(lf.Contains(50, 19));  // under the top arm
    EXPECT_TRUE(lf.Contains(50, 16));
    EXPECT_FALSE(lf.Contains(50, 15));
    EXPECT_TRUE(lf.Contains(19, 50)); // right of the left arm
    EXPECT_FALSE(lf.Contains(15, 50));
    EXPECT_FALSE(lf.Contains(10, 10));
    EXPECT_TRUE(TPxRegion().Frame(4, 4).IsEmpty());
}
