#include <atomic>
#include <gtest/gtest.h>

#include <cstring>
#include <zlib.h>

#include "formats/ParallelDeflate.h"
#include "formats/PicIO.h"
#include "formats/PngCodec.h"
#include "io_tools.h"

using namespace iotest;

namespace {

// Chunk types of a PNG file, in order.
std::vector<std::string> Chunks(const std::vector<uint8_t> &d)
{
    std::vector<std::string> out;
    size_t i = 8;
    while (i + 8 <= d.size()) {
        uint32_t len = (uint32_t(d[i]) << 24) | (uint32_t(d[i + 1]) << 16) | (uint32_t(d[i + 2]) << 8) | d[i + 3];
        out.emplace_back(reinterpret_cast<const char *>(&d[i + 4]), 4);
        i += 12 + size_t(len);
    }
    return out;
}

bool Has(const std::vector<std::string> &c, const char *t) { return std::find(c.begin(), c.end(), t) != c.end(); }

TPxBitmap Grey(int w, int h)
{
    TPxBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = uint8_t((x * 7 + y * 13) & 255);
            b.Row24(y)[x] = PxRGB(v, v, v);
        }
    return b;
}

struct TMagickPng {
    const char *Name;
    std::vector<std::string> Args;
    const char *Prefix;
    int ColourType; // IHDR byte 25
    int Depth;      // IHDR byte 24
    bool Interlaced;
    int Colours; // -1 grey picture, -2 black and white
    bool Alpha;
};

class PngFromMagick : public ::testing::TestWithParam<TMagickPng> {};

