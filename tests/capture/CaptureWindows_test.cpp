// The window overlay's window-set result: the bounding box of the selected windows, each
// through its shape, and the memo that the repeat command reads.
#include "capture/CaptureWindows.h"

#include <gtest/gtest.h>

namespace {

using x11::TRect;

TMyWinObject Window(x11::TWindowHandle h, const TRect &r)
{
    TMyWinObject o;
    o.Handle = h;
    o.Rect = r;
    o.Region = TPxRegion::FromRect(r);
    return o;
}

TPxBitmap Desktop(int w, int h)
{
    TPxBitmap b;
    b.Allocate(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), uint8_t(x + y));
    return b;
}

x11::TWindowIdentity Id(x11::TWindowHandle h)
{
    x11::TWindowIdentity id;
    id.Handle = h;
    id.TopLevel = h;
    return id;
}

TEST(WindowSetResult, ThreeWindowsGiveTheirBoundingBox)
{
    const TRGB white = PxRGB(255, 255, 255);
    TMyWinObject l = Window(1, {10, 10, 30, 30});
    l.Region = TPxRegion::FromRects({{10, 10, 30, 15}, {10, 15, 15, 30}}); // an L
    const TMyWinObject a = Window(2, {40, 20, 60, 25}), b = Window(3, {20, 40, 25, 50});
    TPxBitmap pic = Desktop(100, 80);
    TClipRegions clips;
    TRGB key{};
    ASSERT_TRUE(ComposeWindowSet(pic, {&l, &a, &b}, white, clips, &key));
    ASSERT_EQ(pic.Width(), 50);
    ASSERT_EQ(pic.Height(), 40);
    EXPECT_EQ(key, white);
    EXPECT_EQ(clips.Count(), 3);
    struct {
        int X, Y; // desktop
        bool Screen;
    } cases[] = {{10, 10, true}, {29, 14, true}, {20, 20, false}, {59, 24, true},
                 {40, 25, false}, {24, 49, true}, {35, 35, false}, {12, 29, true}};
    for (auto c : cases) {
        const TRGB want = c.Screen ? PxRGB(uint8_t(c.X), uint8_t(c.Y), uint8_t(c.X + c.Y)) : white;
        EXPECT_EQ(pic.Row24(c.Y - 10)[c.X - 10], want) << c.X << "," << c.Y;
    }

    TLastCaptureInfo memo;
    RememberWindowSet(memo, {Id(1), Id(2), Id(3)});
    EXPECT_EQ(memo.WindowSetCount(), 3);
    EXPECT_EQ(memo.Windows[2].Handle, 3u);
}

// 51 windows: all are drawn, the memo keeps the first 50.
TEST(WindowSetResult, FiftyOneDrawnFiftyKept)
{
    std::vector<TMyWinObject> windows;
    std::vector<x11::TWindowIdentity> ids;
    for (int i = 0; i < 51; ++i) {
        windows.push_back(Window(x11::TWindowHandle(100 + i), x11::RectFromSize(2 * i, 0, 1, 1)));
        ids.push_back(Id(x11::TWindowHandle(100 + i)));
    }
    std::vector<const TMyWinObject *> selected;
    for (const TMyWinObject &w : windows)
        selected.push_back(&w);
    TPxBitmap pic = Desktop(120, 10);
    TClipRegions clips;
    ASSERT_TRUE(ComposeWindowSet(pic, selected, kEffectKeyColor, clips, nullptr));
    ASSERT_EQ(pic.Width(), 101);
    EXPECT_EQ(clips.Count(), 51);
    EXPECT_EQ(pic.Row24(0)[100], PxRGB(100, 0, 100)) << "the 51st window is in the picture";
    EXPECT_EQ(pic.Row24(0)[99], kEffectKeyColor);

    TLastCaptureInfo memo;
    memo.Windows[49] = Id(7); // a slot from an earlier set is replaced
    RememberWindowSet(memo, ids);
    EXPECT_EQ(memo.WindowSetCount(), 50);
    EXPECT_EQ(memo.Windows[49].Handle, 149u);
    // A shorter set clears what a longer one left.
    RememberWindowSet(memo, {Id(1)});
    EXPECT_EQ(memo.WindowSetCount(), 1);
    EXPECT_EQ(memo.Windows[1].Handle, 0u);
}

TEST(WindowSetResult, NothingSelectedGivesNoPicture)
{
    TPxBitmap pic = Desktop(10, 10);
    TClipRegions clips;
    EXPECT_FALSE(ComposeWindowSet(pic, {}, kEffectKeyColor, clips, nullptr));
    EXPECT_EQ(pic.Width(), 10);
}

} // namespace
