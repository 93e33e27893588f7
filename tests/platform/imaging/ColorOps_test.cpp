#include "platform/imaging/ColorOps.h"

#include "ImagingTestUtil.h"

using namespace imgtest;

namespace {

struct TColourCase {
    TRGB In, Grey, Negative;
};

TEST(ColorOps, GreyAndNegativeExact)
{
    const TColourCase cases[] = {
        {PxRGB(255, 255, 255), PxRGB(255, 255, 255), PxRGB(0, 0, 0)},
        {PxRGB(0, 0, 0), PxRGB(0, 0, 0), PxRGB(255, 255, 255)},
        {PxRGB(255, 0, 0), PxRGB(53, 53, 53), PxRGB(0, 255, 255)},   // 21 * 255 / 100
        {PxRGB(0, 255, 0), PxRGB(181, 181, 181), PxRGB(255, 0, 255)}, // 71 * 255 / 100
        {PxRGB(0, 0, 255), PxRGB(20, 20, 20), PxRGB(255, 255, 0)},
        {PxRGB(10, 200, 30), PxRGB(146, 146, 146), PxRGB(245, 55, 225)},
    };
    TPxBitmap grey(6, 1, px24bit), neg(6, 1, px24bit);
    for (int i = 0; i < 6; ++i)
        grey.Row24(0)[i] = neg.Row24(0)[i] = cases[i].In;
    PxConvertToGray(grey);
    PxNegative(neg);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(grey.Row24(0)[i], cases[i].Grey) << i;
        EXPECT_EQ(neg.Row24(0)[i], cases[i].Negative) << i;
    }
}

TEST(ColorOps, RectLimitsTheChange)
{
    TPxBitmap b(5, 5, px24bit);
    b.Fill(PxRGB(10, 20, 30));
    PxNegative(b, {1, 1, 3, 4});
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            bool in = x >= 1 && x < 3 && y >= 1 && y < 4;
            EXPECT_EQ(b.Row24(y)[x], in ? PxRGB(245, 235, 225) : PxRGB(10, 20, 30));
        }
    PxConvertToGray(b, {0, 0, 1, 1});
    EXPECT_EQ(b.Row24(0)[0], PxRGB(18, 18, 18));
    EXPECT_EQ(b.Row24(0)[1], PxRGB(10, 20, 30));
}

TEST(ColorOps, OtherFormats)
{
    TPxBitmap bw(10, 2, px1bit);
    bw.SetPixel(3, 1, PxRGB(255, 255, 255));
    PxNegative(bw);
    EXPECT_EQ(bw.PixelFormat(), px1bit);
    EXPECT_EQ(bw.GetPixel(3, 1), PxRGB(0, 0, 0));
    EXPECT_EQ(bw.GetPixel(9, 1), PxRGB(255, 255, 255));

    TPxBitmap g(3, 1, px8gray);
    g.Scanline(0)[0] = 40;
    PxNegative(g);
    EXPECT_EQ(g.Scanline(0)[0], 215);

    TPxBitmap pal(2, 1, px8pal);
    pal.Palette = {PxRGB(255, 0, 0), PxRGB(0, 0, 255)};
    pal.Scanline(0)[1] = 1;
    PxConvertToGray(pal);
    EXPECT_EQ(pal.PixelFormat(), px8pal);
    EXPECT_EQ(pal.Palette[0], PxRGB(53, 53, 53));
    EXPECT_EQ(pal.Palette[1], PxRGB(20, 20, 20));
}

TEST(ColorOps, GreyMatchesMagickWithTheSameWeights)
{
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    TPxBitmap src = TestPicture(64, 48);
    auto in = TempDir() / "grey_in.ppm", out = TempDir() / "grey_out.ppm";
    ASSERT_TRUE(WritePpm(in, src));
    ASSERT_TRUE(RunTool({"convert", in.string(), "-color-matrix", "0.21 0.71 0.08 0.21 0.71 0.08 0.21 0.71 0.08",
                     out.string()}));
    TPxBitmap ref = ReadPnm(out);
    PxConvertToGray(src);
    // ImageMagick rounds where we truncate: at most one level apart.
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_NEAR(src.Row24(y)[x].g, ref.Row24(y)[x].g, 1) << x << "," << y;
}