TEST_P(PngFromMagick, ReadsWithTheSamePixels)
{
    const TMagickPng &c = GetParam();
    TTempDir dir("pngim");
    TPxBitmap src = c.Colours == -1 ? Grey(45, 29) : c.Colours == -2 ? Picture(45, 29, 2, 5) : Picture(45, 29, c.Colours, 9);
    if (c.Colours == -2)
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 45; ++x)
                src.Row24(y)[x] = ((x + y) % 3) ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0);
    WritePPM(dir / "src.ppm", src);
    std::vector<std::string> argv = {"convert", dir / "src.ppm"};
    if (c.Alpha) {
        // Alpha: a ramp down the picture, fully clear at the bottom row.
        argv.insert(argv.end(), {"(", "-size", "45x29", "gradient:white-black", ")", "-alpha", "off", "-compose",
                                 "CopyOpacity", "-composite"});
    }
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    argv.push_back(std::string(c.Prefix) + ":" + (dir / "t.png"));
    ASSERT_EQ(RunTool(argv), 0);
    std::vector<uint8_t> f = Slurp(dir / "t.png");
    ASSERT_GT(f.size(), 33u);
    ASSERT_EQ(f[25], c.ColourType);
    ASSERT_EQ(f[24], c.Depth);
    ASSERT_EQ(f[28] != 0, c.Interlaced);
    TPxBitmap got;
    TPicIO io(&got);
    io.LoadFromFile(dir / "t.png");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params.FileType, pxftPNG);
    EXPECT_EQ(io.Params.BitsPerSample, c.Depth);
    EXPECT_EQ(io.Params.PNGInterlaced, c.Interlaced);
    TPxBitmap im;
    ASSERT_TRUE(MagickPixels(dir / "t.png", im, dir));
    if (c.Alpha) {
        ASSERT_TRUE(got.HasAlphaChannel());
        TPxBitmap a;
        ASSERT_TRUE(MagickAlpha(dir / "t.png", a, dir));
        int worst = 0;
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 45; ++x) {
                worst = std::max(worst, std::abs(int(got.AlphaChannelPtr()->At(x, y)) - a.GetPixel(x, y).r));
                // Colours only count where something shows.
                if (a.GetPixel(x, y).r > 0)
                    for (int k = 0; k < 3; ++k) {
                        TRGB p = got.GetPixel(x, y), q = im.GetPixel(x, y);
                        worst = std::max(worst, std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b));
                    }
            }
        // 16-bit samples: we round to the nearest 8-bit value, the tool's 8-bit output rounds
        // down (the exact reduction is checked against netpbm elsewhere).
        EXPECT_LE(worst, c.Depth == 16 ? 1 : 0);
    } else {
        EXPECT_FALSE(got.HasAlphaChannel());
        EXPECT_EQ(MaxDiff(got, im), 0);
        if (!(c.ColourType == 0 && c.Depth > 1 && c.Depth < 8)) { // fewer greys than the source has
            EXPECT_EQ(MaxDiff(got, src), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PngFromMagick,
    ::testing::Values(
        TMagickPng{"rgb", {}, "PNG24", 2, 8, false, 0, false},
        TMagickPng{"palette", {}, "PNG8", 3, 8, false, 200, false},
        TMagickPng{"palette4", {"-define", "png:bit-depth=4"}, "PNG8", 3, 4, false, 10, false},
        TMagickPng{"grey", {"-colorspace", "Gray", "-define", "png:color-type=0"}, "PNG", 0, 8, false, -1, false},
        TMagickPng{"grey1", {"-type", "Bilevel", "-define", "png:color-type=0", "-define", "png:bit-depth=1"}, "PNG", 0, 1, false, -2, false},
        TMagickPng{"rgb16", {"-depth", "16"}, "PNG48", 2, 16, false, 0, false},
        TMagickPng{"interlaced", {"-interlace", "PNG"}, "PNG24", 2, 8, true, 0, false},
        TMagickPng{"rgba", {}, "PNG32", 6, 8, false, 0, true},
        TMagickPng{"rgba16", {"-depth", "16"}, "PNG64", 6, 16, false, 0, true},
        TMagickPng{"rgba_interlaced", {"-interlace", "PNG"}, "PNG32", 6, 8, true, 0, true},
        TMagickPng{"palette_trns", {}, "PNG8", 3, 8, false, 60, true},
        TMagickPng{"palette1", {"-define", "png:bit-depth=1"}, "PNG8", 3, 1, false, 2, false},
        TMagickPng{"palette2", {"-define", "png:bit-depth=2"}, "PNG8", 3, 2, false, 4, false},
        TMagickPng{"grey2", {"-colorspace", "Gray", "-define", "png:color-type=0", "-define", "png:bit-depth=2"},
                   "PNG", 0, 2, false, -1, false},
        TMagickPng{"grey4", {"-colorspace", "Gray", "-define", "png:color-type=0", "-define", "png:bit-depth=4"},
                   "PNG", 0, 4, false, -1, false}),
    [](const auto &i) { return std::string(i.param.Name); });

// Flat pictures at low depths pack into a few hundred bytes: what the file's own rows need
// (not the 24-bit rows they are read into) decides whether the file can fill its picture.
TEST(PngCodec, FlatLowDepthPicturesOfAFewHundredBytesOpen)
{
    TTempDir dir("pngflat");
    const std::vector<std::vector<std::string>> kinds = {
        {"-define", "png:bit-depth=2", "-define", "png:color-type=3"},
        {"-define", "png:bit-depth=1", "-define", "png:color-type=3"},
        {"-define", "png:bit-depth=4", "-define", "png:color-type=3"},
        {"-colorspace", "Gray", "-define", "png:bit-depth=2", "-define", "png:color-type=0"},
        {"-define", "png:color-type=2"},
    };
    for (size_t k = 0; k < kinds.size(); ++k) {
        SCOPED_TRACE(k);
        std::vector<std::string> argv = {"convert", "-size", "2000x1500", "xc:#e0e8f0", "-fill", "#336699",
                                         "-draw", "rectangle 40,40 300,200"};
        argv.insert(argv.end(), kinds[k].begin(), kinds[k].end());
        argv.push_back(dir / "flat.png");
        ASSERT_EQ(RunTool(argv), 0);
        TPxBitmap got;
        TPicIO io(&got);
        io.LoadFromFile(dir / "flat.png");
        ASSERT_FALSE(io.Aborting);
        TPxBitmap im;
        ASSERT_TRUE(MagickPixels(dir / "flat.png", im, dir));
        EXPECT_EQ(MaxDiff(got, im), 0);
    }
}

struct TOurPng {
    const char *Name;
    int Bpp, Spp;
    bool Interlaced, Alpha;
    int Filter, Level;
    int Colours; // -1 grey
    int ColourType, Depth;
    const char *MustHave;
};

class PngToMagick : public ::testing::TestWithParam<TOurPng> {};

TEST_P(PngToMagick, OpensThereAndHereWithTheSamePixels)
{
    const TOurPng &c = GetParam();
    TTempDir dir("pngout");
    TPxBitmap src = c.Colours == -1 ? Grey(53, 31) : Picture(53, 31, c.Colours, 11);
    if (c.Colours == 2)
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 53; ++x)
                src.Row24(y)[x] = ((x * y) % 5) ? PxRGB(250, 240, 10) : PxRGB(20, 0, 90);
    TPxBitmap pic = src;
    if (c.Alpha) {
        TPxMask &m = pic.AlphaChannel(255);
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 53; ++x)
                m.At(x, y) = c.Spp == 1 ? ((x + y) % 4 ? 255 : 0) : uint8_t(x * 4);
    }
    TPicIO io(&pic);
    io.Params.BitsPerSample = c.Bpp;
    io.Params.SamplesPerPixel = c.Spp;
    io.Params.PNGInterlaced = c.Interlaced;
    io.Params.PNGFilter = uint8_t(c.Filter);
    io.Params.PNGCompression = c.Level;
    io.Params.PNGTextKeys = {"Title", "bad\nkey but printable?", ""};
    io.Params.PNGTextValues = {"捕获", "x", "y"};
    io.Params.SetDpi(96);
    io.SaveToFile(dir / "o.png");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params.PNGBackground, PxRGB(255, 255, 255));
    std::vector<uint8_t> f = Slurp(dir / "o.png");
    EXPECT_EQ(f[25], c.ColourType);
    EXPECT_EQ(f[24], c.Depth);
    std::vector<std::string> ch = Chunks(f);
    EXPECT_EQ(ch.front(), "IHDR");
    EXPECT_EQ(ch.back(), "IEND");
    EXPECT_TRUE(Has(ch, c.MustHave)) << c.MustHave;
    EXPECT_EQ(Has(ch, "PLTE"), c.ColourType == 3);
    EXPECT_EQ(RunTool({"pngcheck", "-q", dir / "o.png"}), 0);

    TPxBitmap back;
    TPicIO r(&back);
    r.LoadFromFile(dir / "o.png");
    ASSERT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.DpiX, 96);
    ASSERT_EQ(r.Params.PNGTextKeys.size(), 1u); // the invalid keywords were left out
    EXPECT_EQ(r.Params.PNGTextKeys[0], "Title");
    EXPECT_EQ(r.Params.PNGTextValues[0], "捕获");
    TPxBitmap im;
    ASSERT_TRUE(MagickPixels(dir / "o.png", im, dir));
    if (c.Depth == 1) {
        // Two colours become black (the darker) and white.
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 53; ++x)
                src.Row24(y)[x] = src.Row24(y)[x] == PxRGB(20, 0, 90) ? PxRGB(0, 0, 0) : PxRGB(255, 255, 255);
    }
    if (!c.Alpha) {
        EXPECT_EQ(MaxDiff(im, src), 0);
        EXPECT_EQ(MaxDiff(back, src), 0);
    } else {
        ASSERT_TRUE(back.HasAlphaChannel());
        TPxBitmap a;
        ASSERT_TRUE(MagickAlpha(dir / "o.png", a, dir));
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 53; ++x) {
                const uint8_t want = pic.AlphaChannelPtr()->At(x, y);
                ASSERT_EQ(back.AlphaChannelPtr()->At(x, y), want) << x << "," << y;
                ASSERT_EQ(a.GetPixel(x, y).r, want) << x << "," << y;
                if (want) {
                    ASSERT_EQ(back.GetPixel(x, y), src.GetPixel(x, y)) << x << "," << y;
                }
            }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, PngToMagick,
    ::testing::Values(TOurPng{"rgb_none", 8, 3, false, false, 0, 9, 0, 2, 8, "pHYs"},
                      TOurPng{"rgb_sub", 8, 3, false, false, 1, 6, 0, 2, 8, "bKGD"},
                      TOurPng{"rgb_paeth", 8, 3, false, false, 2, 1, 0, 2, 8, "iTXt"},
                      TOurPng{"rgb_adaptive", 8, 3, false, false, 7, 9, 0, 2, 8, "IDAT"},
                      TOurPng{"rgb_stored", 8, 3, false, false, 0, 0, 0, 2, 8, "IDAT"},
                      TOurPng{"rgb_interlaced", 8, 3, true, false, 2, 9, 0, 2, 8, "IDAT"},
                      TOurPng{"rgba", 8, 3, false, true, 0, 9, 0, 6, 8, "IDAT"},
                      TOurPng{"rgba_interlaced", 8, 4, true, true, 7, 9, 0, 6, 8, "IDAT"},
                      TOurPng{"palette", 8, 1, false, false, 0, 9, 150, 3, 8, "PLTE"},
                      TOurPng{"palette_from_4bits", 4, 1, false, false, 0, 9, 12, 3, 8, "PLTE"},
                      TOurPng{"palette_alpha", 8, 1, false, true, 0, 9, 100, 3, 8, "tRNS"},
                      TOurPng{"grey", 8, 1, false, false, 1, 9, -1, 0, 8, "IDAT"},
                      TOurPng{"grey_interlaced", 8, 1, true, false, 2, 9, -1, 0, 8, "IDAT"},
                      TOurPng{"two_colours_1bit", 1, 1, false, false, 0, 9, 2, 0, 1, "IDAT"},
                      TOurPng{"two_colours_1bit_interlaced", 1, 1, true, false, 0, 9, 2, 0, 1, "IDAT"}),
    [](const auto &i) { return std::string(i.param.Name); });

