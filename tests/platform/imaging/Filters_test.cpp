#include "platform/imaging/Filters.h"

#include "ImagingTestUtil.h"

using namespace imgtest;

namespace {

TEST(GaussKernel, WeightsFollowTheFormula)
{
    // radius 1: exp(-k^2 / 2) scaled to 65536 over the full kernel; k = 5 rounds to 0.
    std::vector<int32_t> k = PxGaussKernel(1.0);
    ASSERT_EQ(k.size(), 5u);
    EXPECT_NEAR(k[0], 26146, 1);
    EXPECT_NEAR(k[1], 15858, 1);
    EXPECT_NEAR(k[2], 3539, 1);
    EXPECT_NEAR(k[3], 291, 1);
    EXPECT_NEAR(k[4], 9, 1);
    // Capped at 100 pixels each side.
    EXPECT_EQ(PxGaussKernel(200.0).size(), 101u);
    EXPECT_TRUE(PxGaussKernel(0.0).empty());
    for (double r : {0.6, 3.2, 3.5, 20.0, 50.0}) {
        std::vector<int32_t> w = PxGaussKernel(r);
        int64_t sum = w[0];
        for (size_t i = 1; i < w.size(); ++i)
            sum += 2 * w[i];
        EXPECT_NEAR(double(sum), 65536.0, double(w.size())) << r;
    }
}

TEST(GaussianBlur, MatchesMagick)
{
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    TPxBitmap src = TestPicture(300, 200);
    auto in = TempDir() / "blur_in.ppm", out = TempDir() / "blur_out.ppm";
    ASSERT_TRUE(WritePpm(in, src));
    for (double sigma : {1.5, 3.0, 8.0}) {
        ASSERT_TRUE(RunTool({"convert", in.string(), "-blur", "0x" + std::to_string(sigma), out.string()}));
        TPxBitmap ref = ReadPnm(out);
        TPxBitmap ours = src;
        PxGaussianBlur(ours, sigma);
        EXPECT_GE(Psnr(ours, ref), 45) << sigma;
    }
}

TEST(GaussianBlur, FlatStaysFlatAndRectIsItsOwnPicture)
{
    TPxBitmap flat(30, 20, px24bit);
    flat.Fill(PxRGB(200, 100, 7));
    PxGaussianBlur(flat, 4.0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(flat.Row24(y)[x], PxRGB(200, 100, 7));

    // A white block in black: blurring exactly the block repeats its own edge, so it stays
    // white, and nothing outside it changes.
    TPxBitmap b(40, 40, px24bit);
    for (int y = 10; y < 30; ++y)
        for (int x = 5; x < 25; ++x)
            b.Row24(y)[x] = PxRGB(255, 255, 255);
    const TPxBitmap before = b;
    PxGaussianBlur(b, 3.5, {5, 10, 25, 30});
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(b.Row24(y)[x], before.Row24(y)[x]) << x << "," << y;
    // Blurring a larger rectangle softens the block's edge.
    PxGaussianBlur(b, 3.5, {0, 0, 40, 40});
    EXPECT_GT(b.Row24(20)[4].r, 0);
    EXPECT_LT(b.Row24(20)[5].r, 255);
    EXPECT_GE(b.Row24(20)[15].r, 250);
}

TEST(GaussianBlur, ReportsProgress)
{
    TPxBitmap b = TestPicture(200, 300);
    std::vector<int> seen;
    PxGaussianBlur(b, 5.0, {0, 0, 200, 300}, [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(GaussianBlur, AlphaAndGreyBlurredToo)
{
    TPxBitmap b(21, 1, px24bit);
    TPxMask &a = b.AlphaChannel(0);
    a.At(10, 0) = 255;
    PxGaussianBlur(b, 2.0);
    EXPECT_LT(b.AlphaChannelPtr()->At(10, 0), 255);
    EXPECT_GT(b.AlphaChannelPtr()->At(12, 0), 0);
    EXPECT_EQ(b.AlphaChannelPtr()->At(12, 0), b.AlphaChannelPtr()->At(8, 0));

    TPxBitmap g(21, 3, px8gray);
    g.Scanline(1)[10] = 255;
    PxGaussianBlur(g, 1.0);
    EXPECT_EQ(g.PixelFormat(), px8gray);
    EXPECT_GT(g.Scanline(1)[11], 0);
}

struct TMarginCase {
    double Radius;
    int Ox, Oy, Margin;
};

TEST(SoftShadow, Margin)
{
    const TMarginCase cases[] = {
        {1, 1, 1, 7}, {0, 0, 0, 10}, {3, 5, -8, 31}, {0.5, 0, 0, 2}, {0.1, 0, 0, 1}, {2.5, -4, 2, 20},
    };
    for (const auto &c : cases) {
        TSoftShadow s;
        s.Radius = c.Radius;
        s.OffsetX = c.Ox;
        s.OffsetY = c.Oy;
        EXPECT_EQ(PxSoftShadowMargin(s), c.Margin) << c.Radius << " " << c.Ox << " " << c.Oy;
    }
}

TEST(SoftShadow, AdaptGrowsCentredAndShadesOutsideOnly)
{
    TPxBitmap b(20, 10, px24bit);
    b.Fill(PxRGB(250, 10, 10));
    TSoftShadow s;
    s.Radius = 1;
    s.OffsetX = 1;
    s.OffsetY = 1;
    s.Intensity = 100;
    ASSERT_EQ(AddSoftShadow(b, s), 7);
    ASSERT_EQ(b.Width(), 27);
    ASSERT_EQ(b.Height(), 17);
    const TPxMask &a = *b.AlphaChannelPtr();
    // The picture sits at (3, 3), unchanged and opaque.
    for (int y = 3; y < 13; ++y)
        for (int x = 3; x < 23; ++x) {
            ASSERT_EQ(b.Row24(y)[x], PxRGB(250, 10, 10));
            ASSERT_EQ(a.At(x, y), 255);
        }
    // Far corner: nothing. Just past the bottom right: black shadow with some alpha.
    EXPECT_EQ(a.At(0, 0), 0);
    EXPECT_EQ(b.Row24(14)[24], PxRGB(0, 0, 0));
    EXPECT_GT(a.At(23, 13), 0);
    EXPECT_EQ(b.Row24(13)[23], PxRGB(0, 0, 0));
    // The shadow is moved right and down: more of it right of the picture than left.
    EXPECT_GT(a.At(23, 8), a.At(2, 8));
}

TEST(SoftShadow, IntensityLightensTheColour)
{
    TPxBitmap b(10, 10, px24bit);
    TSoftShadow s;
    s.Radius = 2;
    s.OffsetX = 2;
    s.OffsetY = 2;
    s.Intensity = 50; // lift Round(127.5) = 128, halves to even
    AddSoftShadow(b, s);
    const int x = b.Width() - 4, y = b.Height() / 2;
    ASSERT_GT(b.AlphaChannelPtr()->At(x, y), 0);
    EXPECT_EQ(b.Row24(y)[x], PxRGB(128, 128, 128));
}

TEST(SoftShadow, LayerAreaShadowOnlyAndPartialMask)
{
    // A layer with a transparent background and an opaque 10 x 10 object.
    auto layer = [] {
        TPxBitmap b(60, 60, px24bit);
        b.Fill(PxRGB(0, 0, 255));
        TPxMask &a = b.AlphaChannel(0);
        for (int y = 20; y < 30; ++y)
            for (int x = 20; x < 30; ++x)
                a.At(x, y) = 255;
        return b;
    };
    TSoftShadow s;
    s.Radius = 2;
    s.OffsetX = 3;
    s.OffsetY = 3;
    s.Color = PxRGB(100, 100, 100);
    s.Adapt = false;
    TPxBitmap b = layer();
    int d = AddSoftShadow(b, s, {20, 20, 30, 30});
    EXPECT_EQ(d, 16);
    EXPECT_EQ(b.Width(), 60);
    EXPECT_EQ(b.Row24(25)[25], PxRGB(0, 0, 255)); // the object stays
    EXPECT_EQ(b.AlphaChannelPtr()->At(25, 25), 255);
    EXPECT_EQ(b.Row24(31)[31], PxRGB(100, 100, 100));
    EXPECT_GT(b.AlphaChannelPtr()->At(31, 31), 0);
    EXPECT_EQ(b.AlphaChannelPtr()->At(0, 0), 0); // outside the area widened by d

    TPxBitmap only = layer();
    s.ShadowOnly = true;
    AddSoftShadow(only, s, {20, 20, 30, 30});
    EXPECT_EQ(only.Row24(25)[25], PxRGB(100, 100, 100));
    EXPECT_LT(only.AlphaChannelPtr()->At(21, 21), 255);

    // Partial masks: an object pixel of alpha 80 counts as outside and gets shadow.
    TPxBitmap part = layer();
    part.AlphaChannelPtr()->At(29, 29) = 80;
    s.ShadowOnly = false;
    s.ObjectAlpha = 100;
    AddSoftShadow(part, s, {20, 20, 30, 30});
    EXPECT_EQ(part.Row24(29)[29], PxRGB(100, 100, 100));
    EXPECT_EQ(part.Row24(25)[25], PxRGB(0, 0, 255));
}

TEST(Sobel, EdgeMagnitudes)
{
    TPxBitmap b(8, 5, px24bit);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x)
            b.Row24(y)[x] = x < 4 ? PxRGB(10, 0, 100) : PxRGB(20, 200, 100);
    PxSobel(b);
    for (int y = 0; y < 5; ++y) {
        EXPECT_EQ(b.Row24(y)[0], PxRGB(0, 0, 0));
        EXPECT_EQ(b.Row24(y)[3], PxRGB(40, 255, 0)); // 4 x step, clamped
        EXPECT_EQ(b.Row24(y)[4], PxRGB(40, 255, 0));
        EXPECT_EQ(b.Row24(y)[7], PxRGB(0, 0, 0));
    }
    // A diagonal step gives sqrt(gx^2 + gy^2).
    TPxBitmap d(3, 3, px24bit);
    d.Row24(0)[0] = PxRGB(4, 4, 4);
    PxSobel(d);
    // At (1, 1): gx = -4, gy = -4 -> 5.66 -> 6.
    EXPECT_EQ(d.Row24(1)[1], PxRGB(6, 6, 6));
}

} // namespace
