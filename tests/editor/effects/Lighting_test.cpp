// The lighting routines: percentile, tone curve, masks and the shadows / highlights blend.

#include "editor/effects/Lighting.h"

#include "platform/imaging/Filters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = c;
    return b;
}

TPxBitmap Grey8(int w, int h, uint8_t v)
{
    TPxBitmap b(w, h, px8gray);
    for (int y = 0; y < h; ++y)
        std::memset(b.Scanline(y), v, size_t(w));
    return b;
}

TPxBitmap Noise(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    uint32_t s = 11;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            b.Row24(y)[x] = PxRGB(uint8_t(s >> 24), uint8_t(s >> 16), uint8_t(x + y));
        }
    return b;
}

bool Same(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    const size_t bytes = a.PixelFormat() == px8gray ? size_t(a.Width()) : size_t(a.Width()) * 3;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), bytes) != 0)
            return false;
    return true;
}

// One pixel through the blend with the given mask values.
TRGB Blend(TRGB c, const TLightingParams &p, uint8_t coarse, uint8_t fine)
{
    const TPxBitmap s = Solid(1, 1, c), cm = Grey8(1, 1, coarse), fm = Grey8(1, 1, fine);
    TPxBitmap d = Solid(1, 1, TRGB{});
    BlendShadowsHighlights(s, d, &cm, &fm, p, 0, 0, 0, 0);
    return d.Row24(0)[0];
}

TEST(Lighting, BrightnessPercentile)
{
    EXPECT_EQ(BrightnessPercentile(Solid(20, 10, PxRGB(255, 255, 255)), 0.05), 255);
    // 4 % at 200, the rest at 50: the lowest level with at most 5 % at or above it is 51.
    TPxBitmap b = Solid(100, 1, PxRGB(50, 50, 50));
    for (int x = 0; x < 4; ++x)
        b.Row24(0)[x] = PxRGB(200, 200, 200);
    EXPECT_EQ(BrightnessPercentile(b, 0.05), 51);
    // 10 % at 255 alone exceed the fraction.
    for (int x = 0; x < 10; ++x)
        b.Row24(0)[x] = PxRGB(255, 255, 255);
    EXPECT_EQ(BrightnessPercentile(b, 0.05), 255);
    // Each pixel counts at its rounded mean: (1, 2, 2) is level 2, (1, 1, 2) level 1.
    TPxBitmap m = Solid(2, 1, PxRGB(1, 1, 2));
    m.Row24(0)[0] = PxRGB(1, 2, 2);
    EXPECT_EQ(BrightnessPercentile(m, 0.5), 2);
    EXPECT_EQ(BrightnessPercentile(TPxBitmap(4, 4, px8gray), 0.05), 255);
}

TEST(Lighting, ToneCurveEndsAndMiddle)
{
    struct Case {
        int level;
        int middle; // table[153] = 255 - y1
    } cases[] = {{255, 84}, {0, 128}}; // y1 171 and 127 (127.5 rounded to even 128)
    for (const Case &c : cases) {
        uint8_t t[256];
        BuildShadowCurve(c.level, t);
        EXPECT_EQ(t[0], 0) << c.level;
        EXPECT_EQ(t[255], 255) << c.level;
        EXPECT_EQ(t[153], c.middle) << c.level;
        for (int x = 1; x < 256; ++x)
            ASSERT_GE(t[x], t[x - 1]) << c.level << " at " << x;
    }
    // The spline passes through its points and has zero curvature at the ends.
    const std::vector<float> xs{0, 153, 256}, ys{255, 171, -1};
    const std::vector<float> m = SolveToneSpline(xs, ys);
    EXPECT_FLOAT_EQ(m[0], 0);
    EXPECT_FLOAT_EQ(m[2], 0);
    EXPECT_FLOAT_EQ(m[1], 6 * ((-1 - 171) / 103.0f - (171 - 255) / 153.0f) / 512);
    EXPECT_NEAR(EvaluateToneSpline(xs, ys, m, 153), 171, 1e-3);
    EXPECT_NEAR(EvaluateToneSpline(xs, ys, m, 256), -1, 1e-3);
    // Four points solve through the same elimination: a straight line stays straight.
    const std::vector<float> lx{0, 1, 3, 6}, ly{0, 2, 6, 12};
    for (float v : SolveToneSpline(lx, ly))
        EXPECT_NEAR(v, 0, 1e-5);
}