TEST(PngCodec, NativeFormatsKeepIndicesAndGrey)
{
    TTempDir dir("pngnative");
    TPxBitmap src = Picture(30, 20, 40, 2);
    WritePPM(dir / "src.ppm", src);
    ASSERT_EQ(RunTool({"convert", dir / "src.ppm", "PNG8:" + (dir / "p.png")}), 0);
    ASSERT_EQ(RunTool({"convert", dir / "src.ppm", "-colorspace", "Gray", "-define", "png:color-type=0",
                       "PNG:" + (dir / "g.png")}),
              0);
    TPxBitmap got;
    TPicIO io(&got);
    io.SetNativePixelFormat(true);
    io.LoadFromFile(dir / "p.png");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(got.PixelFormat(), px8pal);
    EXPECT_EQ(got.Palette.size(), 256u);
    EXPECT_EQ(MaxDiff(got, src), 0);
    io.LoadFromFile(dir / "g.png");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(got.PixelFormat(), px8gray);
    TPxBitmap im;
    ASSERT_TRUE(MagickPixels(dir / "g.png", im, dir));
    EXPECT_EQ(MaxDiff(got, im), 0);
    // Written back as they are: palette indices and grey bytes.
    for (const char *n : {"p2.png", "g2.png"}) {
        TPxBitmap copy = got;
        if (std::string(n) == "p2.png") {
            io.LoadFromFile(dir / "p.png");
            copy = got;
        }
        TPicIO w(&copy);
        w.Params.SamplesPerPixel = 1;
        w.SaveToFile(dir / n);
        ASSERT_FALSE(w.Aborting);
        TPxBitmap back;
        ASSERT_TRUE(MagickPixels(dir / n, back, dir));
        EXPECT_EQ(MaxDiff(back, copy), 0) << n;
    }
}

