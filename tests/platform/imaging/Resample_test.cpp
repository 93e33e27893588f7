#include "platform/imaging/Resample.h"

#include "ImagingTestUtil.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace imgtest;

namespace {

struct TRefCase {
    TResampleFilter Filter;
    const char *MagickFilter; // ImageMagick -filter name
    int SrcW, SrcH, DstW, DstH;
    double MinPsnr;
};

class ResampleVsMagick : public ::testing::TestWithParam<TRefCase> {};

TEST_P(ResampleVsMagick, MatchesReference)
{
    const TRefCase &c = GetParam();
    if (!HaveTool("convert"))
        GTEST_SKIP() << "ImageMagick not installed";
    TPxBitmap src = TestPicture(c.SrcW, c.SrcH);
    auto in = TempDir() / "rs_in.ppm", out = TempDir() / "rs_out.ppm";
    ASSERT_TRUE(WritePpm(in, src));
    ASSERT_TRUE(RunTool({"convert", in.string(), "-filter", c.MagickFilter, "-resize",
                     std::to_string(c.DstW) + "x" + std::to_string(c.DstH) + "!", out.string()}));
    TPxBitmap ref = ReadPnm(out);
    ASSERT_EQ(ref.Width(), c.DstW);
    TPxBitmap ours = PxResample(src, c.DstW, c.DstH, c.Filter);
    ASSERT_EQ(ours.Width(), c.DstW);
    ASSERT_EQ(ours.Height(), c.DstH);
    ASSERT_EQ(ours.PixelFormat(), px24bit);
    EXPECT_GE(Psnr(ours, ref), c.MinPsnr);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ResampleVsMagick,
    ::testing::Values(TRefCase{rfLanczos3, "Lanczos", 400, 300, 200, 150, 50},
                      TRefCase{rfLanczos3, "Lanczos", 400, 300, 800, 600, 50},
                      TRefCase{rfLanczos3, "Lanczos", 400, 300, 133, 257, 50},
                      TRefCase{rfLanczos2, "Lanczos2", 400, 300, 160, 120, 50},
                      TRefCase{rfLanczos2, "Lanczos2", 200, 150, 517, 300, 50},
                      TRefCase{rfFastLinear, "Triangle", 400, 300, 150, 100, 50},
                      TRefCase{rfFastLinear, "Triangle", 160, 120, 400, 300, 50},
                      TRefCase{rfMitchell, "Mitchell", 300, 300, 120, 450, 50},
                      TRefCase{rfNone, "Point", 300, 200, 600, 400, 60}));

TEST(Resample, MatchesVipsLanczos3)
{
    if (!HaveTool("vips"))
        GTEST_SKIP() << "vips not installed";
    TPxBitmap src = TestPicture(480, 270);
    auto in = TempDir() / "rv_in.ppm", out = TempDir() / "rv_out.ppm";
    ASSERT_TRUE(WritePpm(in, src));
    for (double scale : {0.5, 2.0}) {
        ASSERT_TRUE(RunTool({"vips", "resize", in.string(), out.string(), std::to_string(scale), "--kernel",
                         "lanczos3"}));
        TPxBitmap ref = ReadPnm(out);
        ASSERT_FALSE(ref.Empty());
        TPxBitmap ours = PxResample(src, ref.Width(), ref.Height(), rfLanczos3);
        // vips places its samples with a slightly different centre convention: skip a border.
        EXPECT_GE(Psnr(ours, ref, 4, 4, ref.Width() - 8, ref.Height() - 8), 36) << "scale " << scale;
    }
}

// A flat colour stays exactly that colour through every filter and size: the weights of
// every output sample add up to one.
TEST(Resample, FlatColourStaysExact)
{
    const TResampleFilter filters[] = {rfNone,    rfTriangle,   rfHermite, rfBell,      rfBSpline,
                                       rfLanczos3, rfMitchell, rfNearest, rfLinear,    rfLanczos1,
                                       rfLanczos2, rfFastLinear, rfFastestLinear};
    const int sizes[][4] = {{1, 1, 5, 3}, {7, 7, 1, 1}, {10, 3, 3, 10}, {64, 48, 17, 13}, {3, 5, 300, 2}};
    TRGB colour = PxRGB(201, 13, 99);
    for (auto f : filters)
        for (auto &s : sizes) {
            TPxBitmap src(s[0], s[1], px24bit);
            src.Fill(colour);
            TPxBitmap out = PxResample(src, s[2], s[3], f);
            ASSERT_EQ(out.Width(), s[2]);
            ASSERT_EQ(out.Height(), s[3]);
            for (int y = 0; y < out.Height(); ++y)
                for (int x = 0; x < out.Width(); ++x)
                    ASSERT_EQ(out.Row24(y)[x], colour) << "filter " << f << " at " << x << "," << y;
        }
}

TEST(Resample, BadSizesGiveEmpty)
{
    TPxBitmap src = TestPicture(20, 10);
    EXPECT_TRUE(PxResample(src, 0, 10, rfLanczos3).Empty());
    EXPECT_TRUE(PxResample(src, 10, -1, rfLanczos3).Empty());
    EXPECT_TRUE(PxResample(TPxBitmap(), 10, 10, rfLanczos3).Empty());
    // Beyond what we allocate: empty, not a crash.
    EXPECT_TRUE(PxResample(src, 100000, 100000, rfLanczos3).Empty());
    TPxBitmap keep = src;
    EXPECT_FALSE(PxResampleInPlace(keep, 0, 0, rfLanczos3));
    EXPECT_EQ(keep.Width(), 20);
}

// The colour of fully transparent pixels must not bleed into the visible ones, and the
// alpha channel is resampled along.
TEST(Resample, AlphaCarriedWithoutColourBleeding)
{
    TPxBitmap src(40, 40, px24bit);
    TPxMask &a = src.AlphaChannel(255);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            bool left = x < 20;
            src.Row24(y)[x] = left ? PxRGB(255, 0, 0) : PxRGB(0, 200, 0);
            a.At(x, y) = left ? 0 : 255;
        }
    for (TResampleFilter f : {rfLanczos3, rfFastLinear, rfLanczos1}) {
        TPxBitmap out = PxResample(src, 13, 17, f);
        ASSERT_TRUE(out.HasAlphaChannel());
        const TPxMask &oa = *out.AlphaChannelPtr();
        for (int y = 0; y < out.Height(); ++y) {
            EXPECT_EQ(oa.At(0, y), 0) << f;
            EXPECT_EQ(oa.At(12, y), 255) << f;
            for (int x = 0; x < out.Width(); ++x) {
                if (oa.At(x, y) > 0) {
                    EXPECT_LE(out.Row24(y)[x].r, 2) << "red bled in at " << x << " filter " << f;
                }
            }
        }
    }
}