TEST(ColorOps, CountColorsAndMeans)
{
    TPxBitmap b(4, 2, px24bit);
    b.Fill(PxRGB(1, 1, 1));
    b.Row24(0)[0] = PxRGB(255, 255, 255);
    b.Row24(1)[3] = PxRGB(0, 0, 0);
    b.Row24(1)[2] = PxRGB(0, 0, 0);
    EXPECT_EQ(PxCountColors(b), 3);
    EXPECT_EQ(PxCountColors(TPxBitmap()), 0);
    // Row means: (255+1+1+1)/4 = 64, (1+1+0+0)/4 = 0; mean of means 32.
    EXPECT_EQ(PxChannelMeans(b), PxRGB(32, 32, 32));
}

TEST(ColorOps, TransparentColorsAndClearSel)
{
    TPxBitmap b(3, 1, px24bit);
    b.Row24(0)[0] = PxRGB(17, 77, 177);
    b.Row24(0)[1] = PxRGB(17, 77, 178);
    b.Row24(0)[2] = PxRGB(17, 77, 177);
    SetTransparentColors(b, PxRGB(17, 77, 177), PxRGB(17, 77, 177));
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.AlphaChannelPtr()->At(0, 0), 0);
    EXPECT_EQ(b.AlphaChannelPtr()->At(1, 0), 255);
    EXPECT_EQ(b.AlphaChannelPtr()->At(2, 0), 0);

    TPxBitmap c(4, 4, px24bit);
    TPxMask m(2, 2, 0);
    m.At(1, 0) = 255;
    m.At(0, 1) = 51;
    ClearSel(c, {1, 1, 3, 3}, &m, PxRGB(255, 255, 255));
    EXPECT_EQ(c.Row24(1)[1], PxRGB(0, 0, 0));
    EXPECT_EQ(c.Row24(1)[2], PxRGB(255, 255, 255));
    EXPECT_EQ(c.Row24(2)[1], PxRGB(51, 51, 51));
    ClearSel(c, {3, 0, 9, 1}, nullptr, PxRGB(9, 9, 9));
    EXPECT_EQ(c.Row24(0)[3], PxRGB(9, 9, 9));
    EXPECT_EQ(c.Row24(1)[3], PxRGB(0, 0, 0));
}

TEST(ColorOps, ContrastAndThreshold)
{
    TPxBitmap b(3, 1, px24bit);
    b.Row24(0)[0] = PxRGB(200, 128, 50);
    PxContrast(b, 100);
    EXPECT_EQ(b.Row24(0)[0], PxRGB(255, 128, 0));
    TPxBitmap t(10, 1, px24bit);
    for (int x = 0; x < 10; ++x)
        t.Row24(0)[x] = x < 5 ? PxRGB(40, 40, 40) : PxRGB(220, 220, 220);
    int th = PxAutoThreshold(t);
    EXPECT_GT(th, 40);
    EXPECT_LE(th, 220);
}

TEST(ColorOps, MapToPalette)
{
    TPxBitmap b(4, 1, px24bit);
    b.Row24(0)[0] = PxRGB(250, 10, 10);
    b.Row24(0)[1] = PxRGB(10, 10, 240);
    b.Row24(0)[2] = PxRGB(240, 240, 240);
    b.Row24(0)[3] = PxRGB(20, 20, 20);
    b.AlphaChannel(255).At(3, 0) = 7;
    const std::vector<TRGB> pal = {PxRGB(0, 0, 0), PxRGB(255, 255, 255), PxRGB(255, 0, 0), PxRGB(0, 0, 255)};
    TPxBitmap p = PxMapToPalette(b, pal, false);
    ASSERT_EQ(p.PixelFormat(), px8pal);
    EXPECT_EQ(p.Palette, pal);
    const uint8_t expect[4] = {2, 3, 1, 0};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(p.Scanline(0)[x], expect[x]) << x;
    EXPECT_EQ(p.AlphaChannelPtr()->At(3, 0), 7);
    EXPECT_TRUE(PxMapToPalette(b, {}, false).Empty());

    // Dithering a mid grey onto black and white keeps its mean brightness.
    TPxBitmap grey(64, 64, px24bit);
    grey.Fill(PxRGB(128, 128, 128));
    TPxBitmap d = PxMapToPalette(grey, {PxRGB(0, 0, 0), PxRGB(255, 255, 255)}, true);
    int white = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            white += d.Scanline(y)[x];
    EXPECT_NEAR(white / 4096.0, 0.5, 0.03);
    TPxBitmap nd = PxMapToPalette(grey, {PxRGB(0, 0, 0), PxRGB(255, 255, 255)}, false);
    EXPECT_EQ(nd.Scanline(10)[10], nd.Scanline(11)[11]);
}

} // namespace
