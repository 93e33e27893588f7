#include "editor/effects/EdgeEffects.h"

#include <gtest/gtest.h>

namespace {

const TRGB kRed = PxRGB(255, 0, 0);
const TRGB kBlack = PxRGB(0, 0, 0);
const TRGB kWhite = PxRGB(255, 255, 255);
const TRGB kGreen = PxRGB(0, 255, 0);
const TRGB kBlue = PxRGB(0, 0, 255);
const TRGB kKey = PxRGB(17, 77, 177);

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(c);
    return b;
}

bool SamePixels(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.GetPixel(x, y) == b.GetPixel(x, y)))
                return false;
    return true;
}

// The value of one channel p laid on white at alpha a of 256.
int OnWhite(int p, int a)
{
    const int num = (p - 255) * a;
    return 255 + (num >= 0 ? num / 256 : -((-num + 255) / 256));
}

} // namespace

TEST(EdgeEffects, GeneratorFollowsTheLinearCongruentialFormula)
{
    TTearRandom r;
    const uint32_t states[] = {1u, 134775814u, 3698175007u, 870078620u};
    const uint32_t draws[] = {0, 3, 107, 25};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.Random(125), draws[i]);
        EXPECT_EQ(r.State, states[i]);
    }
}

TEST(EdgeEffects, RoundsHalvesToEven)
{
    EXPECT_EQ(RoundHalfEven(0.5L), 0);
    EXPECT_EQ(RoundHalfEven(1.5L), 2);
    EXPECT_EQ(RoundHalfEven(2.5L), 2);
    EXPECT_EQ(RoundHalfEven(-2.5L), -2);
    EXPECT_EQ(RoundHalfEven(2.6L), 3);
}

TEST(EdgeEffects, TooSmallPicturesSkipTheirStep)
{
    struct Case {
        int w, h;
        TEdgeEffects e;
        int grow; // the shadow a torn edge brings still grows the picture
    };
    TEdgeEffects torn;
    torn.TornSize = 10;
    torn.TornSides = 15;
    TEdgeEffects fade;
    fade.FadeSize = 5;
    fade.FadeSides = 15;
    TEdgeEffects frame;
    frame.FrameWidth = 3;
    for (const Case &c : {Case{29, 400, torn, 7}, Case{400, 29, torn, 7}, Case{4, 400, fade, 0},
                          Case{2, 400, frame, 0}}) {
        const TPxBitmap src = Solid(c.w, c.h, kRed);
        const TPxBitmap out = EdgeEffectsApplied(src, c.e);
        ASSERT_EQ(out.Width(), c.w + c.grow);
        ASSERT_EQ(out.Height(), c.h + c.grow);
        const int o = c.grow / 2;
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(out.GetPixel(x + o, y + o), kRed) << c.w << "x" << c.h << " at " << x << "," << y;
    }
}

TEST(EdgeEffects, FixedSeedTearsRepeatAndTopMirrorsBottom)
{
    TEdgeEffects e;
    e.TornSize = 10;
    e.TornSides = esTop | esBottom;
    const TPxBitmap src = Solid(120, 100, kRed);
    const TPxBitmap a = EdgeEffectsApplied(src, e);
    const TPxBitmap b = EdgeEffectsApplied(src, e);
    ASSERT_TRUE(SamePixels(a, b));
    ASSERT_EQ(a.Width(), 127);
    // The picture sits 3 pixels in (the thin shadow's margin of 7, centred).
    const int H = 100;
    auto red = [&](int x, int y) { return a.GetPixel(x + 3, y + 3) == kRed; };
    int torn = 0;
    for (int r = 1; r < 25; ++r)
        for (int x = 0; x < 120; ++x) {
            ASSERT_EQ(red(x, r), red(x, H - r)) << x << "," << r;
            torn += !red(x, r);
        }
    EXPECT_GT(torn, 120 * 3); // a band was really cleared
    EXPECT_TRUE(red(60, 50));
}