// A mostly transparent layer (a drawn object): what comes out around its visible part must
// not depend on whether other visible pixels, far away on the same rows and columns, widen
// the part of each row the resampler has to look at; also with the part at the edges.
TEST(Resample, SparseAlphaLayerGivesTheSamePixelsWithOrWithoutFarPixels)
{
    const int W = 64, H = 48, B = 6;
    auto layer = [&](int dx, int dy, bool far) {
        TPxBitmap b(W, H, px24bit);
        TPxMask &a = b.AlphaChannel(0);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                b.Row24(y)[x] = PxRGB(uint8_t(x * 7), uint8_t(y * 5), 99); // under alpha 0 too
        for (int y = 0; y < B; ++y)
            for (int x = 0; x < B; ++x)
                if ((x * 3 + y * 5) % 4 != 0) {
                    b.Row24(y + dy)[x + dx] = PxRGB(uint8_t(40 * x), uint8_t(200 - 30 * y), uint8_t(9 * x * y));
                    a.At(x + dx, y + dy) = uint8_t(60 + 30 * x + 5 * y);
                }
        if (far)
            for (int k = 0; k < B; ++k) {
                a.At(dx < W / 2 ? W - 1 : 0, dy + k) = 200;
                a.At(dx + k, dy < H / 2 ? H - 1 : 0) = 200;
            }
        a.SyncFull();
        return b;
    };
    for (TResampleFilter f : {rfLanczos2, rfLanczos3, rfMitchell, rfTriangle})
        for (const auto &[dx, dy] : {std::pair{0, 0}, std::pair{2, 17}, std::pair{21, 0}, std::pair{58, 42},
                                     std::pair{27, 11}, std::pair{4, 42}}) {
            SCOPED_TRACE(::testing::Message() << "filter " << f << " at " << dx << "," << dy);
            const TPxBitmap alone = PxResample(layer(dx, dy, false), W / 2 + 3, H / 2 - 1, f);
            const TPxBitmap with = PxResample(layer(dx, dy, true), W / 2 + 3, H / 2 - 1, f);
            const double sx = (W / 2 + 3) / double(W), sy = (H / 2 - 1) / double(H);
            int shown = 0;
            for (int y = std::max(0, int(dy * sy) - 3); y < std::min(alone.Height(), int((dy + B) * sy) + 4); ++y)
                for (int x = std::max(0, int(dx * sx) - 3); x < std::min(alone.Width(), int((dx + B) * sx) + 4); ++x) {
                    ASSERT_EQ(alone.AlphaChannelPtr()->At(x, y), with.AlphaChannelPtr()->At(x, y)) << x << "," << y;
                    ASSERT_EQ(alone.Row24(y)[x], with.Row24(y)[x]) << x << "," << y;
                    shown += alone.AlphaChannelPtr()->At(x, y) > 0;
                }
            EXPECT_GT(shown, 4);
        }
}

