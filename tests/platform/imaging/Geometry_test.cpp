#include "platform/imaging/Geometry.h"

#include "ImagingTestUtil.h"

#include <algorithm>
#include <utility>

using namespace imgtest;

namespace {

// A picture whose every pixel tells its own coordinates.
TPxBitmap Coded(int w, int h, bool alpha = false)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 3));
    if (alpha) {
        TPxMask &a = b.AlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                a.At(x, y) = uint8_t(x * 10 + y);
    }
    return b;
}

struct TQuarterCase {
    double Angle;
    // Where source pixel (x, y) of a w x h picture lands.
    int (*DstX)(int x, int y, int w, int h);
    int (*DstY)(int x, int y, int w, int h);
    bool Swap;
};

TEST(Rotate, QuarterTurnsAreExactAndCounterClockwise)
{
    const TQuarterCase cases[] = {
        {90, [](int, int y, int, int) { return y; }, [](int x, int, int w, int) { return w - 1 - x; }, true},
        {-90, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int, int) { return x; }, true},
        {270, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int, int) { return x; }, true},
        {180, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }, false},
        {-180, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }, false},
        {360, [](int x, int, int, int) { return x; }, [](int, int y, int, int) { return y; }, false},
    };
    const int w = 7, h = 4;
    TPxBitmap src = Coded(w, h, true);
    for (const auto &c : cases) {
        TPxBitmap out = PxRotate(src, c.Angle, PxRGB(1, 2, 3), rqBicubic);
        ASSERT_EQ(out.Width(), c.Swap ? h : w) << c.Angle;
        ASSERT_EQ(out.Height(), c.Swap ? w : h) << c.Angle;
        ASSERT_TRUE(out.HasAlphaChannel());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int dx = c.DstX(x, y, w, h), dy = c.DstY(x, y, w, h);
                EXPECT_EQ(out.Row24(dy)[dx], src.Row24(y)[x]) << c.Angle << " at " << x << "," << y;
                EXPECT_EQ(out.AlphaChannelPtr()->At(dx, dy), src.AlphaChannelPtr()->At(x, y));
            }
    }
}

TEST(Rotate, AnyAngleMatchesMagick)
{
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    TPxBitmap src = TestPicture(320, 240, false);
    auto in = TempDir() / "rot_in.ppm", out = TempDir() / "rot_out.ppm";
    ASSERT_TRUE(WritePpm(in, src));
    for (double angle : {30.0, -12.5, 137.0}) {
        // ImageMagick turns clockwise for positive angles.
        ASSERT_TRUE(RunTool({"convert", in.string(), "-background", "rgb(255,0,255)", "-interpolate", "bilinear",
                         "-distort", "SRT", std::to_string(-angle), "+repage", out.string()}));
        TPxBitmap ref = ReadPnm(out);
        ASSERT_FALSE(ref.Empty());
        for (TRotateQuality q : {rqBilinear, rqBicubic}) {
            TPxBitmap ours = PxRotate(src, angle, PxRGB(255, 0, 255), q);
            // SRT keeps the original canvas: compare the centre part of both.
            const int w = 120, h = 90;
            int ox = (ours.Width() - w) / 2, oy = (ours.Height() - h) / 2;
            int rx = (ref.Width() - w) / 2, ry = (ref.Height() - h) / 2;
            EXPECT_GE(Psnr(ours, ref, ox, oy, w, h, rx, ry), 35) << angle << " quality " << q;
        }
    }
}

TEST(Rotate, CanvasHoldsTheTurnedPictureOnBackground)
{
    TPxBitmap src(100, 50, px24bit);
    src.Fill(PxRGB(0, 0, 0));
    TPxBitmap out = PxRotate(src, 45, PxRGB(255, 255, 255), rqBilinear);
    int expect = int(std::lround(150 / std::sqrt(2.0)));
    EXPECT_NEAR(out.Width(), expect, 1);
    EXPECT_NEAR(out.Height(), expect, 1);
    EXPECT_EQ(out.Row24(0)[0], PxRGB(255, 255, 255));
    EXPECT_EQ(out.Row24(out.Height() - 1)[out.Width() - 1], PxRGB(255, 255, 255));
    EXPECT_EQ(out.Row24(out.Height() / 2)[out.Width() / 2], PxRGB(0, 0, 0));
    // The turn is counter-clockwise: a dot right of centre moves up.
    TPxBitmap dot(41, 41, px24bit);
    dot.Fill(PxRGB(255, 255, 255));
    dot.Row24(20)[35] = PxRGB(0, 0, 0);
    TPxBitmap turned = PxRotate(dot, 30, PxRGB(255, 255, 255), rqNearest);
    int cx = turned.Width() / 2, cy = turned.Height() / 2;
    bool foundUp = false;
    for (int y = 0; y < cy - 3; ++y)
        for (int x = cx; x < turned.Width(); ++x)
            foundUp |= turned.Row24(y)[x] == PxRGB(0, 0, 0);
    EXPECT_TRUE(foundUp);
}