TEST(EdgeEffects, RandomTearsDependOnTheSeed)
{
    TEdgeEffects e;
    e.TornSize = 10;
    e.TornSides = esRight;
    e.RandomTear = true;
    const TPxBitmap src = Solid(100, 300, kRed);
    e.TearSeed = 1;
    const TPxBitmap a = EdgeEffectsApplied(src, e);
    e.TearSeed = 987654;
    const TPxBitmap b = EdgeEffectsApplied(src, e);
    EXPECT_FALSE(SamePixels(a, b));
}

TEST(EdgeEffects, TearOutlineCoversTheEdgeWithinTheBand)
{
    TTearRandom r;
    const std::vector<TPxPoint> pts = TearOutline(r, 18, 5000);
    ASSERT_GT(pts.size(), 1000u); // no fixed cap: about one point per two pixels
    EXPECT_EQ(pts.front(), (TPxPoint{0, 9}));
    EXPECT_EQ(pts[pts.size() - 2], (TPxPoint{5000, 18}));
    EXPECT_EQ(pts.back(), (TPxPoint{0, 18}));
    for (size_t i = 1; i + 2 < pts.size(); ++i) {
        EXPECT_GE(pts[i].x, pts[i - 1].x);
        EXPECT_GE(pts[i].y, -5);
        EXPECT_LE(pts[i].y, 25);
    }
}

TEST(EdgeEffects, FrameGrowsBySquareCorneredBand)
{
    TEdgeEffects e;
    e.FrameWidth = 3;
    e.FrameColor = kBlue;
    const TPxBitmap out = EdgeEffectsApplied(Solid(20, 10, kRed), e);
    ASSERT_EQ(out.Width(), 26);
    ASSERT_EQ(out.Height(), 16);
    for (auto [x, y] : {std::pair{0, 0}, {25, 0}, {0, 15}, {25, 15}, {2, 2}, {10, 1}, {24, 8}})
        EXPECT_EQ(out.GetPixel(x, y), kBlue) << x << "," << y;
    for (auto [x, y] : {std::pair{3, 3}, {22, 12}, {10, 8}})
        EXPECT_EQ(out.GetPixel(x, y), kRed) << x << "," << y;
}

TEST(EdgeEffects, FrameHugsAShapedPicture)
{
    // The right half is outside the shape: the frame follows the left half's edge.
    TPxBitmap src = Solid(20, 20, kRed);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            src.SetPixel(x, y, kKey);
    TEdgeEffects e;
    e.FrameWidth = 2;
    e.FrameColor = kBlue;
    const TPxBitmap out = EdgeEffectsApplied(src, e);
    ASSERT_EQ(out.Width(), 24);
    EXPECT_EQ(out.GetPixel(11, 10), kRed);
    EXPECT_EQ(out.GetPixel(12, 10), kBlue);
    EXPECT_EQ(out.GetPixel(13, 10), kBlue);
    EXPECT_EQ(out.GetPixel(14, 10), kWhite);
}

TEST(EdgeEffects, FadeRampDepthRoundingAndTail)
{
    struct Case {
        int w, h, size, sides;
        int x, y;  // the pixel looked at
        int alpha; // its alpha of 256 before laying on white
    };
    // 40 x 40: d = 39, odd; the top rounds up, the left truncates.
    // 100 x 100 at size 10: d = 99, no tail.
    // 100 x 200 at size 2: d = 52, tail lines 246..255 after it.
    const Case cases[] = {
        {40, 40, 2, esTop, 5, 0, 0},       {40, 40, 2, esTop, 5, 1, 7},
        {40, 40, 2, esLeft, 1, 5, 6},      {40, 40, 2, esTop, 5, 39, 245},
        {40, 40, 2, esRight, 38, 5, 7},    {40, 40, 2, esBottom, 5, 38, 6},
        {100, 100, 10, esTop, 5, 99, 245}, {100, 100, 10, esTop, 5, 98, 243},
        {100, 200, 2, esTop, 50, 52, 245}, {100, 200, 2, esTop, 50, 53, 246},
        {100, 200, 2, esTop, 50, 62, 255}, {100, 200, 2, esTop, 50, 63, 256},
    };
    for (const Case &c : cases) {
        TEdgeEffects e;
        e.FadeSize = c.size;
        e.FadeSides = c.sides;
        const TPxBitmap out = EdgeEffectsApplied(Solid(c.w, c.h, kBlack), e);
        ASSERT_EQ(out.Width(), c.w);
        const int want = c.alpha == 256 ? 0 : OnWhite(0, c.alpha);
        EXPECT_EQ(out.GetPixel(c.x, c.y).r, want) << c.w << "x" << c.h << " side " << c.sides << " at " << c.x
                                                  << "," << c.y;
    }
}