TEST(Resample, OpaqueAlphaStaysOpaque)
{
    TPxBitmap src = TestPicture(50, 40);
    src.AlphaChannel(255);
    TPxBitmap out = PxResample(src, 20, 90, rfLanczos3);
    ASSERT_TRUE(out.HasAlphaChannel());
    EXPECT_TRUE(out.IsAlphaFull());
    TPxBitmap plain = TestPicture(50, 40);
    EXPECT_EQ(PxCountDiff(out, PxResample(plain, 20, 90, rfLanczos3)), 0);
}

TEST(Resample, OtherFormatsReadAsColour)
{
    TPxBitmap grey(8, 8, px8gray);
    grey.Fill(PxRGB(90, 90, 90));
    TPxBitmap out = PxResample(grey, 4, 4, rfLanczos3);
    ASSERT_EQ(out.PixelFormat(), px24bit);
    EXPECT_EQ(out.Row24(2)[2], PxRGB(90, 90, 90));
}

TEST(StretchRect, PutsResampledPieceWithAlphaAndTransparency)
{
    TPxBitmap src(4, 4, px24bit);
    src.Fill(PxRGB(10, 20, 30));
    src.AlphaChannel(200);
    TPxBitmap dst(10, 10, px24bit);
    dst.Fill(PxRGB(255, 255, 255));
    // Partly outside the destination: clipped.
    PxStretchRect(src, {0, 0, 4, 4}, dst, {6, 6, 14, 14}, rfLanczos3, 128);
    ASSERT_TRUE(dst.HasAlphaChannel());
    EXPECT_EQ(dst.Row24(5)[5], PxRGB(255, 255, 255));
    EXPECT_EQ(dst.AlphaChannelPtr()->At(5, 5), 255);
    EXPECT_EQ(dst.Row24(9)[9], PxRGB(10, 20, 30));
    EXPECT_EQ(dst.AlphaChannelPtr()->At(9, 9), (200 * 128 + 127) / 255);
    EXPECT_EQ(dst.AlphaChannelPtr()->At(6, 9), (200 * 128 + 127) / 255);
}

