// The pixel routines of the sharpen / blur, oil and sketch dialog.

#include "editor/effects/SharpBlur.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = c;
    return b;
}

TPxBitmap Noise(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    uint32_t s = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1103515245u + 12345u;
            b.Row24(y)[x] = PxRGB(uint8_t(s >> 24), uint8_t((x * 4) ^ (s >> 16)), uint8_t(y * 3 + x));
        }
    return b;
}

TEST(BlurKernel, HalfWidthsAndWeights)
{
    const std::vector<int32_t> k03 = BlurKernel(0.3);
    ASSERT_EQ(k03.size(), 2u);
    EXPECT_EQ(k03[1], 251);
    EXPECT_EQ(BlurKernel(1).size(), 5u);
    EXPECT_EQ(BlurKernel(BlurRadiusOfAmount(100)).size(), 82u);
    EXPECT_TRUE(BlurKernel(0).empty());
    struct Case {
        int Amount;
        double Radius;
    };
    for (const Case c : {Case{0, 0.3}, Case{1, 0.404}, Case{100, 20.6}})
        EXPECT_NEAR(BlurRadiusOfAmount(c.Amount), c.Radius, 1e-9) << c.Amount;
}

TEST(BlurKernel, SliderScale)
{
    struct Case {
        int Pos;
        double Radius;
    };
    for (const Case c : {Case{10, 0.1}, Case{55, 0.55}, Case{100, 1.0}, Case{110, 2.0}, Case{590, 50.0}}) {
        EXPECT_DOUBLE_EQ(SliderToRadius(c.Pos), c.Radius) << c.Pos;
        EXPECT_EQ(RadiusToSlider(c.Radius), c.Pos) << c.Radius;
    }
}

TEST(GaussianBlurRect, ReadsOnlyTheRectangleAndLeavesAlpha)
{
    // Inside 0, a poisoned ring of 255 around it: a flat inside stays flat.
    TPxBitmap b = Solid(40, 30, PxRGB(255, 255, 255));
    for (int y = 5; y <= 24; ++y)
        for (int x = 5; x <= 34; ++x)
            b.Row24(y)[x] = PxRGB(0, 0, 0);
    TPxMask &a = b.AlphaChannel(255);
    a.At(10, 10) = 7;
    a.SyncFull();
    GaussianBlurRect(b, 5, 5, 34, 24, 20.6);
    for (int y = 5; y <= 24; ++y)
        for (int x = 5; x <= 34; ++x)
            ASSERT_EQ(b.Row24(y)[x], PxRGB(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(b.Row24(4)[4], PxRGB(255, 255, 255));
    EXPECT_EQ(b.AlphaChannelPtr()->At(10, 10), 7);
    EXPECT_EQ(b.AlphaChannelPtr()->At(11, 10), 255);
    // A cancelled run changes nothing.
    TPxBitmap n = Noise(30, 30), before = n;
    std::atomic<bool> stop{true};
    GaussianBlurRect(n, 0, 0, 29, 29, 3, &stop);
    EXPECT_EQ(0, std::memcmp(n.Row24(15), before.Row24(15), 90));
}

TEST(SharpenRect, IdentityBordersAndOneRow)
{
    const TPxBitmap src = Noise(12, 9);
    TPxBitmap dst = Solid(12, 9, PxRGB(1, 1, 1));
    SharpenRect(src, dst, 0, 0, 11, 8, 4, 0);
    for (int y = 0; y < 9; ++y)
        EXPECT_EQ(0, std::memcmp(src.Row24(y), dst.Row24(y), 36)) << y;

    // Corner (0, 0), window 4: rows 0..2 and columns 0..2 without row 0 and column 0.
    SharpenRect(src, dst, 0, 0, 0, 0, 4, 40);
    int sum = 0;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x)
            sum += src.Row24(y)[x].r;
    const int v = src.Row24(0)[0].r, mean = sum / 4;
    EXPECT_EQ(dst.Row24(0)[0].r, std::clamp(int(std::trunc(v + (v - mean) * 2.0)), 0, 255));

    // One row: the mean is 0, each channel min(255, Trunc(v (1 + a / 20))).
    TPxBitmap row(5, 1, px24bit), out(5, 1, px24bit);
    for (int x = 0; x < 5; ++x)
        row.Row24(0)[x] = PxRGB(uint8_t(10 + x * 50), 30, 3);
    SharpenRect(row, out, 0, 0, 4, 0, 4, 30);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(out.Row24(0)[x].r, std::min(255, int(std::trunc((10 + x * 50) * 2.5))));
        EXPECT_EQ(out.Row24(0)[x].g, 75);
        EXPECT_EQ(out.Row24(0)[x].b, 7);
    }
}

