// Re-grabs of the remembered area out of a fresh desktop picture.
#include "capture/Regrab.h"
#include "capture/ScopedValue.h"
#include "capture/ShapedCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TRGB Pat(int x, int y) { return PxRGB(uint8_t(x * 3 + 1), uint8_t(y * 5 + 2), uint8_t(x ^ y)); }

TPxBitmap Desktop(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = Pat(x, y);
    return b;
}

const TRGB kWhite = PxRGB(255, 255, 255);

TEST(Regrab, RectangleIsInclusiveAndWhiteBeyondTheDesktop)
{
    const struct {
        x11::TRect Rect;
        int W, H;
    } cases[] = {
        {{10, 5, 29, 14}, 20, 10},
        {{0, 0, 63, 47}, 64, 48},
        {{-5, -3, 9, 6}, 15, 10},
        {{55, 40, 70, 52}, 16, 13},
        {{3, 3, 3, 3}, 1, 1},
    };
    for (const auto &c : cases) {
        TPxBitmap b = Desktop(64, 48);
        ASSERT_TRUE(RegrabRectangle(b, c.Rect));
        ASSERT_EQ(b.Width(), c.W);
        ASSERT_EQ(b.Height(), c.H);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < c.W; ++x) {
                const int sx = c.Rect.Left + x, sy = c.Rect.Top + y;
                const bool inside = sx >= 0 && sy >= 0 && sx < 64 && sy < 48;
                ASSERT_EQ(b.Row24(y)[x], inside ? Pat(sx, sy) : kWhite) << x << "," << y;
            }
    }
    TPxBitmap b = Desktop(8, 8);
    EXPECT_FALSE(RegrabRectangle(b, {5, 5, 4, 9})) << "right left of left";
    EXPECT_EQ(b.Width(), 8) << "left whole";
}

TEST(Regrab, WindowSetThroughEachShapeWithinTheirBox)
{
    TPxBitmap b = Desktop(100, 80);
    TMyWinObject a, c;
    a.Rect = {10, 10, 30, 20};
    a.Region = TPxRegion::FromRect(a.Rect);
    c.Rect = {40, 30, 60, 50};
    c.Region = TPxRegion::FromRects({{40, 30, 50, 40}});
    TClipRegions clips;
    TRGB key;
    ASSERT_TRUE(RegrabWindowSet(b, {a, c}, kEffectKeyColor, clips, &key));
    EXPECT_EQ(key, kEffectKeyColor);
    ASSERT_EQ(b.Width(), 50);
    ASSERT_EQ(b.Height(), 40);
    EXPECT_EQ(b.Row24(0)[0], Pat(10, 10));
    EXPECT_EQ(b.Row24(9)[19], Pat(29, 19));
    EXPECT_EQ(b.Row24(15)[15], kEffectKeyColor) << "between the windows";
    EXPECT_EQ(b.Row24(25)[35], Pat(45, 35));
    EXPECT_EQ(b.Row24(35)[45], kEffectKeyColor) << "outside the second shape";
    EXPECT_EQ(clips.Count(), 2);
    EXPECT_TRUE(clips.Matches(50, 40));
}

TEST(Regrab, FreehandPolygon)
{
    TPxBitmap b = Desktop(100, 80);
    TClipRegions clips;
    TRGB key;
    const std::vector<x11::TPoint> points = {{20, 10}, {60, 10}, {20, 50}};
    const x11::TRect box = TPxRegion::Polygon(points).Bounds();
    ASSERT_EQ(box.Left, 20);
    ASSERT_EQ(box.Top, 10);
    ASSERT_TRUE(RegrabFreehand(b, points, kWhite, clips, &key));
    ASSERT_EQ(b.Width(), box.Width());
    ASSERT_EQ(b.Height(), box.Height());
    EXPECT_EQ(b.Row24(2)[2], Pat(22, 12));
    EXPECT_EQ(b.Row24(38)[38], kWhite) << "beyond the diagonal";
    EXPECT_EQ(clips.Count(), 1);
    TPxBitmap none = Desktop(10, 10);
    EXPECT_FALSE(RegrabFreehand(none, {}, kWhite, clips, &key));
}

TEST(Regrab, WindowWithEmptyRectangleLeavesTheDesktop)
{
    TPxBitmap b = Desktop(30, 30);
    TMyWinObject w;
    TClipRegions clips;
    TRGB key;
    EXPECT_FALSE(RegrabWindowObject(b, w, kWhite, clips, &key));
    EXPECT_EQ(b.Width(), 30);
}

TEST(ScopedValue, PutsTheValueBackAlsoWhenAStepThrows)
{
    bool tornEdge = true;
    {
        TScopedValue<bool> off(tornEdge, false);
        EXPECT_FALSE(tornEdge);
    }
    EXPECT_TRUE(tornEdge);
    try {
        TScopedValue<bool> off(tornEdge, false);
        throw std::runtime_error("effect failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(tornEdge);
}

} // namespace
