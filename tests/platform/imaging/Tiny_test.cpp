// Degenerate sizes through every operation: the sanitizer build catches any read or write
// outside the pictures, and the sizes that come back are checked.

#include "platform/imaging/Analysis.h"
#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Layers.h"
#include "platform/imaging/Projective.h"
#include "platform/imaging/Resample.h"
#include "platform/imaging/Selection.h"

#include "ImagingTestUtil.h"

using namespace imgtest;

namespace {

struct TSize {
    int W, H;
};

class TinyPictures : public ::testing::TestWithParam<TSize> {
protected:
    TPxBitmap Make(bool alpha) const
    {
        TPxBitmap b = TestPicture(GetParam().W, GetParam().H);
        if (alpha)
            b.AlphaChannel(200).At(0, 0) = 0;
        return b;
    }
};

TEST_P(TinyPictures, EveryOperationCopes)
{
    const int W = GetParam().W, H = GetParam().H;
    for (bool alpha : {false, true}) {
        for (TResampleFilter f : {rfNone, rfLanczos3, rfLanczos1, rfFastLinear, rfMitchell}) {
            EXPECT_EQ(PxResample(Make(alpha), 1, 3, f).Height(), 3);
            EXPECT_EQ(PxResample(Make(alpha), W * 3, H * 2, f).Width(), W * 3);
        }
        for (TRotateQuality q : {rqNearest, rqBilinear, rqBicubic}) {
            TPxBitmap r = PxRotate(Make(alpha), 33.3, PxRGB(1, 2, 3), q);
            EXPECT_GE(r.Width(), 1);
            TPxBitmap c = Make(alpha);
            PxRotateAndCrop(c, 12, PxRGB(1, 2, 3), q);
            EXPECT_GE(c.Width(), 1);
        }
        TPxBitmap b = Make(alpha);
        PxGaussianBlur(b, 3.5);
        PxGaussianBlur(b, 50, {0, 0, 1, 1});
        PxSobel(b);
        PxConvertToGray(b);
        PxNegative(b);
        PxContrast(b, 100);
        EXPECT_EQ(b.Width(), W);

        TPxBitmap s = Make(alpha);
        TSoftShadow sh;
        const int d = AddSoftShadow(s, sh);
        EXPECT_EQ(s.Width(), W + d);
        TPxBitmap l = Make(alpha);
        sh.Adapt = false;
        sh.Radius = 0;
        AddSoftShadow(l, sh, {0, 0, W, H});
        EXPECT_EQ(l.Width(), W);

        TProjectiveDraw p;
        p.FromRow = 0;
        p.ToRow = H - 1;
        p.Angle = 70;
        EXPECT_EQ(PxProjectiveDraw(Make(alpha), p).Width(), W);
        EXPECT_EQ(PxMergeLayer(Make(alpha), Make(!alpha), -1, 2, 100).Height(), H + 2);

        TPxBitmap f = Make(alpha);
        PxFloodFill(f, W - 1, H - 1, PxRGB(9, 9, 9));
        EXPECT_EQ(f.Row24(H - 1)[W - 1], PxRGB(9, 9, 9));
        PxContentRect(f, PxRGB(9, 9, 9), 0, 3);
        PxDetectSkew(f);
        EXPECT_TRUE(PxProcessSelection(f, {0, 0, 1, 1}, nullptr, [](TPxBitmap &x) { PxNegative(x); }));
        TPxBitmap g = Make(alpha);
        EXPECT_TRUE(ImageResize(g, 1, 1, {2, 2}, PxRGB(0, 0, 0)));
        EXPECT_EQ(g.Row24(0)[0], Make(alpha).Row24(H - 1)[W - 1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TinyPictures,
                         ::testing::Values(TSize{1, 1}, TSize{1, 7}, TSize{7, 1}, TSize{2, 2}, TSize{3, 130}));

} // namespace