TEST(OilPaint, WindowsLevelsAndTies)
{
    TPxBitmap n = Noise(20, 20), before = n;
    OilPaint(n, 0, 0, 19, 19, 0, 50);
    for (int y = 0; y < 20; ++y)
        ASSERT_EQ(0, std::memcmp(n.Row24(y), before.Row24(y), 60));

    TPxBitmap flat = Solid(15, 15, PxRGB(40, 120, 200));
    OilPaint(flat, 0, 0, 14, 14, 4, 50);
    EXPECT_EQ(flat.Row24(7)[7], PxRGB(40, 120, 200));

    // A tie of two levels: the darker one's mean wins.
    TPxBitmap tie(2, 1, px24bit);
    tie.Row24(0)[0] = PxRGB(10, 10, 10);
    tie.Row24(0)[1] = PxRGB(250, 250, 250);
    OilPaint(tie, 0, 0, 1, 0, 1, 50);
    EXPECT_EQ(tie.Row24(0)[0], PxRGB(10, 10, 10));
    EXPECT_EQ(tie.Row24(0)[1], PxRGB(250, 250, 250)); // its window holds itself alone

    // Window 3 spans -1..+2: at x = 3 the window holds A B C C (C wins); one more to the left
    // (A) would tie A with C, one fewer to the right would tie all three (both give A).
    const TRGB A = PxRGB(10, 10, 10), B = PxRGB(100, 100, 100), C = PxRGB(250, 250, 250);
    TPxBitmap line(7, 1, px24bit);
    const TRGB seq[7] = {A, A, A, B, C, C, A};
    for (int x = 0; x < 7; ++x)
        line.Row24(0)[x] = seq[x];
    OilPaint(line, 0, 0, 6, 0, 3, 50);
    EXPECT_EQ(line.Row24(0)[3], C);
}

TEST(Sketch, FlatIsWhiteEdgesAreBlackGammaTable)
{
    TPxBitmap flat = Solid(30, 20, PxRGB(90, 30, 200));
    MakeSketchBase(flat);
    for (int a = 1; a <= 10; ++a) {
        TPxBitmap b = flat;
        ApplyGammaToChannels(b, 7, SketchGammaOfAmount(a));
        EXPECT_EQ(b.Row24(0)[0], PxRGB(255, 255, 255)) << a;
        EXPECT_EQ(b.Row24(10)[15], PxRGB(255, 255, 255)) << a;
    }
    // One pixel wide: no padding, the outer pixels are white.
    TPxBitmap thin = Noise(1, 12);
    MakeSketchBase(thin);
    EXPECT_EQ(thin.Row24(0)[0], PxRGB(255, 255, 255));
    EXPECT_EQ(thin.Row24(11)[0], PxRGB(255, 255, 255));
    // A strong edge is black, never wrapped.
    TPxBitmap edge = Solid(20, 20, PxRGB(0, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (x + y >= 20)
                edge.Row24(y)[x] = PxRGB(255, 255, 255);
    MakeSketchBase(edge);
    EXPECT_EQ(edge.Row24(10)[10].r, 0);
    EXPECT_EQ(edge.Row24(2)[2].r, 255);
    EXPECT_DOUBLE_EQ(SketchGammaOfAmount(1), 0.50);
    EXPECT_DOUBLE_EQ(SketchGammaOfAmount(10), 0.05);
    EXPECT_DOUBLE_EQ(SketchGammaOfAmount(0), 0.50);
}

// ---- Against ImageMagick --------------------------------------------------------------

QImage ToQImage(const TPxBitmap &b)
{
    QImage img(b.Width(), b.Height(), QImage::Format_RGB32);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            const TRGB c = b.Row24(y)[x];
            img.setPixel(x, y, qRgb(c.r, c.g, c.b));
        }
    return img;
}

QImage Magick(const TPxBitmap &in, const QStringList &args)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("in.png")), dst = dir.filePath(QStringLiteral("out.png"));
    ToQImage(in).save(src);
    QProcess p;
    p.start(QStringLiteral("convert"), QStringList{src} + args + QStringList{QStringLiteral("PNG24:") + dst});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QImage(dst).convertToFormat(QImage::Format_RGB32);
}

double Psnr(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 0;
    double se = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d[3] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
            se += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    if (se == 0)
        return std::numeric_limits<double>::infinity();
    return 10 * std::log10(255.0 * 255 / (se / (3.0 * a.width() * a.height())));
}

TEST(SharpBlurInterop, BlurAndGammaMatchImageMagick)
{
    const TPxBitmap pic = Noise(160, 120);
    for (int amount : {1, 50, 100}) {
        TPxBitmap ours = pic;
        const double r = BlurRadiusOfAmount(amount);
        GaussianBlurRect(ours, 0, 0, 159, 119, r);
        const QImage want = Magick(pic, {QStringLiteral("-blur"), QStringLiteral("0x") + QString::number(r)});
        ASSERT_FALSE(want.isNull());
        // Below a sigma of one half ImageMagick integrates its kernel over sub-pixels, so its
        // weights differ from the plain Gaussian here; on noise that shows.
        EXPECT_GT(Psnr(ToQImage(ours), want), amount == 1 ? 24.0 : 45.0) << amount;
    }
    TPxBitmap g = pic;
    ApplyGammaToChannels(g, 7, 0.4);
    const QImage want = Magick(pic, {QStringLiteral("-gamma"), QStringLiteral("0.4")});
    ASSERT_FALSE(want.isNull());
    EXPECT_GT(Psnr(ToQImage(g), want), 40.0);
}

} // namespace
