#include "editor/effects/Reflection.h"

#include <gtest/gtest.h>

namespace {

TPxBitmap Gradient(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), 200);
    return b;
}

const TRGB kGrey = PxRGB(128, 128, 128);

} // namespace

TEST(Reflection, SizesOfTheMirror)
{
    struct Case {
        int size, distance, height; // result height for a 400 x 300 picture
    };
    // Size 50: 300 + 150 - 1. Size 100: the whole mirror. Distance 20: a gap of 30 rows and
    // an effective size of 54 on the 330 rows, which the 150 mirrored rows bound.
    for (const Case &c : {Case{50, 0, 449}, Case{100, 0, 600}, Case{50, 20, 330 + 150}}) {
        TReflection r;
        r.Size = c.size;
        r.Distance = c.distance;
        r.Opacity = 100;
        r.Background = kGrey;
        const TPxBitmap out = ReflectionApplied(Gradient(400, 300), r, false);
        EXPECT_EQ(out.Width(), 400) << c.size;
        EXPECT_EQ(out.Height(), c.height) << c.size << " " << c.distance;
        EXPECT_FALSE(out.HasAlphaChannel());
    }
}

TEST(Reflection, GapAndEffectiveSize)
{
    EXPECT_EQ(ReflectionGap(300, 20), 30);
    EXPECT_EQ(ReflectionGap(300, 0), 0);
    TReflection r;
    r.Size = 50;
    r.Distance = 20;
    r.Opacity = 100;
    const TProjectiveDraw d = ReflectionDrawOf(r, 330, 30);
    EXPECT_EQ(d.Size, 54);
    EXPECT_EQ(d.FromRow, 150);
    EXPECT_EQ(d.ToRow, 299);
    EXPECT_EQ(d.Opacity, 255);
    r.Rotate = 80;
    r.Opacity = 50;
    EXPECT_EQ(ReflectionDrawOf(r, 330, 30).Opacity, 127);
    EXPECT_EQ(ReflectionDrawOf(r, 330, 30).Angle, 80);
}

TEST(Reflection, GapRowsTakeTheBackground)
{
    TReflection r;
    r.Size = 50;
    r.Distance = 20;
    r.Opacity = 100;
    r.Background = kGrey;
    const TPxBitmap out = ReflectionApplied(Gradient(400, 300), r, false);
    EXPECT_EQ(out.GetPixel(10, 299), PxRGB(10, 43, 200)); // y 299 wraps to 43 in a byte
    EXPECT_EQ(out.GetPixel(10, 300), kGrey);
    EXPECT_EQ(out.GetPixel(10, 329), kGrey);
    // The mirror starts fully opaque at the picture's last row.
    EXPECT_EQ(out.GetPixel(10, 330), PxRGB(10, 43, 200));
}

TEST(Reflection, SupersamplingFactors)
{
    struct Case {
        int64_t pixels;
        int rotate;
        bool reduced;
        int f;
    };
    for (const Case &c : {Case{3'000'001, 10, false, 1}, Case{3'000'000, 10, false, 2}, Case{2'000'001, 10, false, 2},
                          Case{2'000'000, 10, false, 3}, Case{1'000'001, 10, false, 3}, Case{1'000'000, 10, false, 4},
                          Case{100, 10, false, 4}, Case{100, 0, false, 1}, Case{100, 0, true, 4},
                          Case{5'000'000, 0, true, 4}})
        EXPECT_EQ(ReflectionSupersampling(c.pixels, c.rotate, c.reduced), c.f) << c.pixels << " " << c.rotate;
}

TEST(Reflection, AtMostTwoBackgroundColumnsCut)
{
    TPxBitmap b(10, 4, px24bit);
    b.Fill(PxRGB(1, 2, 3));
    for (int y = 0; y < 4; ++y)
        for (int x = 6; x < 10; ++x)
            b.SetPixel(x, y, kGrey);
    CutBackgroundColumns(b, kGrey);
    EXPECT_EQ(b.Width(), 8);
    b.SetPixel(7, 2, PxRGB(0, 0, 0));
    CutBackgroundColumns(b, kGrey);
    EXPECT_EQ(b.Width(), 8);
    TPxBitmap narrow(2, 2, px24bit);
    narrow.Fill(kGrey);
    CutBackgroundColumns(narrow, kGrey);
    EXPECT_EQ(narrow.Width(), 2);
}

TEST(Reflection, TurnedPictureKeepsItsSize)
{
    TReflection r;
    r.Rotate = 40;
    r.Opacity = 100;
    r.Background = kGrey;
    const TPxBitmap out = ReflectionApplied(Gradient(200, 100), r, false);
    EXPECT_GE(out.Width(), 198);
    EXPECT_LE(out.Width(), 200);
    EXPECT_EQ(out.Height(), 149);
    r.Rotate = -40;
    EXPECT_EQ(ReflectionApplied(Gradient(200, 100), r, false).Height(), 149);
}

TEST(Reflection, ShapedOutsideTakesTheBackground)
{
    TPxBitmap src = Gradient(100, 80);
    TPxMask &a = src.AlphaChannel(255);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 30; ++x)
            a.At(x, y) = 0;
    a.Full = false;
    TReflection r;
    r.Opacity = 100;
    r.Background = kGrey;
    const TPxBitmap out = ReflectionApplied(src, r, false);
    EXPECT_EQ(out.GetPixel(10, 10), kGrey);
    EXPECT_EQ(out.GetPixel(10, 85), kGrey); // the mirror follows the shape
    EXPECT_EQ(out.GetPixel(50, 10), PxRGB(50, 10, 200));
}

TEST(Reflection, ReducedLargePictureComesOutAbout1024By768)
{
    TReflection r;
    r.Size = 0;
    r.Opacity = 100;
    r.Background = kGrey;
    const TPxBitmap out = ReflectionApplied(Gradient(2000, 1600), r, true);
    // 2000 x 1600 fits 1024 x 768 as 960 x 768.
    EXPECT_NEAR(out.Width(), 960, 2);
    EXPECT_NEAR(out.Height(), 768, 2);
}