TEST(PngCodec, InterlacedProgressCountsEveryPass)
{
    TPxBitmap pic = Picture(20, 70);
    TPicIO w(&pic);
    w.Params.PNGInterlaced = true;
    TPxMemoryStream s;
    w.SaveToStream(s, pxftPNG);
    s.SetPosition(0);
    TPxBitmap got;
    TPicIO r(&got);
    std::vector<int> seen;
    r.OnProgress = [&](TPicIO *, int p) { seen.push_back(p); };
    r.LoadFromStream(s);
    ASSERT_FALSE(r.Aborting);
    // 7 passes over 70 rows, then the finish.
    EXPECT_EQ(seen.size(), 7u * 70u + 1u);
    EXPECT_EQ(seen[69], 14); // trunc(70 * 100 / 490)
    EXPECT_EQ(MaxDiff(got, pic), 0);
}

TEST(PngCodec, OneBitKeepsDarkerColourAsBlack)
{
    TPxBitmap pic(9, 3);
    pic.Fill(PxRGB(250, 240, 10));
    pic.Row24(1)[4] = PxRGB(20, 0, 90);
    TPicIO io(&pic);
    io.Params.BitsPerSample = 1;
    io.Params.SamplesPerPixel = 1;
    TPxMemoryStream s;
    io.SaveToStream(s, pxftPNG);
    ASSERT_FALSE(io.Aborting);
    TPxMemoryStream in(s.Data());
    TPxBitmap got;
    TPicIO r(&got);
    r.LoadFromStream(in);
    ASSERT_EQ(got.PixelFormat(), px1bit);
    EXPECT_EQ(got.GetPixel(4, 1), PxRGB(0, 0, 0));
    EXPECT_EQ(got.GetPixel(0, 0), PxRGB(255, 255, 255));
}

TEST(PngCodec, PaletteWithAlphaKeepsIndexZeroForTransparency)
{
    TPxBitmap pic = Picture(40, 20);
    TPxMask &m = pic.AlphaChannel(255);
    m.At(3, 3) = 0;
    m.At(4, 4) = 100;
    TPicIO io(&pic);
    io.Params.SamplesPerPixel = 1;
    TPxMemoryStream s;
    io.SaveToStream(s, pxftPNG);
    ASSERT_FALSE(io.Aborting);
    TPxMemoryStream in(s.Data());
    TPxBitmap got;
    TPicIO r(&got);
    r.Params.NativePixelFormat = false;
    r.LoadFromStream(in);
    ASSERT_TRUE(got.HasAlphaChannel());
    EXPECT_EQ(got.AlphaChannelPtr()->At(3, 3), 0);
    EXPECT_EQ(got.AlphaChannelPtr()->At(4, 4), 0);
    EXPECT_EQ(got.AlphaChannelPtr()->At(5, 5), 255);
    EXPECT_EQ(r.Params.ColorMapCount, 256);
    EXPECT_EQ(r.Params.ColorMap[0], PxRGB(255, 255, 255));
}