TEST(EdgeEffects, FadeTurnsTheKeyColourWhite)
{
    TPxBitmap src = Solid(50, 50, kRed);
    src.SetPixel(25, 25, kKey);
    TEdgeEffects e;
    e.FadeSize = 1;
    e.FadeSides = esTop;
    const TPxBitmap out = EdgeEffectsApplied(src, e);
    EXPECT_EQ(out.GetPixel(25, 25), kWhite);
    EXPECT_EQ(out.GetPixel(25, 40), kRed);
}

TEST(EdgeEffects, WatermarkAnchorsAndOffsets)
{
    const TPxBitmap wm = Solid(4, 3, kGreen);
    struct Case {
        int pos, dx, dy, x, y;
    };
    // 50 x 40 picture: centre x 25 - 2, centre y 20 - 1.
    const Case cases[] = {{0, 2, 1, 2, 1},    {1, 2, 1, 25, 1},    {2, -2, 1, 44, 1},    {3, 2, 1, 25, 20},
                          {4, 2, -1, 2, 36},  {5, 2, -1, 25, 36},  {6, -35, -35, 11, 2}, {6, 0, 0, 46, 37}};
    for (const Case &c : cases) {
        TEdgeEffects e;
        e.Watermark = &wm;
        e.WatermarkPos = c.pos;
        e.WatermarkX = c.dx;
        e.WatermarkY = c.dy;
        e.WatermarkTrans = 10;
        const TPxBitmap out = EdgeEffectsApplied(Solid(50, 40, kRed), e);
        ASSERT_EQ(out.Width(), 50) << c.pos;
        EXPECT_EQ(out.GetPixel(c.x, c.y), kGreen) << c.pos;
        EXPECT_EQ(out.GetPixel(c.x + 3, c.y + 2), kGreen) << c.pos;
        EXPECT_EQ(out.GetPixel(c.x + 4 < 50 ? c.x + 4 : c.x - 1, c.y), kRed) << c.pos;
    }
}

TEST(EdgeEffects, WatermarkOpacities)
{
    const int want[] = {26, 51, 76, 102, 128, 153, 178, 204, 230, 255};
    for (int t = 1; t <= 10; ++t)
        EXPECT_EQ(WatermarkOpacity(t), want[t - 1]) << t;
    // Half opacity over black: the blend of the merge, then laid on white (opaque: exact).
    const TPxBitmap wm = Solid(10, 10, kWhite);
    TEdgeEffects e;
    e.Watermark = &wm;
    e.WatermarkPos = 0;
    e.WatermarkTrans = 5;
    const TPxBitmap out = EdgeEffectsApplied(Solid(20, 20, kBlack), e);
    EXPECT_EQ(out.GetPixel(5, 5).g, 128);
    EXPECT_EQ(out.GetPixel(15, 15), kBlack);
}

TEST(EdgeEffects, WatermarkBeyondTheEdgesGrowsThePicture)
{
    const TPxBitmap wm = Solid(10, 10, kGreen);
    TEdgeEffects e;
    e.Watermark = &wm;
    e.WatermarkTrans = 10;
    e.WatermarkPos = 6;
    e.WatermarkX = e.WatermarkY = 20;
    TPxBitmap out = EdgeEffectsApplied(Solid(50, 40, kRed), e);
    ASSERT_EQ(out.Width(), 70);
    ASSERT_EQ(out.Height(), 60);
    EXPECT_EQ(out.GetPixel(49, 39), kRed);
    EXPECT_EQ(out.GetPixel(55, 10), kWhite);
    EXPECT_EQ(out.GetPixel(10, 55), kWhite);
    EXPECT_EQ(out.GetPixel(60, 50), kGreen);
    EXPECT_EQ(out.GetPixel(69, 59), kGreen);

    e.WatermarkPos = 0;
    e.WatermarkX = e.WatermarkY = -10;
    out = EdgeEffectsApplied(Solid(50, 40, kRed), e);
    ASSERT_EQ(out.Width(), 60);
    ASSERT_EQ(out.Height(), 50);
    EXPECT_EQ(out.GetPixel(0, 0), kGreen);
    EXPECT_EQ(out.GetPixel(9, 9), kGreen);
    EXPECT_EQ(out.GetPixel(10, 10), kRed);
    EXPECT_EQ(out.GetPixel(59, 49), kRed);
    EXPECT_EQ(out.GetPixel(0, 30), kWhite);
}

