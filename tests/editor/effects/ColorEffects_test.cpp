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
