// The colour adjustment routine of the colour dialog.

#include "editor/effects/ColorAdjust.h"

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

TRGB One(TRGB c, const TColorAdjustParams &p)
{
    TPxBitmap s = Solid(1, 1, c), d = Solid(1, 1, TRGB{});
    ApplyColorAdjustment(s, d, p, 0, 0, 0, 0);
    return d.Row24(0)[0];
}

TEST(ColorAdjust, FactorsScalesAndClamps)
{
    EXPECT_EQ(ContrastFactor(-100), 43690);
    EXPECT_EQ(ContrastFactor(100), 174762);
    EXPECT_EQ(ContrastFactor(0), 65536);
    EXPECT_DOUBLE_EQ(SliderToGamma(900), 1.0);
    EXPECT_DOUBLE_EQ(SliderToGamma(450), 0.5);
    EXPECT_DOUBLE_EQ(SliderToGamma(1800), 10.0);
    EXPECT_EQ(GammaToSlider(1.0), 900);
    EXPECT_EQ(GammaToSlider(2.5), 1050);
    EXPECT_EQ(GammaToSlider(0.5), 450);
    // Brightness 100 with red 255: the red offset is 255, not 355.
    TColorAdjustParams p;
    p.Brightness = 100;
    p.Red = 255;
    EXPECT_EQ(One(PxRGB(0, 0, 0), p), PxRGB(255, 100, 100));
    // Gamma 1: no table, the pixel stays.
    TColorAdjustParams g;
    g.Gamma = SliderToGamma(900);
    EXPECT_EQ(One(PxRGB(37, 99, 201), g), PxRGB(37, 99, 201));
    g.Gamma = 2;
    EXPECT_EQ(One(PxRGB(64, 0, 255), g).r, 128); // 255 (64/255)^0.5 = 127.75
}

TEST(ColorAdjust, HueWrapsOnceAndSaturationZeroIsGrey)
{
    TColorAdjustParams h;
    h.Hue = 120; // red to green
    EXPECT_EQ(One(PxRGB(255, 0, 0), h), PxRGB(0, 255, 0));
    h.Hue = -120; // red wraps to blue
    EXPECT_EQ(One(PxRGB(255, 0, 0), h), PxRGB(0, 0, 255));
    h.Hue = 180;
    EXPECT_EQ(One(PxRGB(0, 0, 255), h), PxRGB(255, 255, 0)); // 2/3 + 1/2 wraps to 1/6
    TColorAdjustParams s;
    s.Saturation = -100;
    const TRGB g = One(PxRGB(200, 100, 50), s);
    EXPECT_TRUE(g.r == g.g && g.g == g.b);
    EXPECT_EQ(g.r, 124); // 0.3 x 200 + 0.59 x 100 + 0.11 x 50 = 124.5, to even
}

TEST(ColorAdjust, ContrastPivotsAreTheMeansMeasuredAfterTheOffsets)
{
    // Half 50, half 150: mean 100. Offset +20 makes it 70 / 170, mean 120.
    TPxBitmap b(2, 1, px24bit);
    b.Row24(0)[0] = PxRGB(50, 50, 50);
    b.Row24(0)[1] = PxRGB(150, 150, 150);
    TColorAdjustParams p;
    p.Brightness = 20;
    p.Contrast = 100;
    ApplyColorAdjustment(b, b, p, 0, 0, 1, 0);
    // (70 - 120) x 174762 / 65536 + 120 = -133.33 -> -133 + 120 = -13 -> 0; (170 - 120) x ... = 253.3 -> 253.
    EXPECT_EQ(b.Row24(0)[0], PxRGB(0, 0, 0));
    EXPECT_EQ(b.Row24(0)[1], PxRGB(253, 253, 253));
    // Given means are pivots after their channel's offset.
    TPxBitmap s(2, 1, px24bit), d(2, 1, px24bit);
    s.Row24(0)[0] = PxRGB(50, 50, 50);
    s.Row24(0)[1] = PxRGB(150, 150, 150);
    TColorAdjustParams q = p;
    q.MeanR = q.MeanG = q.MeanB = 100;
    ApplyColorAdjustment(s, d, q, 0, 0, 1, 0);
    EXPECT_EQ(d.Row24(0)[1], PxRGB(253, 253, 253));
}

TEST(ColorAdjust, TheExcludedRectangleAndCancel)
{
    const TPxBitmap src = Solid(20, 20, PxRGB(10, 10, 10));
    TPxBitmap dst = Solid(20, 20, PxRGB(1, 2, 3));
    TColorAdjustParams p;
    p.Brightness = 50;
    p.ExLeft = 5;
    p.ExTop = 5;
    p.ExRight = 9;
    p.ExBottom = 9;
    ApplyColorAdjustment(src, dst, p, 0, 0, 19, 19);
    EXPECT_EQ(dst.Row24(7)[7], PxRGB(1, 2, 3));
    EXPECT_EQ(dst.Row24(4)[7], PxRGB(60, 60, 60));
    EXPECT_EQ(dst.Row24(7)[10], PxRGB(60, 60, 60));
    TPxBitmap c = Solid(20, 200, PxRGB(1, 2, 3));
    std::atomic<bool> stop{true};
    TColorAdjustParams q;
    q.Brightness = 5;
    ApplyColorAdjustment(Solid(20, 200, PxRGB(10, 10, 10)), c, q, 0, 0, 19, 199, &stop);
    EXPECT_EQ(c.Row24(199)[0], PxRGB(1, 2, 3));
}

} // namespace
