// The pointer: position, picture and drawing it into a grab.
#include "TestWindows.h"

#include "platform/x11/CursorImage.h"
#include "platform/x11/ScreenGrabber.h"

#include <gtest/gtest.h>

using namespace x11;

namespace {

TEST(Cursor, WarpAndReadBack)
{
    for (TPoint p : {TPoint{2000, 100}, TPoint{5, 7}, TPoint{3199, 1023}}) {
        ASSERT_TRUE(SetCursorPos(p));
        TPoint now;
        ASSERT_TRUE(GetCursorPos(now));
        EXPECT_EQ(now, p);
        TCursorImage img;
        ASSERT_TRUE(GetCursorImage(img));
        EXPECT_EQ(img.Position, p);
        EXPECT_FALSE(img.Empty());
        EXPECT_EQ(img.Pixels.size(), size_t(img.Width) * size_t(img.Height));
        EXPECT_TRUE(img.HotSpot.X >= 0 && img.HotSpot.X < img.Width);
    }
}

TEST(Cursor, DrawnIntoMonitorGrabAtItsPlace)
{
    // The monitor at desktop offset (1920, 0) with the pointer at (2000, 100): the picture
    // lands at (80, 100) less the hot spot.
    ASSERT_TRUE(SetCursorPos({2000, 100}));
    TCursorImage img;
    ASSERT_TRUE(GetCursorImage(img));
    TPxBitmap plain;
    ASSERT_TRUE(GrabScreenRect(RectFromSize(1920, 0, 1280, 1024), plain));
    TPxBitmap drawn = plain;
    TPoint at{-99, -99};
    ASSERT_TRUE(DrawCurrentCursor(drawn, {1920, 0}, &at));
    EXPECT_EQ(at, (TPoint{80 - img.HotSpot.X, 100 - img.HotSpot.Y}));
    // Fully opaque pointer pixels are the pointer's colour; fully clear ones keep the grab.
    int opaque = 0;
    for (int y = 0; y < img.Height; ++y)
        for (int x = 0; x < img.Width; ++x) {
            uint32_t p = img.Pixels[size_t(y) * size_t(img.Width) + size_t(x)];
            TRGB got = drawn.Row24(at.Y + y)[at.X + x];
            if (p >> 24 == 255) {
                ++opaque;
                EXPECT_EQ(got, PxRGB(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)));
            } else if (p >> 24 == 0) {
                EXPECT_EQ(got, plain.Row24(at.Y + y)[at.X + x]);
            }
        }
    EXPECT_GT(opaque, 0);
}

TEST(Cursor, BlendingAndClipping)
{
    TCursorImage c;
    c.Width = 3;
    c.Height = 2;
    // Premultiplied: opaque red, clear, half-covering white (128,128,128 at alpha 128);
    // opaque blue, half green, clear.
    c.Pixels = {0xffff0000u, 0x00000000u, 0x80808080u, 0xff0000ffu, 0x80008000u, 0x00000000u};
    struct {
        int X, Y;
        std::vector<std::pair<TPoint, TRGB>> Want;
    } cases[] = {
        {0, 0,
         {{{0, 0}, PxRGB(255, 0, 0)},
          {{1, 0}, PxRGB(100, 100, 100)},
          {{2, 0}, PxRGB(178, 178, 178)}, // 128 + 100 * 127 / 255
          {{0, 1}, PxRGB(0, 0, 255)},
          {{1, 1}, PxRGB(50, 178, 50)},
          {{2, 1}, PxRGB(100, 100, 100)}}},
        // Hanging off the top-left corner: the picture's pixel 1,1 lands at 0,0.
        {-1, -1, {{{0, 0}, PxRGB(50, 178, 50)}, {{1, 0}, PxRGB(100, 100, 100)}, {{0, 1}, PxRGB(100, 100, 100)}}},
        // Off the bottom-right: the first pixel only.
        {3, 3, {{{3, 3}, PxRGB(255, 0, 0)}, {{2, 3}, PxRGB(100, 100, 100)}}},
        {10, 10, {}},
    };
    for (auto &k : cases) {
        TPxBitmap b(4, 4);
        b.Fill(PxRGB(100, 100, 100));
        DrawCursorImage(c, b, k.X, k.Y);
        for (auto &[p, want] : k.Want)
            EXPECT_EQ(b.Row24(p.Y)[p.X], want) << "at " << k.X << "," << k.Y << " pixel " << p.X << "," << p.Y;
        if (k.Want.empty()) {
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(b.Row24(y)[x], PxRGB(100, 100, 100));
        }
    }
    // A picture whose pixels do not fill its size is not drawn.
    TCursorImage broken = c;
    broken.Pixels.resize(2);
    TPxBitmap b(4, 4);
    DrawCursorImage(broken, b, 0, 0);
    EXPECT_EQ(b.Row24(0)[0], PxRGB(0, 0, 0));
}

} // namespace
