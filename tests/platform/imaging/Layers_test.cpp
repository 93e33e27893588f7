#include "platform/imaging/Layers.h"

#include "ImagingTestUtil.h"

using namespace imgtest;

namespace {

TPxBitmap Solid(int w, int h, TRGB c, int alpha = -1)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(c);
    if (alpha >= 0)
        b.AlphaChannel(uint8_t(alpha));
    return b;
}

struct TPlaceCase {
    int X, Y;
    int W, H;   // result size
    int Px, Py; // picture origin in the result
};

TEST(MergeLayer, ResultCoversBothLayers)
{
    // Picture 100 x 80, watermark 30 x 20.
    const TPlaceCase cases[] = {
        {70 + 20, 60 + 20, 120, 100, 0, 0}, // bottom right anchor with +20: 20 wider and higher
        {-10, -10, 110, 90, 10, 10},        // picture moves right and down
        {70 - 35, 60 - 35, 100, 80, 0, 0},  // inside
        {-40, 10, 140, 80, 40, 0},
    };
    const TPxBitmap pic = Solid(100, 80, PxRGB(0, 0, 0));
    const TPxBitmap wm = Solid(30, 20, PxRGB(255, 255, 255));
    for (const auto &c : cases) {
        TPxBitmap out = PxMergeLayer(pic, wm, c.X, c.Y, 255);
        ASSERT_EQ(out.Width(), c.W);
        ASSERT_EQ(out.Height(), c.H);
        const TPxMask &a = *out.AlphaChannelPtr();
        EXPECT_EQ(out.Row24(c.Py + 79)[c.Px + 99], PxRGB(0, 0, 0)) << c.X;
        EXPECT_EQ(a.At(c.Px + 99, c.Py + 79), 255);
        int wx = std::max(0, c.X), wy = std::max(0, c.Y);
        EXPECT_EQ(out.Row24(wy + 19)[wx + 29], PxRGB(255, 255, 255));
        EXPECT_EQ(a.At(wx + 29, wy + 19), 255);
    }
    // A pixel neither covers is transparent.
    TPxBitmap out = PxMergeLayer(pic, wm, 90, 80, 255);
    EXPECT_EQ(out.AlphaChannelPtr()->At(119, 0), 0);
    EXPECT_EQ(out.AlphaChannelPtr()->At(0, 99), 0);
}

struct TBlendCase {
    TRGB Pic;
    int PicAlpha;
    TRGB Wm;
    int WmAlpha, Opacity;
    TRGB Out;
    int OutAlpha;
};

TEST(MergeLayer, BlendFormula)
{
    const TBlendCase cases[] = {
        // a = 128/255, b = 127/255: Round(255 a) = 128.
        {PxRGB(0, 0, 0), 255, PxRGB(255, 255, 255), 255, 128, PxRGB(128, 128, 128), 255},
        // Opacity above the watermark's own alpha: its alpha limits.
        {PxRGB(0, 0, 0), 255, PxRGB(255, 0, 0), 51, 255, PxRGB(51, 0, 0), 255},
        // Transparent picture: the watermark's colour, alpha = its own.
        {PxRGB(9, 9, 9), 0, PxRGB(200, 100, 50), 255, 102, PxRGB(200, 100, 50), 102},
        // Both transparent: watermark colour, alpha 0.
        {PxRGB(9, 9, 9), 0, PxRGB(1, 2, 3), 0, 255, PxRGB(1, 2, 3), 0},
        // Half-transparent picture under half opacity: a = .5, b = .25.
        {PxRGB(0, 0, 0), 128, PxRGB(255, 255, 255), 255, 128, PxRGB(170, 170, 170), 191},
    };
    for (const auto &c : cases) {
        TPxBitmap out = PxMergeLayer(Solid(2, 2, c.Pic, c.PicAlpha), Solid(2, 2, c.Wm, c.WmAlpha), 0, 0, c.Opacity);
        ASSERT_EQ(out.Width(), 2);
        EXPECT_EQ(out.Row24(1)[1], c.Out) << int(c.Out.r);
        EXPECT_NEAR(out.AlphaChannelPtr()->At(1, 1), c.OutAlpha, 1) << int(c.Out.r);
    }
    // Only the layer covers: alpha min(alpha, opacity).
    TPxBitmap out = PxMergeLayer(Solid(2, 2, PxRGB(0, 0, 0)), Solid(2, 2, PxRGB(7, 7, 7)), 2, 0, 77);
    EXPECT_EQ(out.Row24(0)[3], PxRGB(7, 7, 7));
    EXPECT_EQ(out.AlphaChannelPtr()->At(3, 0), 77);
    EXPECT_EQ(out.AlphaChannelPtr()->At(0, 0), 255);
}

} // namespace