TEST(DrawBlended, ComposesOverByAlphaAndTransparency)
{
    TPxBitmap layer(4, 4, px24bit);
    layer.Fill(PxRGB(200, 0, 0));
    TPxMask &la = layer.AlphaChannel(255);
    la.At(0, 0) = 0;
    la.At(1, 0) = 128;
    TPxBitmap canvas(6, 6, px24bit);
    canvas.Fill(PxRGB(0, 0, 100));
    PxDrawBlended(layer, {0, 0, 4, 4}, canvas, {1, 1, 5, 5}, rfLanczos3, 255);
    EXPECT_EQ(canvas.Row24(0)[0], PxRGB(0, 0, 100)); // outside
    EXPECT_EQ(canvas.Row24(1)[1], PxRGB(0, 0, 100)); // alpha 0
    EXPECT_EQ(canvas.Row24(1)[2], PxRGB(100, 0, 50)); // alpha 128 of 255
    EXPECT_EQ(canvas.Row24(3)[3], PxRGB(200, 0, 0));
    EXPECT_FALSE(canvas.HasAlphaChannel());
    // Transparency scales the layer; a transparent canvas takes the layer's colour.
    TPxBitmap clear(2, 2, px24bit);
    clear.AlphaChannel(0);
    PxDrawBlended(layer, {2, 2, 4, 4}, clear, {0, 0, 2, 2}, rfNone, 51);
    EXPECT_EQ(clear.Row24(0)[0], PxRGB(200, 0, 0));
    EXPECT_EQ(clear.AlphaChannelPtr()->At(0, 0), 51);
}

} // namespace

// A window of the resampled picture made alone holds exactly the pixels of the whole
// picture there, at the edges too, for pixel repetition and the fast linear filter.
TEST(Resample, WindowEqualsPartOfWhole)
{
    TPxBitmap src(67, 41, px24bit);
    for (int y = 0; y < src.Height(); ++y)
        for (int x = 0; x < src.Width(); ++x)
            src.Row24(y)[x] = TRGB{uint8_t(x * 37 + y), uint8_t(y * 53 ^ x), uint8_t((x * y) & 255)};
    const TPxRect part{5, 3, 62, 40}; // a monitor inside the desktop picture
    struct TCase {
        double ratio;
        TResampleFilter filter;
        TPxRect window;
    };
    const TCase cases[] = {
        {2.0, rfNone, {0, 0, 40, 30}},      {2.0, rfNone, {77, 50, 114, 74}},
        {1.5, rfFastLinear, {0, 0, 33, 21}}, {1.5, rfFastLinear, {41, 17, 85, 55}},
        {2.5, rfFastLinear, {100, 60, 142, 92}}, {4.0, rfNone, {3, 7, 228, 148}},
        {4.0, rfFastLinear, {1, 1, 2, 2}},
    };
    for (const TCase &c : cases) {
        const int fw = int(std::lround(part.Width() * c.ratio)), fh = int(std::lround(part.Height() * c.ratio));
        TPxBitmap crop(part.Width(), part.Height(), px24bit);
        for (int y = 0; y < crop.Height(); ++y)
            for (int x = 0; x < crop.Width(); ++x)
                crop.Row24(y)[x] = src.Row24(y + part.Top)[x + part.Left];
        const TPxBitmap whole = PxResample(crop, fw, fh, c.filter);
        const TPxBitmap win = PxResampleWindow(src, part, fw, fh, c.window, c.filter);
        const TPxRect w = c.window.Intersected(PxRectOf(fw, fh));
        ASSERT_EQ(win.Width(), w.Width()) << c.ratio;
        ASSERT_EQ(win.Height(), w.Height()) << c.ratio;
        long bad = 0;
        for (int y = 0; y < win.Height(); ++y)
            for (int x = 0; x < win.Width(); ++x)
                bad += !(win.Row24(y)[x] == whole.Row24(y + w.Top)[x + w.Left]);
        EXPECT_EQ(bad, 0) << "ratio " << c.ratio << " filter " << c.filter << " at " << w.Left << "," << w.Top;
    }
    EXPECT_TRUE(PxResampleWindow(src, {60, 0, 70, 10}, 20, 20, {0, 0, 5, 5}, rfNone).Empty()); // leaves the source
    EXPECT_TRUE(PxResampleWindow(src, part, 20, 20, {30, 30, 40, 40}, rfNone).Empty());         // misses the result
}