TEST(Lighting, BlendValues)
{
    TLightingParams none;
    EXPECT_TRUE(none.Neutral());
    TLightingParams con;
    con.Contrast = 100; // 16.16 factor 98304 about 150
    EXPECT_EQ(Blend(PxRGB(200, 100, 150), con, 0, 0), PxRGB(213, 75, 150));
    TLightingParams sh;
    sh.Shadows = 100; // four brightening steps 1, 1, 1, 63/64 under a full mask
    EXPECT_EQ(Blend(PxRGB(10, 10, 10), sh, 255, 255).r, 120);
    // A coarse mask of 0 keeps the source through the shadows.
    EXPECT_EQ(Blend(PxRGB(10, 90, 200), sh, 0, 255), PxRGB(10, 90, 200));
    TLightingParams hi;
    hi.Highlights = -50; // D 128: one darkening step of weight 1
    EXPECT_EQ(Blend(PxRGB(200, 200, 200), hi, 0, 0).r, 165);
    // A coarse mask of 255 keeps the source through the highlights.
    EXPECT_EQ(Blend(PxRGB(200, 30, 77), hi, 255, 0), PxRGB(200, 30, 77));
    // Saturation -100 alone: grey.
    TLightingParams sat;
    sat.Saturation = -100;
    const TRGB g = Blend(PxRGB(200, 100, 50), sat, 0, 0);
    EXPECT_EQ(g.r, g.g);
    EXPECT_EQ(g.g, g.b);
}

TEST(Lighting, NeutralIsTheIdentityAndCancelLeavesRows)
{
    const TPxBitmap src = Noise(64, 40);
    TPxBitmap coarse, fine;
    ASSERT_TRUE(BuildLightingLayers(src, coarse, fine));
    TPxBitmap d = Solid(64, 40, TRGB{});
    BlendShadowsHighlights(src, d, &coarse, &fine, TLightingParams{}, 0, 0, 63, 39);
    EXPECT_TRUE(Same(d, src));
    // In place, with masks, over a part: only the part changes.
    TPxBitmap same = src;
    TLightingParams p{60, -40, 20, 30};
    BlendShadowsHighlights(same, same, &coarse, &fine, p, 10, 5, 30, 20);
    TPxBitmap apart = Solid(64, 40, TRGB{});
    BlendShadowsHighlights(src, apart, &coarse, &fine, p, 0, 0, 63, 39);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x <= 30 && y >= 5 && y <= 20;
            ASSERT_EQ(same.Row24(y)[x], inside ? apart.Row24(y)[x] : src.Row24(y)[x]) << x << "," << y;
        }
    // Cancelled before the first row: nothing written.
    std::atomic<bool> cancel{true};
    TPxBitmap c = Solid(64, 40, PxRGB(1, 2, 3));
    BlendShadowsHighlights(src, c, &coarse, &fine, p, 0, 0, 63, 39, &cancel);
    EXPECT_TRUE(Same(c, Solid(64, 40, PxRGB(1, 2, 3))));
    // Masks of the wrong size are not read: nothing happens.
    const TPxBitmap small = Grey8(3, 3, 9);
    TPxBitmap u = Solid(64, 40, PxRGB(1, 2, 3));
    BlendShadowsHighlights(src, u, &small, &small, p, 0, 0, 63, 39);
    EXPECT_TRUE(Same(u, Solid(64, 40, PxRGB(1, 2, 3))));
}

TEST(Lighting, LayersOfSmallAndLargePictures)
{
    // Under 500 x 500: made from the picture itself, no resampling.
    const TPxBitmap src = Noise(300, 200);
    TPxBitmap coarse, fine;
    std::vector<int> steps;
    ASSERT_TRUE(BuildLightingLayers(src, coarse, fine, [&](int p) { steps.push_back(p); }));
    EXPECT_EQ(steps, (std::vector<int>{4, 8, 12, 16, 20, 24}));
    uint8_t t[256];
    BuildShadowCurve(BrightnessPercentile(src, 0.05), t);
    TPxBitmap want(300, 200, px8gray);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const TRGB c = src.Row24(y)[x];
            want.Scanline(y)[x] = t[255 - (21 * c.r + 71 * c.g + 8 * c.b) / 100];
        }
    TPxBitmap wantFine = want, wantCoarse = want;
    PxGaussianBlur(wantFine, 300 / 200.0);
    PxGaussianBlur(wantCoarse, 300 / 50.0);
    EXPECT_TRUE(Same(fine, wantFine));
    EXPECT_TRUE(Same(coarse, wantCoarse));
    // Over 1000: reduced copies, stretched back to the picture's size as 8-bit grey; a flat
    // picture gives flat masks of its tone value.
    const TPxBitmap flat = Solid(1500, 700, PxRGB(40, 40, 40));
    ASSERT_TRUE(BuildLightingLayers(flat, coarse, fine));
    BuildShadowCurve(BrightnessPercentile(flat, 0.05), t);
    for (const TPxBitmap *l : {&coarse, &fine}) {
        ASSERT_EQ(l->PixelFormat(), px8gray);
        ASSERT_EQ(l->Width(), 1500);
        ASSERT_EQ(l->Height(), 700);
        EXPECT_TRUE(Same(*l, Grey8(1500, 700, t[255 - 40])));
    }
    EXPECT_FALSE(BuildLightingLayers(TPxBitmap(5, 5, px8gray), coarse, fine));
}

} // namespace