TEST(Rotate, CanvasCornersAreTheBackgroundExactlyAndOpaque)
{
    // The canvas outside the picture is the background byte for byte, in every quality and
    // on a picture with transparency, and the picture's own pixels stay inside it.
    TPxBitmap src(64, 40, px24bit);
    src.Fill(PxRGB(10, 200, 30));
    src.AlphaChannel(255);
    for (int y = 0; y < 40; ++y)
        std::fill_n(src.AlphaChannelPtr()->Row(y), 64, uint8_t(77));
    const TRGB bg = PxRGB(201, 3, 129);
    for (TRotateQuality q : {rqNearest, rqBilinear, rqBicubic})
        for (double angle : {12.5, -33.0, 100.0}) {
            SCOPED_TRACE(testing::Message() << "quality " << int(q) << ", angle " << angle);
            const TPxBitmap out = PxRotate(src, angle, bg, q);
            ASSERT_NE(out.AlphaChannelPtr(), nullptr);
            const int w = out.Width(), h = out.Height();
            for (auto [x, y] : {std::pair{0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {1, 1}, {w - 2, h - 2}}) {
                EXPECT_EQ(out.Row24(y)[x], bg) << x << "," << y;
                EXPECT_EQ(out.AlphaChannelPtr()->Row(y)[x], 255) << x << "," << y;
            }
            EXPECT_EQ(out.Row24(h / 2)[w / 2], PxRGB(10, 200, 30));
            EXPECT_EQ(out.AlphaChannelPtr()->Row(h / 2)[w / 2], 77);
        }
}

TEST(Rotate, ReportsProgressUpToAHundred)
{
    TPxBitmap src = TestPicture(300, 400);
    std::vector<int> seen;
    TPxBitmap out = PxRotate(src, 20, PxRGB(0, 0, 0), rqBicubic, [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GT(seen[i], seen[i - 1]);
}

TEST(Rotate, KeepsOneBitAndGreyFormats)
{
    TPxBitmap bw(40, 30, px1bit);
    bw.Fill(PxRGB(255, 255, 255));
    EXPECT_EQ(PxRotate(bw, 10, PxRGB(255, 255, 255), rqBicubic).PixelFormat(), px1bit);
    TPxBitmap g(40, 30, px8gray);
    EXPECT_EQ(PxRotate(g, 10, PxRGB(255, 255, 255), rqBilinear).PixelFormat(), px8gray);
    EXPECT_TRUE(PxRotate(TPxBitmap(), 10, PxRGB(0, 0, 0), rqBilinear).Empty());
    // A turned canvas too large to allocate gives an empty result.
    TPxBitmap wide(70000, 1, px24bit); // 49498 x 49498 turned
    EXPECT_TRUE(PxRotate(wide, 45, PxRGB(0, 0, 0), rqBilinear).Empty());
}

struct TAutoCropCase {
    int W, H;
    double Angle;
    bool Cropped;
};

TEST(Rotate, AutoCropOnlyWithinTheProportionsAngle)
{
    const TAutoCropCase cases[] = {
        {800, 600, 40, false}, // 40 > atan(600/800) = 36.87
        {800, 600, 30, true},
        {800, 600, -30, true},
        {600, 800, 30, true},
        {600, 800, 40, false}, // within atan(H / W) but no upright rectangle fits
        {1, 50, 5, false},
    };
    for (const auto &c : cases) {
        TPxBitmap bmp(c.W, c.H, px24bit);
        bmp.Fill(PxRGB(0, 0, 0));
        bool cut = PxRotateAndCrop(bmp, c.Angle, PxRGB(255, 255, 255), rqBilinear);
        EXPECT_EQ(cut, c.Cropped) << c.W << "x" << c.H << " at " << c.Angle;
        if (cut) {
            // No background colour shows anywhere in a cropped result.
            EXPECT_LT(bmp.Width(), c.W);
            EXPECT_LT(bmp.Height(), c.H);
            for (int y = 0; y < bmp.Height(); ++y)
                for (int x = 0; x < bmp.Width(); ++x)
                    ASSERT_LT(bmp.Row24(y)[x].r, 60) << x << "," << y;
        }
    }
}

TEST(Crop, ExactCopyOfTheRectangleInAnyFormat)
{
    TPxBitmap src = Coded(20, 15, true);
    TPxBitmap out = PxCrop(src, {3, 4, 11, 9});
    ASSERT_EQ(out.Width(), 8);
    ASSERT_EQ(out.Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(out.Row24(y)[x], src.Row24(y + 4)[x + 3]);
            EXPECT_EQ(out.AlphaChannelPtr()->At(x, y), src.AlphaChannelPtr()->At(x + 3, y + 4));
        }
    // Clipped to the picture; empty when outside.
    EXPECT_EQ(PxCrop(src, {15, 10, 40, 40}).Width(), 5);
    EXPECT_TRUE(PxCrop(src, {30, 30, 40, 40}).Empty());
    EXPECT_TRUE(PxCrop(src, {5, 5, 5, 9}).Empty());

    // 1-bit at odd bit offsets.
    TPxBitmap bw(29, 3, px1bit);
    for (int x = 0; x < 29; ++x)
        bw.SetPixel(x, 1, x % 3 == 0 ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0));
    TPxBitmap bc = PxCrop(bw, {5, 1, 22, 2});
    ASSERT_EQ(bc.PixelFormat(), px1bit);
    for (int x = 0; x < 17; ++x)
        EXPECT_EQ(bc.GetPixel(x, 0), bw.GetPixel(x + 5, 1)) << x;

    // Palette kept.
    TPxBitmap pal(4, 4, px8pal);
    pal.Palette = {PxRGB(1, 2, 3), PxRGB(4, 5, 6)};
    pal.Scanline(2)[1] = 1;
    TPxBitmap pc = PxCrop(pal, {1, 2, 3, 4});
    EXPECT_EQ(pc.Palette, pal.Palette);
    EXPECT_EQ(pc.Scanline(0)[0], 1);
}

TEST(Crop, ShapedSelectionPutsOutsideOnColour)
{
    TPxBitmap src(10, 10, px24bit);
    src.Fill(PxRGB(0, 0, 0));
    TPxMask shape(4, 4, 0);
    shape.At(1, 1) = 255;
    shape.At(2, 1) = 128;
    TPxBitmap out = PxCropToSelection(src, {2, 2, 6, 6}, &shape, PxRGB(255, 255, 255));
    ASSERT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Row24(0)[0], PxRGB(255, 255, 255));
    EXPECT_EQ(out.Row24(1)[1], PxRGB(0, 0, 0));
    EXPECT_EQ(out.Row24(1)[2], PxRGB(127, 127, 127));
}

struct TCanvasCase {
    int NewW, NewH;
    TPxAlign Align;
    int Ox, Oy; // where the old picture's (0, 0) lands
};

TEST(ImageResize, PlacesPictureByAnchorAndFillsOpaque)
{
    const TCanvasCase cases[] = {
        {16, 12, {1, 1}, 5, 3}, // centre: difference div 2
        {16, 12, {0, 0}, 0, 0},
        {16, 12, {2, 2}, 11, 7},
        {16, 12, {2, 0}, 11, 0},
        {3, 4, {1, 1}, -1, 0}, // smaller: cut off, centred
        {3, 4, {2, 2}, -2, -1},
    };
    const TRGB fill = PxRGB(17, 77, 177);
    for (const auto &c : cases) {
        TPxBitmap bmp = Coded(5, 5, true);
        TPxBitmap orig = bmp;
        ASSERT_TRUE(ImageResize(bmp, c.NewW, c.NewH, c.Align, fill));
        ASSERT_EQ(bmp.Width(), c.NewW);
        ASSERT_EQ(bmp.Height(), c.NewH);
        const TPxMask &a = *bmp.AlphaChannelPtr();
        for (int y = 0; y < c.NewH; ++y)
            for (int x = 0; x < c.NewW; ++x) {
                int sx = x - c.Ox, sy = y - c.Oy;
                bool inside = sx >= 0 && sy >= 0 && sx < 5 && sy < 5;
                EXPECT_EQ(bmp.Row24(y)[x], inside ? orig.Row24(sy)[sx] : fill) << x << "," << y;
                EXPECT_EQ(a.At(x, y), inside ? orig.AlphaChannelPtr()->At(sx, sy) : 255);
            }
    }
    TPxBitmap b = Coded(5, 5);
    EXPECT_FALSE(ImageResize(b, 0, 5, {}, fill));
    EXPECT_EQ(b.Width(), 5);
}

TEST(ImageResize, ExpandByOddAmountCentresWithDiv)
{
    TPxBitmap bmp(20, 10, px24bit);
    bmp.Fill(PxRGB(0, 0, 0));
    ASSERT_TRUE(ImageResize(bmp, 31, 17, {1, 1}, PxRGB(255, 255, 255)));
    // 11 wider and 7 higher: the picture starts at (5, 3).
    EXPECT_EQ(bmp.Row24(3)[4], PxRGB(255, 255, 255));
    EXPECT_EQ(bmp.Row24(3)[5], PxRGB(0, 0, 0));
    EXPECT_EQ(bmp.Row24(2)[5], PxRGB(255, 255, 255));
    EXPECT_EQ(bmp.Row24(12)[24], PxRGB(0, 0, 0));
    EXPECT_EQ(bmp.Row24(13)[25], PxRGB(255, 255, 255));
}

TEST(ImageResize, OneBitCanvasFillsByLuminance)
{
    TPxBitmap bw(9, 9, px1bit);
    ASSERT_TRUE(ImageResize(bw, 20, 20, {0, 0}, PxRGB(255, 255, 255)));
    EXPECT_EQ(bw.PixelFormat(), px1bit);
    EXPECT_EQ(bw.GetPixel(3, 3), PxRGB(0, 0, 0));
    EXPECT_EQ(bw.GetPixel(15, 15), PxRGB(255, 255, 255));
}

} // namespace