TEST(EdgeEffects, NoWatermarkWithoutPictureOrOpacity)
{
    const TPxBitmap wm = Solid(10, 10, kGreen);
    const TPxBitmap empty;
    const TPxBitmap src = Solid(30, 30, kRed);
    for (auto [pic, trans] : {std::pair{&wm, 0}, {&wm, 11}, {&empty, 10}, {(const TPxBitmap *)nullptr, 10}}) {
        TEdgeEffects e;
        e.Watermark = pic;
        e.WatermarkTrans = trans;
        EXPECT_TRUE(SamePixels(EdgeEffectsApplied(src, e), src)) << trans;
    }
}

TEST(EdgeEffects, ShadowFollowsAShapeAgainAfterFading)
{
    // The left half lies outside the shape. Faded, it turns white; marked outside again,
    // the shadow below it disappears.
    TPxBitmap src = Solid(60, 60, kRed);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 30; ++x)
            src.SetPixel(x, y, kKey);
    auto markOutside = [](TPxBitmap &work) {
        TPxMask &a = work.AlphaChannel(255);
        for (int y = 0; y < work.Height(); ++y)
            for (int x = 0; x < 30; ++x)
                a.At(x, y) = 0;
        a.Full = false;
    };
    TEdgeEffects e;
    e.FadeSize = 1;
    e.FadeSides = esTop;
    e.ShadowBlur = 2;
    e.ShadowOffset = 3;
    e.ShadowDark = 10;
    e.MarkOutsideOfShape = markOutside;
    e.ReapplyShape = true;
    const TPxBitmap shaped = EdgeEffectsApplied(src, e);
    e.ReapplyShape = false;
    const TPxBitmap plain = EdgeEffectsApplied(src, e);
    ASSERT_EQ(shaped.Width(), plain.Width());
    const int m = (2 * 3 + 10) / 2; // the picture's offset in the grown canvas
    // Just below the outside half: shadow only on the rectangle's road.
    EXPECT_EQ(shaped.GetPixel(m + 15, m + 61), kWhite);
    EXPECT_LT(plain.GetPixel(m + 15, m + 61).r, 200);
    // Below the shape itself both have the shadow; inside the outside half both are white.
    EXPECT_LT(shaped.GetPixel(m + 45, m + 61).r, 200);
    EXPECT_EQ(shaped.GetPixel(m + 15, m + 30), kWhite);
    EXPECT_EQ(plain.GetPixel(m + 15, m + 30), kWhite);
}

TEST(EdgeEffects, FlattenKeepsOpaquePixelsOnWhiteAndFloorsTheRest)
{
    TPxBitmap b(3, 1, px24bit);
    b.SetPixel(0, 0, PxRGB(1, 100, 254));
    b.SetPixel(1, 0, PxRGB(0, 0, 0));
    b.SetPixel(2, 0, PxRGB(0, 0, 0));
    TPxMask &a = b.AlphaChannel(255);
    a.At(1, 0) = 0;
    a.At(2, 0) = 128;
    a.Full = false;
    FlattenOnto256(b, kWhite);
    EXPECT_FALSE(b.HasAlphaChannel());
    EXPECT_EQ(b.GetPixel(0, 0), PxRGB(1, 100, 254));
    EXPECT_EQ(b.GetPixel(1, 0), kWhite);
    EXPECT_EQ(b.GetPixel(2, 0).r, 127); // 255 + floor(-255 x 128 / 256)
}
