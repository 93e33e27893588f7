#include "capture/ShapedCapture.h"

#include <gtest/gtest.h>

using x11::TRect;

namespace {

TRGB Screen(int x, int y) { return PxRGB(uint8_t(x * 3), uint8_t(y * 5), uint8_t(x ^ y)); }

TPxBitmap Desktop(int w, int h)
{
    TPxBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = Screen(x, y);
    return b;
}

TEST(ShapedCapture, KeyColourChoice)
{
    struct {
        bool Effects, Shadow, Frame, Torn, Fade, FadeCounts, Key;
    } cases[] = {
        {false, true, true, true, true, true, false}, // effects off: white whatever is chosen
        {true, false, false, false, false, true, false},
        {true, true, false, false, false, false, true},
        {true, false, true, false, false, false, true},
        {true, false, false, true, false, false, true},
        {true, false, false, false, true, true, true},   // active window: faded edges count
        {true, false, false, false, true, false, false}, // window overlay: they do not
    };
    for (auto &c : cases)
        EXPECT_EQ(ShapedCaptureUsesKeyColor(c.Effects, c.Shadow, c.Frame, c.Torn, c.Fade, c.FadeCounts), c.Key);
}

TEST(ShapedCapture, ShapeKeepsTheScreenAndTheRestIsFill)
{
    TPxBitmap pic = Desktop(200, 120);
    const TRect bounds{40, 30, 140, 90};
    // A window made of two rectangles (an L), desktop-relative.
    std::vector<TPxRegion> regions{TPxRegion::FromRects({{40, 30, 140, 50}, {40, 50, 80, 90}})};
    TClipRegions clips;
    clips.Push(TPxRegion::FromRect({0, 0, 5, 5})); // left from an earlier capture
    TRGB key{};
    ASSERT_TRUE(ComposeShapedCapture(pic, bounds, regions, kEffectKeyColor, clips, &key));
    EXPECT_EQ(key, kEffectKeyColor);
    ASSERT_EQ(pic.Width(), 100);
    ASSERT_EQ(pic.Height(), 60);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) {
            bool inShape = y < 20 || x < 40;
            ASSERT_EQ(pic.Row24(y)[x], inShape ? Screen(x + 40, y + 30) : kEffectKeyColor) << x << "," << y;
        }
    ASSERT_EQ(clips.Count(), 1);
    EXPECT_TRUE(clips.Regions()[0].Contains(0, 0));
    EXPECT_FALSE(clips.Regions()[0].Contains(50, 30));
    EXPECT_EQ(clips.Bounds, (TRect{0, 0, 100, 60}));
    EXPECT_TRUE(clips.Matches(100, 60));
    EXPECT_FALSE(clips.Matches(101, 60)) << "resized by one pixel";
}

TEST(ShapedCapture, WindowSetAndEdges)
{
    TPxBitmap pic = Desktop(100, 50);
    // Two windows; the bounds reach past the desktop's right edge.
    std::vector<TPxRegion> regions{TPxRegion::FromRect({10, 10, 20, 20}), TPxRegion::FromRect({80, 5, 110, 15})};
    TClipRegions clips;
    TRGB key{};
    ASSERT_TRUE(ComposeShapedCapture(pic, {10, 5, 110, 20}, regions, PxRGB(255, 255, 255), clips, &key));
    EXPECT_EQ(key, PxRGB(255, 255, 255));
    EXPECT_EQ(clips.Count(), 2);
    EXPECT_EQ(pic.Row24(5)[0], Screen(10, 10));
    EXPECT_EQ(pic.Row24(0)[75], Screen(85, 5));
    EXPECT_EQ(pic.Row24(0)[95], PxRGB(255, 255, 255)) << "beyond the desktop";
    EXPECT_EQ(pic.Row24(0)[0], PxRGB(255, 255, 255)) << "between the windows";
    EXPECT_FALSE(clips.Regions()[1].Contains(95, 0)) << "the stored shape ends at the desktop";

    TPxBitmap gray(10, 10, px8gray);
    EXPECT_FALSE(ComposeShapedCapture(gray, {0, 0, 5, 5}, regions, kEffectKeyColor, clips, &key));
    EXPECT_FALSE(ComposeShapedCapture(pic, TRect{}, regions, kEffectKeyColor, clips, &key));
}

TEST(ClipRegions, StackLimitAndEmptyRegions)
{
    TClipRegions c;
    TPxRegion one = TPxRegion::FromRect({0, 0, 1, 1});
    for (int i = 0; i < 499; ++i)
        ASSERT_TRUE(c.Push(one));
    EXPECT_TRUE(c.Push(one)) << "the 500th";
    EXPECT_FALSE(c.Push(one)) << "the 501st";
    EXPECT_EQ(c.Count(), 500);
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Push(TPxRegion())) << "no clip region";
    EXPECT_EQ(c.Count(), 0);
    EXPECT_FALSE(c.Matches(0, 0));
}

TEST(ClipRegions, EffectIsDrawnBackThroughTheShape)
{
    TPxBitmap original = Desktop(40, 30);
    TClipRegions c;
    c.Push(TPxRegion::FromRect({5, 5, 15, 15}));
    c.Push(TPxRegion::RoundRect({20, 10, 35, 25}, 9, 9));
    c.Bounds = {0, 0, 40, 30};
    // An effect painted over everything; the shapes come back from the copy.
    TPxBitmap edited(40, 30);
    edited.Fill(PxRGB(0, 0, 0));
    ASSERT_TRUE(c.DrawThrough(original, edited));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool in = c.Regions()[0].Contains(x, y) || c.Regions()[1].Contains(x, y);
            ASSERT_EQ(edited.Row24(y)[x], in ? Screen(x, y) : PxRGB(0, 0, 0)) << x << "," << y;
        }
}

} // namespace