TEST(PngCodec, Resolution)
{
    TPxBitmap pic = Picture(4, 4);
    TPicIO io(&pic);
    io.Params.SetDpi(72);
    TPxMemoryStream s;
    io.SaveToStream(s, pxftPNG);
    // pHYs right after IHDR holds 2835 pixels per metre.
    const std::vector<uint8_t> &d = s.Data();
    ASSERT_EQ(std::string(reinterpret_cast<const char *>(&d[37]), 4), "pHYs");
    EXPECT_EQ((d[41] << 24) | (d[42] << 16) | (d[43] << 8) | d[44], 2835);
    TPxMemoryStream in(d);
    TPxBitmap got;
    TPicIO r(&got);
    r.LoadFromStream(in);
    EXPECT_EQ(r.Params.DpiX, 72);
    // Without pHYs: the default resolution.
    TTempDir dir("pngdpi");
    WritePPM(dir / "a.ppm", pic);
    ASSERT_EQ(RunTool({"convert", dir / "a.ppm", "-strip", "PNG24:" + (dir / "a.png")}), 0);
    r.LoadFromFile(dir / "a.png");
    ASSERT_FALSE(r.Aborting);
    EXPECT_EQ(r.Params.DpiX, 300);
}

TEST(PngCodec, ShortWriteAbortsWithoutEnd)
{
    TPxBitmap pic = Picture(64, 64);
    TPicIO io(&pic);
    TPxMemoryStream s;
    s.SetLimit(200);
    io.SaveToStream(s, pxftPNG);
    EXPECT_TRUE(io.Aborting);
    std::vector<std::string> ch = Chunks(s.Data());
    EXPECT_FALSE(Has(ch, "IEND"));
}

TEST(PngCodec, CorruptFilesAbortAndKeepThePicture)
{
    TPxBitmap pic = Picture(70, 50);
    TPicIO w(&pic);
    w.Params.PNGCompression = 1;
    TPxMemoryStream good;
    w.SaveToStream(good, pxftPNG);
    const std::vector<uint8_t> &G = good.Data();
    auto flip = [](std::vector<uint8_t> d, size_t at) {
        d[at] ^= 0x5A;
        return d;
    };
    std::vector<uint8_t> huge = G;
    // IHDR 60000 x 60000 with a fixed CRC.
    const uint8_t dims[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
    std::memcpy(&huge[16], dims, 8);
    uLong crc = crc32(crc32(0L, Z_NULL, 0), &huge[12], 17);
    huge[29] = uint8_t(crc >> 24);
    huge[30] = uint8_t(crc >> 16);
    huge[31] = uint8_t(crc >> 8);
    huge[32] = uint8_t(crc);
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
    } cases[] = {
        {"truncated in IDAT", std::vector<uint8_t>(G.begin(), G.begin() + long(G.size() / 2))},
        {"truncated before IEND", std::vector<uint8_t>(G.begin(), G.end() - 12)},
        {"signature only", std::vector<uint8_t>(G.begin(), G.begin() + 9)},
        {"bad IHDR crc", flip(G, 20)},
        {"bad IDAT data", flip(G, G.size() / 2)},
        {"too many pixels", huge},
    };
    for (const auto &c : cases) {
        TPxBitmap target(2, 2);
        target.Fill(PxRGB(9, 8, 7));
        TPicIO io(&target);
        TPxMemoryStream s(c.Data);
        io.LoadFromStreamFormat(s, pxftPNG);
        EXPECT_TRUE(io.Aborting) << c.Name;
        EXPECT_EQ(io.Params.FileType, 0) << c.Name;
        EXPECT_EQ(target.Width(), 2) << c.Name;
        EXPECT_EQ(target.GetPixel(1, 1), PxRGB(9, 8, 7)) << c.Name;
    }
}

TEST(PngCodec, ParallelBandsMakeOneValidZlibStream)
{
    const TDeflateTune shortSearch{8, 258, 258, 512}, tiny{4, 4, 8, 4};
    struct {
        size_t Size;
        int Level, Threads;
        TDeflateTune Tune;
    } cases[] = {{0, 9, 0, {}},     {1, 9, 0, {}}, {1000, 6, 4, {}}, {256 * 1024 * 3 + 17, 9, 4, {}}, {256 * 1024 * 5, 1, 0, {}},
                 {256 * 1024 * 2 + 5, 0, 3, {}}, {256 * 1024 * 4, 9, 1, {}}, {256 * 1024 * 3 + 17, 9, 4, shortSearch},
                 {256 * 1024 * 4, 9, 1, shortSearch}, {256 * 1024 * 2 + 5, 9, 3, tiny}};
    for (const auto &c : cases) {
        std::vector<uint8_t> in(c.Size);
        uint32_t s = 7;
        for (size_t i = 0; i < in.size(); ++i) {
            s = s * 1664525u + 1013904223u;
            in[i] = uint8_t((i / 300) % 7 == 0 ? (s >> 24) : (i % 251));
        }
        std::vector<uint8_t> z = PxZlibCompress(in.data(), in.size(), c.Level, c.Threads, c.Tune);
        std::vector<uint8_t> out(in.size() + 1);
        uLongf outLen = uLongf(out.size());
        ASSERT_EQ(uncompress(out.data(), &outLen, z.data(), uLong(z.size())), Z_OK) << c.Size;
        ASSERT_EQ(outLen, in.size());
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin())) << c.Size;
    }
}