namespace {

// A mostly transparent layer with rows of several runs: a box outline, a diagonal, dots,
// an empty band; colour set under alpha 0 too.
TPxBitmap RunsLayer(int w, int h, uint32_t seed)
{
    TPxBitmap b(w, h, px24bit);
    TPxMask &a = b.AlphaChannel(0);
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(n));
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256)));
    auto put = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            a.At(x, y) = uint8_t(1 + next(255));
    };
    for (int x = 5; x < w - 5; ++x)
        for (int t = 0; t < 2; ++t) {
            put(x, 6 + t);
            put(x, h - 8 + t);
        }
    for (int y = 6; y < h - 6; ++y)
        for (int t = 0; t < 3; ++t) {
            put(5 + t, y);
            put(w - 8 + t, y);
        }
    for (int k = 0; k < std::min(w, h); ++k)
        put(k, k);
    for (int k = 0; k < 30; ++k)
        put(next(w), next(h / 3) + h / 3);
    for (int y = h / 2; y < h / 2 + 5; ++y) // an empty band
        for (int x = 0; x < w; ++x)
            a.At(x, y) = 0;
    a.SyncFull();
    return b;
}

double RefKernel(TResampleFilter f, double x)
{
    auto sinc = [](double v) { return v == 0 ? 1.0 : std::sin(v * M_PI) / (v * M_PI); };
    x = std::fabs(x);
    switch (f) {
    case rfLanczos2: return x < 2 ? sinc(x) * sinc(x / 2) : 0;
    case rfLanczos3: return x < 3 ? sinc(x) * sinc(x / 3) : 0;
    default: return x < 1 ? 1 - x : 0;
    }
}

// Normalised weights of output sample i, straight from the kernel.
std::vector<std::pair<int, double>> RefWeights(TResampleFilter f, int srcLen, int dstLen, int i)
{
    const double scale = double(dstLen) / srcLen, fscale = std::min(1.0, scale);
    const double support = (f == rfLanczos3 ? 3.0 : f == rfLanczos2 ? 2.0 : 1.0) / fscale;
    const double centre = (i + 0.5) / scale;
    std::vector<std::pair<int, double>> w;
    double sum = 0;
    for (int j = std::max(0, int(std::floor(centre - support))); j <= std::min(srcLen - 1, int(std::ceil(centre + support)));
         ++j) {
        w.emplace_back(j, RefKernel(f, (j + 0.5 - centre) * fscale));
        sum += w.back().second;
    }
    for (auto &p : w)
        p.second /= sum;
    return w;
}

} // namespace

TEST(Resample, LayerOfManyRunsMatchesTheDirectSums)
{
    // A skipped output, a gap left unwritten or a run cut short shows as a pixel far from
    // what the kernel's sums give; rounding stays within a few levels.
    for (TResampleFilter f : {rfLanczos2, rfLanczos3, rfTriangle})
        for (const auto &[sw, sh, dw, dh] : {std::array{90, 70, 45, 35}, std::array{90, 70, 31, 29},
                                             std::array{64, 40, 64, 40}, std::array{40, 30, 70, 50}}) {
            SCOPED_TRACE(::testing::Message() << "filter " << f << " " << sw << "x" << sh << " to " << dw << "x" << dh);
            const TPxBitmap src = RunsLayer(sw, sh, uint32_t(sw * 7 + dw));
            const TPxBitmap got = PxResample(src, dw, dh, f);
            ASSERT_EQ(got.Width(), dw);
            const TPxMask &sa = *src.AlphaChannelPtr();
            // Across first, then down, each pass clamped as the filter clamps (alpha to
            // 0..255, premultiplied colour to 0..alpha); `seen` marks sums with a visible tap.
            struct TSum {
                double c[3] = {0, 0, 0}, a = 0;
                bool seen = false;
            };
            auto clamped = [](TSum t) {
                t.a = std::clamp(t.a, 0.0, 255.0);
                for (double &c : t.c)
                    c = std::clamp(c, 0.0, t.a);
                return t;
            };
            std::vector<TSum> across(size_t(sh) * dw);
            for (int sy = 0; sy < sh; ++sy)
                for (int x = 0; x < dw; ++x) {
                    TSum t;
                    for (const auto &[sx, fx] : RefWeights(f, sw, dw, x)) {
                        const int a = sa.At(sx, sy);
                        const TRGB p = src.Row24(sy)[sx];
                        t.seen = t.seen || (a != 0 && fx != 0);
                        t.c[0] += fx * p.b * a / 255.0;
                        t.c[1] += fx * p.g * a / 255.0;
                        t.c[2] += fx * p.r * a / 255.0;
                        t.a += fx * a;
                    }
                    across[size_t(sy) * dw + x] = clamped(t);
                }
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    TSum t;
                    for (const auto &[sy, fy] : RefWeights(f, sh, dh, y)) {
                        const TSum &u = across[size_t(sy) * dw + x];
                        t.seen = t.seen || (u.seen && fy != 0);
                        for (int k = 0; k < 3; ++k)
                            t.c[k] += fy * u.c[k];
                        t.a += fy * u.a;
                    }
                    t = clamped(t);
                    const int ga = got.AlphaChannelPtr()->At(x, y);
                    if (!t.seen) {
                        ASSERT_EQ(ga, 0) << x << "," << y;
                        continue;
                    }
                    ASSERT_NEAR(ga, t.a, 2.0) << x << "," << y;
                    if (t.a < 24)
                        continue; // faint: the colour is rounded coarsely
                    const TRGB g = got.Row24(y)[x];
                    const int gc[3] = {g.b, g.g, g.r};
                    for (int k = 0; k < 3; ++k)
                        ASSERT_NEAR(gc[k], t.c[k] * 255.0 / t.a, 4.0) << x << "," << y << " channel " << k;
                }
        }
}

