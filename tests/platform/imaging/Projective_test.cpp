#include "platform/imaging/Projective.h"

#include "ImagingTestUtil.h"

using namespace imgtest;

namespace {

struct TSizeCase {
    int H, Size, From, OutH;
};

TEST(ProjectiveDraw, CanvasHeightAndMirrorRamp)
{
    const TSizeCase cases[] = {
        {300, 50, 150, 449}, // 300 + 150 - 1
        {300, 100, 0, 600},  // the whole mirror
        {300, 0, 299, 299},  // 300 + 0 - 1
        {1, 0, 0, 1},        // at least 1
    };
    for (const auto &c : cases) {
        TPxBitmap src(40, c.H, px24bit);
        for (int y = 0; y < c.H; ++y)
            for (int x = 0; x < 40; ++x)
                src.Row24(y)[x] = PxRGB(uint8_t(y % 256), 50, 60);
        TProjectiveDraw p;
        p.Background = PxRGB(1, 2, 3);
        p.FromRow = c.From;
        p.ToRow = c.H - 1;
        p.Size = c.Size;
        p.Opacity = 255;
        TPxBitmap out = PxProjectiveDraw(src, p);
        ASSERT_EQ(out.Width(), 40);
        ASSERT_EQ(out.Height(), c.OutH) << c.H << " " << c.Size;
        ASSERT_TRUE(out.HasAlphaChannel());
        const TPxMask &a = *out.AlphaChannelPtr();
        EXPECT_EQ(out.Row24(0)[5], src.Row24(0)[5]);
        EXPECT_EQ(a.At(5, 0), 255);
        if (c.OutH > c.H) {
            // Directly below the picture: its last row, at full opacity; fading downwards.
            EXPECT_EQ(out.Row24(c.H)[5], src.Row24(c.H - 1)[5]);
            EXPECT_EQ(a.At(5, c.H), 255);
            EXPECT_EQ(out.Row24(c.H + 5)[5], src.Row24(c.H - 6)[5]);
            EXPECT_LT(a.At(5, c.OutH - 1), a.At(5, c.H + 5));
        }
    }
}

TEST(ProjectiveDraw, OpacityScalesTheMirrorAndTheSourceAlpha)
{
    TPxBitmap src(10, 11, px24bit);
    src.AlphaChannel(255).At(3, 10) = 0;
    TProjectiveDraw p;
    p.FromRow = 0;
    p.ToRow = 10;
    p.Size = 100;
    p.Opacity = 128;
    p.Background = PxRGB(9, 9, 9);
    TPxBitmap out = PxProjectiveDraw(src, p);
    const TPxMask &a = *out.AlphaChannelPtr();
    EXPECT_EQ(a.At(0, 11), 128);      // row 10 mirrored first, at the opacity
    EXPECT_EQ(a.At(0, 16), 128 * 5 / 10);
    EXPECT_EQ(a.At(0, 21), 0);        // row 0 mirrored last, alpha 0
    EXPECT_EQ(a.At(3, 11), 0);        // the source's own transparency carries
    EXPECT_EQ(out.Row24(11)[3], PxRGB(9, 9, 9));
}

// Height of the drawn part of a column.
int DrawnRows(const TPxBitmap &b, int x, int maxRow)
{
    int n = 0;
    for (int y = 0; y < maxRow; ++y)
        n += b.AlphaChannelPtr()->At(x, y) > 128;
    return n;
}

TEST(ProjectiveDraw, TurnShowsPerspectiveBothWays)
{
    TPxBitmap src(200, 100, px24bit);
    src.Fill(PxRGB(200, 0, 0));
    TProjectiveDraw p;
    p.FromRow = 50;
    p.ToRow = 99;
    p.Size = 50;
    p.Background = PxRGB(255, 255, 255);
    for (double angle : {60.0, -60.0}) {
        p.Angle = angle;
        TPxBitmap out = PxProjectiveDraw(src, p);
        ASSERT_EQ(out.Width(), 200);
        ASSERT_EQ(out.Height(), 149);
        // The turned picture is narrower than the canvas, and one edge is taller than the other.
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x)
            if (DrawnRows(out, x, 100) > 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        ASSERT_GE(first, 0);
        EXPECT_LT(last - first, 150) << angle;
        int hl = DrawnRows(out, first + 2, 100), hr = DrawnRows(out, last - 2, 100);
        if (angle > 0)
            EXPECT_NE(hl > hr, false) << hl << " " << hr;
        else
            EXPECT_NE(hr > hl, false) << hl << " " << hr;
        EXPECT_EQ(out.Row24(0)[0], PxRGB(255, 255, 255)); // background where nothing is drawn
    }
}

} // namespace