// The bytes of every chunk of a type together.
size_t ChunkBytes(const std::vector<uint8_t> &d, const char *type)
{
    size_t total = 0;
    for (size_t i = 8; i + 8 <= d.size();) {
        const uint32_t len = (uint32_t(d[i]) << 24) | (uint32_t(d[i + 1]) << 16) | (uint32_t(d[i + 2]) << 8) | d[i + 3];
        if (std::memcmp(&d[i + 4], type, 4) == 0)
            total += len;
        i += 12 + size_t(len);
    }
    return total;
}

// The default save (level 9, no filter) of rendered text, panels and a noisy photo area:
// the same pixels here and in ImageMagick, a clean file for pngcheck, and a file at most
// 1 % larger than zlib's own level 9 (with its full match search) makes of the same rows.
TEST(PngCodec, DefaultSaveOfRenderedTextStaysWithinOnePercentOfFullSearch)
{
    TTempDir dir("pngtune");
    std::vector<std::string> argv = {"convert", "-size", "1200x700", "xc:#ececec", "-fill", "#202020",
                                     "-pointsize", "13"};
    for (int y = 20; y < 520; y += 16)
        argv.insert(argv.end(), {"-draw", "text 10," + std::to_string(y) + " 'Line " + std::to_string(y) +
                                              ": The quick brown fox jumps over the lazy dog - 0123456789'"});
    argv.insert(argv.end(), {"(", "-size", "500x160", "plasma:fractal", ")", "-geometry", "+600+520",
                             "-composite", "-depth", "8", dir / "text.png"});
    ASSERT_EQ(RunTool(argv), 0);
    TPxBitmap pic;
    TPicIO in(&pic);
    in.LoadFromFile(dir / "text.png");
    ASSERT_FALSE(in.Aborting);
    for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        TIOParams p;
        ASSERT_EQ(p.PNGCompression, 9);
        ASSERT_EQ(p.PNGFilter, 0);
        bool aborted = false;
        TPxMemoryStream out;
        TPxProgressRec pr = PxSilentProgress(&aborted);
        WritePNGImage(out, pic, p, pr, threads);
        ASSERT_FALSE(aborted);
        const std::string file = dir / ("o" + std::to_string(threads) + ".png");
        {
            TPxFileStream f(file, TPxFileMode::Create);
            f.Write(out.Data().data(), int64_t(out.Data().size()));
        }
        EXPECT_EQ(RunTool({"pngcheck", "-q", file}), 0);
        TPxBitmap im;
        ASSERT_TRUE(MagickPixels(file, im, dir));
        EXPECT_EQ(MaxDiff(im, pic), 0);

        std::vector<uint8_t> rows;
        for (int y = 0; y < pic.Height(); ++y) {
            rows.push_back(0);
            for (int x = 0; x < pic.Width(); ++x)
                rows.insert(rows.end(), {pic.Row24(y)[x].r, pic.Row24(y)[x].g, pic.Row24(y)[x].b});
        }
        std::vector<uint8_t> full(compressBound(uLong(rows.size())));
        uLongf fullLen = uLongf(full.size());
        ASSERT_EQ(compress2(full.data(), &fullLen, rows.data(), uLong(rows.size()), 9), Z_OK);
        const size_t ours = ChunkBytes(out.Data(), "IDAT");
        EXPECT_LE(double(ours), double(fullLen) * 1.01) << ours << " against " << fullLen;
    }
}

// Bytes of the first chunk of a type (empty when there is none).
std::vector<uint8_t> ChunkData(const std::vector<uint8_t> &d, const char *type)
{
    size_t i = 8;
    while (i + 8 <= d.size()) {
        uint32_t len = (uint32_t(d[i]) << 24) | (uint32_t(d[i + 1]) << 16) | (uint32_t(d[i + 2]) << 8) | d[i + 3];
        if (std::memcmp(&d[i + 4], type, 4) == 0 && i + 8 + len <= d.size())
            return std::vector<uint8_t>(d.begin() + long(i + 8), d.begin() + long(i + 8 + len));
        i += 12 + size_t(len);
    }
    return {};
}

