// The fixed-region overlay's rules: the frame around the pointer, the picture cut from
// the desktop (white past its edges), when the pointer hides, where the label goes.
#include "capture/FixedCapture.h"
#include "capture/Regrab.h"

#include <gtest/gtest.h>

namespace {

using x11::TPoint;
using x11::TRect;

TPxBitmap Desktop(int w, int h)
{
    TPxBitmap b;
    b.Allocate(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), 7);
    return b;
}

TEST(FixedFrame, CentredOnThePointer)
{
    struct {
        TPoint C;
        int W, H;
        TRect Want; // inclusive
    } cases[] = {
        {{10, 10}, 400, 300, {-190, -140, 209, 159}},
        {{100, 100}, 5, 5, {98, 98, 102, 102}}, // odd: Left = cx - 2
        {{100, 100}, 6, 7, {97, 97, 102, 103}},
    };
    for (auto c : cases)
        EXPECT_EQ(FixedFrame(c.C, c.W, c.H), c.Want) << c.W << "x" << c.H;
}

// The picture is W x H; what lies past the desktop stays white, and only the snapshot's
// own pixels are read (a frame far past the left edge reads nothing beyond it).
TEST(FixedFrame, PictureWhitePastTheDesktop)
{
    const TRGB white = PxRGB(255, 255, 255);
    struct {
        const char *What;
        TRect Frame;
    } cases[] = {
        {"top left", FixedFrame({10, 10}, 400, 300)},
        {"past the right and bottom", {180, 70, 259, 129}},
        {"wider than the desktop", {-50, -5, 249, 104}},
        {"far past the left", {-10000, 10, -9801, 40}},
    };
    for (auto c : cases) {
        TPxBitmap pic = Desktop(200, 100);
        ASSERT_TRUE(RegrabRectangle(pic, c.Frame)) << c.What;
        ASSERT_EQ(pic.Width(), c.Frame.Right - c.Frame.Left + 1) << c.What;
        ASSERT_EQ(pic.Height(), c.Frame.Bottom - c.Frame.Top + 1) << c.What;
        long bad = 0;
        for (int y = 0; y < pic.Height(); ++y)
            for (int x = 0; x < pic.Width(); ++x) {
                const int dx = c.Frame.Left + x, dy = c.Frame.Top + y;
                const bool in = dx >= 0 && dx < 200 && dy >= 0 && dy < 100;
                bad += !(pic.Row24(y)[x] == (in ? PxRGB(uint8_t(dx), uint8_t(dy), 7) : white));
            }
        EXPECT_EQ(bad, 0) << c.What;
    }
    TPxBitmap pic = Desktop(200, 100);
    ASSERT_TRUE(RegrabRectangle(pic, FixedFrame({10, 10}, 400, 300)));
    EXPECT_EQ(pic.Row24(140)[189], white);
    EXPECT_EQ(pic.Row24(140)[190], PxRGB(0, 0, 7));
    EXPECT_EQ(pic.Row24(139)[190], white);
}

TEST(FixedFrame, PointerHiddenWhileSmall)
{
    struct {
        int W, H;
        bool Hidden;
    } cases[] = {{20, 600, true}, {600, 24, true}, {30, 30, true}, {49, 49, true},
                 {49, 60, false}, {60, 40, false}, {25, 50, false}, {400, 300, false}};
    for (auto c : cases)
        EXPECT_EQ(FixedSizeHidesPointer(c.W, c.H), c.Hidden) << c.W << "x" << c.H;
}

TEST(FixedFrame, LabelBelowTheFrameOrAboveNearTheBottom)
{
    const TRect mid{100, 100, 499, 399};
    EXPECT_EQ(FixedLabelPosition(mid, 200, 14, 1080), (TPoint{199, 414}));
    // Near the bottom: above the frame.
    const TRect low{100, 700, 499, 1070};
    EXPECT_EQ(FixedLabelPosition(low, 200, 14, 1080), (TPoint{199, 700 - 14 - 15}));
    // No room above either: it stays below.
    const TRect tall{100, 10, 499, 1070};
    EXPECT_EQ(FixedLabelPosition(tall, 200, 14, 1080).Y, 1085);
    EXPECT_EQ(FixedLabelText(400, 300), QStringLiteral(" 400x300 ，按下 F2 更改大小。"));
}

TEST(FixedFrame, SizesClamped)
{
    EXPECT_EQ(ClampFixedSize(0), 5);
    EXPECT_EQ(ClampFixedSize(-3), 5);
    EXPECT_EQ(ClampFixedSize(800), 800);
    EXPECT_EQ(ClampFixedSize(20000), 10000);
}

} // namespace
