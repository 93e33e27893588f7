// Sepia and the transparency of a key colour.

#include "editor/effects/ColorEffects.h"

#include <gtest/gtest.h>

namespace {

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = c;
    return b;
}

TEST(Sepia, ColoursOfTheRule)
{
    struct Case {
        TRGB In, Want;
    };
    const Case cases[] = {
        {PxRGB(255, 255, 255), PxRGB(107, 94, 67)},
        {PxRGB(0, 0, 0), PxRGB(8, 8, 8)},
        // v = (21 x 200 + 71 x 100 + 8 x 50) >> 8 = 45; g = 45 - 6, b = 45 - 18.
        {PxRGB(200, 100, 50), PxRGB(53, 47, 35)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SepiaOf(c.In), c.Want) << int(c.In.r);
}

TEST(Sepia, OnlyInsideTheRectangleAndWholeRowsOnCancel)
{
    TPxBitmap b = Solid(300, 200, PxRGB(255, 255, 255));
    ApplySepia(b, {10, 20, 30, 40});
    EXPECT_EQ(b.Row24(20)[10], PxRGB(107, 94, 67));
    EXPECT_EQ(b.Row24(39)[29], PxRGB(107, 94, 67));
    EXPECT_EQ(b.Row24(40)[29], PxRGB(255, 255, 255));
    EXPECT_EQ(b.Row24(20)[30], PxRGB(255, 255, 255));
    EXPECT_EQ(b.Row24(19)[10], PxRGB(255, 255, 255));

    // A cancelled run leaves every row it did not reach as it was.
    TPxBitmap c = Solid(50, 500, PxRGB(255, 255, 255));
    std::atomic<bool> cancel{true};
    ApplySepia(c, PxRectOf(50, 500), &cancel);
    EXPECT_EQ(c.Row24(0)[0], PxRGB(255, 255, 255));
    EXPECT_EQ(c.Row24(499)[49], PxRGB(255, 255, 255));

    // Progress ends at 100 and stays within 0..100.
    TPxBitmap d = Solid(64, 2000, PxRGB(1, 2, 3));
    std::vector<int> seen;
    ApplySepia(d, PxRectOf(64, 2000), nullptr, [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    for (int p : seen)
        EXPECT_TRUE(p >= 0 && p <= 100);
}

TEST(Sepia, OtherFormatsBecomeColour)
{
    TPxBitmap g(8, 8, px8gray);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            g.Scanline(y)[x] = 255;
    ApplySepia(g, PxRectOf(8, 8));
    ASSERT_EQ(g.PixelFormat(), px24bit);
    EXPECT_EQ(g.Row24(3)[3], PxRGB(107, 94, 67));
}

TEST(KeyTransparency, TheKeyColourWhereverItLies)
{
    TPxBitmap img = Solid(20, 10, PxRGB(9, 9, 9));
    TPxBitmap key = Solid(20, 10, PxRGB(1, 1, 1));
    key.Row24(0)[0] = key.Row24(9)[19] = key.Row24(5)[7] = PxRGB(17, 77, 177);
    ASSERT_TRUE(MakeKeyColourTransparent(img, key, PxRGB(17, 77, 177)));
    const TPxMask &a = *img.AlphaChannelPtr();
    EXPECT_EQ(a.At(0, 0), 0);
    EXPECT_EQ(a.At(19, 9), 0);
    EXPECT_EQ(a.At(7, 5), 0);
    EXPECT_EQ(a.At(8, 5), 255);
    // The colours stay.
    EXPECT_EQ(img.Row24(0)[0], PxRGB(9, 9, 9));
    // A key of another size changes nothing.
    TPxBitmap other = Solid(20, 10, PxRGB(9, 9, 9));
    EXPECT_FALSE(MakeKeyColourTransparent(other, Solid(19, 10, PxRGB(0, 0, 0)), PxRGB(0, 0, 0)));
    EXPECT_FALSE(other.HasAlphaChannel());
}

} // namespace

namespace {

// Stamps a band of `rows` rows of one colour under or over the picture, as the caption does,
// after cutting the band it stamped last; returns the heights it leaves for the next time.
void StampBand(TPxBitmap &pic, int &before, int &after, bool atBottom, int rows, TRGB colour)
{
    CutCaptionBand(pic, before, after, atBottom);
    before = pic.Height();
    TPxBitmap out(pic.Width(), pic.Height() + rows, px24bit);
    const int off = atBottom ? 0 : rows;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            const int sy = y - off;
            out.Row24(y)[x] = sy >= 0 && sy < pic.Height() ? pic.Row24(sy)[x] : colour;
        }
    pic = std::move(out);
    after = pic.Height();
}

TEST(CaptionCut, TwoCaptionsInARowLeaveOneBand)
{
    for (bool atBottom : {true, false}) {
        SCOPED_TRACE(atBottom);
        TPxBitmap pic(12, 8, px24bit);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                pic.Row24(y)[x] = PxRGB(uint8_t(x * 20), uint8_t(y * 30), 7);
        const TPxBitmap original = pic;
        int before = 0, after = 0;
        StampBand(pic, before, after, atBottom, 5, PxRGB(255, 0, 0));
        StampBand(pic, before, after, atBottom, 5, PxRGB(0, 0, 255));
        ASSERT_EQ(pic.Height(), 13);
        const int off = atBottom ? 0 : 5;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(pic.Row24(y + off)[x], original.Row24(y)[x]) << x << "," << y;
        // Only the second band is left.
        EXPECT_EQ(pic.Row24(atBottom ? 12 : 0)[0], PxRGB(0, 0, 255));
        EXPECT_EQ(pic.Row24(atBottom ? 8 : 4)[0], PxRGB(0, 0, 255));
    }
    // A picture of another height (cropped, resized since) is left alone.
    TPxBitmap other(10, 30, px24bit);
    EXPECT_FALSE(CutCaptionBand(other, 20, 31, true));
    EXPECT_FALSE(CutCaptionBand(other, 0, 30, true));
    EXPECT_FALSE(CutCaptionBand(other, 30, 30, false));
    EXPECT_EQ(other.Height(), 30);
}

} // namespace