TEST(PngCodec, ScreenSizedPicturesKeepEveryRowAcrossBands)
{
    // Large enough for several bands, each filtered on its own thread and primed with the
    // rows before it: a band seam that repeats, drops or misfilters a row shows here.
    struct {
        const char *Name;
        int W, H, Filter, Level, Threads, Colours;
        bool Alpha;
    } cases[] = {{"none", 700, 420, 0, 9, 0, 0, false},     {"sub", 700, 420, 1, 6, 3, 0, false},
                 {"paeth", 641, 397, 2, 9, 0, 0, false},    {"adaptive", 700, 420, 7, 9, 5, 0, false},
                 {"one_thread", 700, 420, 2, 9, 1, 0, false}, {"stored", 700, 420, 1, 0, 0, 0, false},
                 {"alpha", 500, 300, 2, 9, 0, 0, true},     {"palette", 900, 700, 0, 9, 0, 40, false},
                 {"thin_rows", 3, 90000, 2, 9, 0, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPxBitmap src = Picture(c.W, c.H, c.Colours, 5);
        if (c.Alpha) {
            TPxMask &m = src.AlphaChannel(255);
            for (int y = 0; y < c.H; ++y)
                for (int x = 0; x < c.W; ++x)
                    m.At(x, y) = uint8_t(128 + (x + 3 * y) % 128);
        }
        TIOParams p;
        p.PNGFilter = uint8_t(c.Filter);
        p.PNGCompression = c.Level;
        if (c.Colours) {
            p.SamplesPerPixel = 1;
            p.BitsPerSample = 8;
        }
        bool aborted = false;
        TPxMemoryStream out;
        TPxProgressRec pr = PxSilentProgress(&aborted);
        WritePNGImage(out, src, p, pr, c.Threads);
        ASSERT_FALSE(aborted);
        const std::vector<uint8_t> &f = out.Data();
        // Every IDAT together is one zlib stream of exactly the filtered rows.
        std::vector<uint8_t> idat;
        for (size_t i = 8; i + 8 <= f.size();) {
            uint32_t len = (uint32_t(f[i]) << 24) | (uint32_t(f[i + 1]) << 16) | (uint32_t(f[i + 2]) << 8) | f[i + 3];
            if (std::memcmp(&f[i + 4], "IDAT", 4) == 0)
                idat.insert(idat.end(), f.begin() + long(i + 8), f.begin() + long(i + 8 + len));
            i += 12 + size_t(len);
        }
        const size_t channels = c.Colours ? 1 : c.Alpha ? 4 : 3;
        const size_t want = (size_t(c.W) * channels + 1) * size_t(c.H);
        std::vector<uint8_t> rows(want + 16);
        uLongf got = uLongf(rows.size());
        ASSERT_EQ(uncompress(rows.data(), &got, idat.data(), uLong(idat.size())), Z_OK);
        EXPECT_EQ(got, want);

        TPxBitmap back;
        TIOParams rp;
        TPxReadOnlyMemoryStream in(f.data(), f.size());
        bool readAborted = false;
        TPxProgressRec rpr = PxSilentProgress(&readAborted);
        ReadPNGImage(in, back, rp, rpr, false);
        ASSERT_FALSE(readAborted);
        ASSERT_EQ(back.Width(), c.W);
        ASSERT_EQ(back.Height(), c.H);
        EXPECT_EQ(MaxDiff(back, src), 0);
        if (c.Alpha) {
            ASSERT_TRUE(back.HasAlphaChannel());
            EXPECT_EQ(back.AlphaChannelPtr()->At(c.W - 1, c.H - 1), src.AlphaChannelPtr()->At(c.W - 1, c.H - 1));
            EXPECT_EQ(back.AlphaChannelPtr()->At(7, c.H / 2), src.AlphaChannelPtr()->At(7, c.H / 2));
        }
    }
}

TEST(PngCodec, TrueColourBackgroundIsWhiteInEightBitSamples)
{
    // bKGD holds 16-bit values that must fit the 8-bit depth: 255, not 65535.
    for (bool alpha : {false, true}) {
        TPxBitmap src = Picture(20, 10);
        if (alpha)
            src.AlphaChannel(255).At(1, 1) = 3;
        TIOParams p;
        bool aborted = false;
        TPxMemoryStream out;
        TPxProgressRec pr = PxSilentProgress(&aborted);
        WritePNGImage(out, src, p, pr);
        ASSERT_FALSE(aborted);
        EXPECT_EQ(ChunkData(out.Data(), "bKGD"), (std::vector<uint8_t>{0, 255, 0, 255, 0, 255})) << alpha;
    }
}

TEST(PngCodec, StreamOfPiecesMadeOnTheWorkers)
{
    // Pieces given with the bytes before them decompress to the pieces alone, in order.
    std::vector<uint8_t> all(256 * 1024 * 3 + 77);
    uint32_t s = 3;
    for (size_t i = 0; i < all.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        all[i] = uint8_t((i / 500) % 5 == 0 ? (s >> 24) : (i % 241));
    }
    for (size_t parts : {size_t(1), size_t(2), size_t(7)})
        for (size_t before : {size_t(0), size_t(100), size_t(40000)}) {
            SCOPED_TRACE(std::to_string(parts) + " parts, " + std::to_string(before) + " before");
            std::vector<uint8_t> z = PxZlibCompressParts(parts, 9, 0, [&](size_t i, std::vector<uint8_t> &buf) {
                const size_t b = all.size() * i / parts, e = all.size() * (i + 1) / parts;
                const size_t from = b > before ? b - before : 0;
                buf.assign(all.begin() + long(from), all.begin() + long(e));
                return b - from;
            });
            std::vector<uint8_t> out(all.size() + 1);
            uLongf got = uLongf(out.size());
            ASSERT_EQ(uncompress(out.data(), &got, z.data(), uLong(z.size())), Z_OK);
            ASSERT_EQ(got, all.size());
            EXPECT_TRUE(std::equal(all.begin(), all.end(), out.begin()));
        }
    EXPECT_THROW(PxZlibCompressParts(3, 9, 0,
                                     [](size_t i, std::vector<uint8_t> &buf) -> size_t {
                                         if (i == 1)
                                             throw std::bad_alloc();
                                         buf.assign(10, 1);
                                         return 0;
                                     }),
                 std::runtime_error);
}

// Handed over in order to a sink, the stream is the one made whole (on one worker the bytes
// of a single ordinary deflate call over all the parts, the bytes before each part left out),
// the parts being laid out are never more than twice the workers ahead of the one handed
// over, and a sink that says stop gets nothing more.
TEST(PngCodec, StreamHandedOverInOrderHoldsOnlyThePartsInFlight)
{
    std::vector<uint8_t> all(64 * 1024 * 40 + 5);
    uint32_t seed = 9;
    for (size_t i = 0; i < all.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        all[i] = uint8_t((i / 700) % 3 == 0 ? (seed >> 24) : (i % 199));
    }
    const size_t parts = 40;
    auto fillFrom = [&](std::atomic<size_t> *handed, int threads, std::atomic<bool> *tooFar) {
        return [&all, handed, threads, tooFar](size_t i, std::vector<uint8_t> &buf) {
            if (handed && i >= handed->load() + 2 * size_t(threads))
                *tooFar = true;
            const size_t b = all.size() * i / parts, e = all.size() * (i + 1) / parts;
            const size_t from = b > 32768 ? b - 32768 : 0;
            buf.assign(all.begin() + long(from), all.begin() + long(e));
            return b - from;
        };
    };
    std::vector<uint8_t> plain(compressBound(uLong(all.size())));
    uLongf plainLen = uLongf(plain.size());
    ASSERT_EQ(compress2(plain.data(), &plainLen, all.data(), uLong(all.size()), 9), Z_OK);
    plain.resize(plainLen);
    EXPECT_EQ(PxZlibCompressParts(parts, 9, 1, fillFrom(nullptr, 1, nullptr)), plain);
    for (int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        const std::vector<uint8_t> whole = PxZlibCompressParts(parts, 9, threads, fillFrom(nullptr, threads, nullptr));
        std::vector<uint8_t> got;
        std::atomic<size_t> handed{0};
        std::atomic<bool> tooFar{false};
        const bool done = PxZlibCompressPartsTo(parts, 9, threads, fillFrom(&handed, threads, &tooFar),
                                                [&](const uint8_t *d, size_t n) {
                                                    got.insert(got.end(), d, d + n);
                                                    if (got.size() > 2)
                                                        ++handed; // after the header: one part each
                                                    return true;
                                                });
        EXPECT_TRUE(done);
        EXPECT_FALSE(tooFar);
        EXPECT_EQ(got, whole);
        std::vector<uint8_t> out(all.size() + 1);
        uLongf len = uLongf(out.size());
        ASSERT_EQ(uncompress(out.data(), &len, got.data(), uLong(got.size())), Z_OK);
        EXPECT_TRUE(len == all.size() && std::equal(all.begin(), all.end(), out.begin()));

        int calls = 0;
        EXPECT_FALSE(PxZlibCompressPartsTo(parts, 9, threads, fillFrom(nullptr, threads, nullptr),
                                           [&](const uint8_t *, size_t) { return ++calls < 4; }));
        EXPECT_EQ(calls, 4);
        EXPECT_THROW(PxZlibCompressPartsTo(parts, 9, threads,
                                           [](size_t i, std::vector<uint8_t> &buf) -> size_t {
                                               if (i == 5)
                                                   throw std::bad_alloc();
                                               buf.assign(10, 1);
                                               return 0;
                                           },
                                           [](const uint8_t *, size_t) { return true; }),
                     std::runtime_error);
    }
}

TEST(PngCodec, SignatureTest)
{
    std::vector<uint8_t> d = {137, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0};
    TPxMemoryStream s(d);
    EXPECT_TRUE(IsPNGStream(s));
    EXPECT_EQ(s.Position(), 0);
    d[1] = 'Q';
    TPxMemoryStream s2(d);
    EXPECT_FALSE(IsPNGStream(s2));
}

} // namespace