TEST(Resample, DrawnLayerEqualsTheLayerMadeOut)
{
    // A 32-bit layer as the paint engine leaves it, and the 24-bit layer with alpha it stands for.
    for (const uint8_t opacity : {uint8_t(0), uint8_t(90), uint8_t(255)})
        for (const bool everyPixel : {false, true})
            for (const auto &[sw, sh, dw, dh] : {std::array{80, 60, 40, 30}, std::array{81, 61, 27, 20}}) {
                SCOPED_TRACE(::testing::Message() << "opacity " << int(opacity) << " every pixel " << everyPixel << " "
                                                  << sw << "x" << sh);
                const TPxBitmap runs = RunsLayer(sw, sh, 5);
                std::vector<uint32_t> drawn(size_t(sw + 3) * sh, 0); // rows 3 words longer than the layer
                TPxBitmap made(sw, sh, px24bit);
                TPxMask &ma = made.AlphaChannel(0);
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x) {
                        const TRGB p = runs.Row24(y)[x];
                        const bool in = everyPixel || runs.AlphaChannelPtr()->At(x, y) != 0;
                        if (in) {
                            drawn[size_t(y) * (sw + 3) + x] = 0xFF000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
                            made.Row24(y)[x] = p;
                            ma.At(x, y) = opacity;
                        } else {
                            made.Row24(y)[x] = PxRGB(1, 2, 3); // the fill under nothing
                        }
                    }
                ma.SyncFull();
                const TPxBitmap want = PxResample(made, dw, dh, rfLanczos2);
                const TPxBitmap got = PxResampleDrawnLayer(drawn.data(), sw + 3, sw, sh, opacity, dw, dh, rfLanczos2);
                ASSERT_EQ(got.Width(), dw);
                ASSERT_EQ(got.HasAlphaChannel(), want.HasAlphaChannel());
                for (int y = 0; y < dh; ++y)
                    for (int x = 0; x < dw; ++x) {
                        ASSERT_EQ(got.AlphaChannelPtr()->At(x, y), want.AlphaChannelPtr()->At(x, y)) << x << "," << y;
                        if (want.AlphaChannelPtr()->At(x, y) != 0) {
                            ASSERT_EQ(got.Row24(y)[x], want.Row24(y)[x]) << x << "," << y;
                        }
                    }
            }
    EXPECT_TRUE(PxResampleDrawnLayer(nullptr, 4, 4, 4, 255, 2, 2, rfLanczos2).Empty());
}
