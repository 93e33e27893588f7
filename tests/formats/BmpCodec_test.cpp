#include <gtest/gtest.h>

#include <cstring>

#include "formats/BmpCodec.h"
#include "formats/PicIO.h"
#include "io_tools.h"

using namespace iotest;

namespace {

uint32_t LE32At(const std::vector<uint8_t> &d, size_t at)
{
    return uint32_t(d[at]) | (uint32_t(d[at + 1]) << 8) | (uint32_t(d[at + 2]) << 16) | (uint32_t(d[at + 3]) << 24);
}
uint16_t LE16At(const std::vector<uint8_t> &d, size_t at) { return uint16_t(d[at] | (d[at + 1] << 8)); }

// A picture of black and white only.
TPxBitmap BlackWhite(int w, int h)
{
    TPxBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = ((x * 3 + y * 5) % 7 < 3) ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0);
    return b;
}

struct TMagickBmp {
    const char *Name;
    std::vector<std::string> Args; // between source and target
    const char *Prefix;
    uint32_t HeaderSize;
    int Bits;
    uint32_t Compression;
    int Colours; // of the source picture; -1 black and white
    int Tolerance;
};

class BmpFromMagick : public ::testing::TestWithParam<TMagickBmp> {};

TEST_P(BmpFromMagick, ReadsWithTheSamePixels)
{
    const TMagickBmp &c = GetParam();
    TTempDir dir("bmpim");
    TPxBitmap src = c.Colours < 0 ? BlackWhite(37, 23) : Picture(37, 23, c.Colours, 7);
    WritePPM(dir / "src.ppm", src);
    std::vector<std::string> argv = {"convert", dir / "src.ppm"};
    argv.insert(argv.end(), c.Args.begin(), c.Args.end());
    argv.push_back(std::string(c.Prefix) + ":" + (dir / "t.bmp"));
    ASSERT_EQ(RunTool(argv), 0);
    std::vector<uint8_t> file = Slurp(dir / "t.bmp");
    ASSERT_GT(file.size(), 54u);
    // The tool wrote the variant this case is about.
    ASSERT_EQ(LE32At(file, 14), c.HeaderSize);
    if (c.HeaderSize == 12)
        ASSERT_EQ(LE16At(file, 24), c.Bits);
    else {
        ASSERT_EQ(LE16At(file, 28), c.Bits);
        ASSERT_EQ(LE32At(file, 30), c.Compression);
    }
    TPxBitmap got;
    TPicIO io(&got);
    io.LoadFromFile(dir / "t.bmp");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(io.Params.FileType, pxftBMP);
    EXPECT_LE(MaxDiff(got, src), c.Tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Variants, BmpFromMagick,
    ::testing::Values(
        TMagickBmp{"core24", {}, "BMP2", 12, 24, 0, 0, 0},
        TMagickBmp{"v3_24", {}, "BMP3", 40, 24, 0, 0, 0},
        TMagickBmp{"v5_24", {}, "BMP", 124, 24, 0, 0, 0},
        TMagickBmp{"v3_8", {"-type", "Palette", "-compress", "None"}, "BMP3", 40, 8, 0, 200, 0},
        TMagickBmp{"v3_rle8", {"-type", "Palette", "-compress", "RLE"}, "BMP3", 40, 8, 1, 200, 0},
        TMagickBmp{"v3_4", {"-type", "Palette"}, "BMP3", 40, 4, 0, 12, 0},
        TMagickBmp{"v3_1", {"-type", "Bilevel"}, "BMP3", 40, 1, 0, -1, 0},
        TMagickBmp{"v5_8", {"-type", "Palette", "-compress", "None"}, "BMP", 124, 8, 0, 200, 0},
        TMagickBmp{"v3_555", {"-define", "bmp:subtype=RGB555"}, "BMP3", 40, 16, 3, 0, 16},
        TMagickBmp{"v5_565", {"-define", "bmp:subtype=RGB565"}, "BMP", 124, 16, 3, 0, 16}),
    [](const auto &i) { return std::string(i.param.Name); });

TEST(BmpCodec, ThirtyTwoBitsWithAlphaFromMagick)
{
    TTempDir dir("bmp32");
    TPxBitmap src = Picture(21, 13);
    WritePPM(dir / "src.ppm", src);
    // Alpha falls from left to right.
    ASSERT_EQ(RunTool({"convert", dir / "src.ppm", "(", "-size", "13x21", "gradient:white-black", "-rotate", "-90", ")",
                   "-alpha", "off", "-compose", "CopyOpacity", "-composite", "BMP:" + (dir / "a.bmp")}),
              0);
    std::vector<uint8_t> file = Slurp(dir / "a.bmp");
    ASSERT_EQ(LE16At(file, 28), 32);
    TPxBitmap got;
    TPicIO io(&got);
    io.LoadFromFile(dir / "a.bmp");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(MaxDiff(got, src), 0);
    ASSERT_TRUE(got.HasAlphaChannel());
    TPxBitmap alpha;
    ASSERT_TRUE(MagickAlpha(dir / "a.bmp", alpha, dir));
    int worst = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            worst = std::max(worst, std::abs(int(got.AlphaChannelPtr()->At(x, y)) - alpha.GetPixel(x, y).r));
    EXPECT_EQ(worst, 0);
    EXPECT_GT(got.AlphaChannelPtr()->At(0, 5), 200);
    EXPECT_LT(got.AlphaChannelPtr()->At(20, 5), 50);

    // The same file with a v4 (108-byte) header: the v5 fields after it are cut out.
    std::vector<uint8_t> v4(file.begin(), file.begin() + 14 + 108);
    v4.insert(v4.end(), file.begin() + 14 + 124, file.end());
    v4[14] = 108;
    const uint32_t off = LE32At(file, 10) - 16, size = uint32_t(v4.size());
    std::memcpy(&v4[10], &off, 4);
    std::memcpy(&v4[2], &size, 4);
    Spit(dir / "v4.bmp", v4);
    TPxBitmap got4;
    TPicIO io4(&got4);
    io4.LoadFromFile(dir / "v4.bmp");
    ASSERT_FALSE(io4.Aborting);
    EXPECT_EQ(MaxDiff(got4, src), 0);
    ASSERT_TRUE(got4.HasAlphaChannel());
    EXPECT_EQ(got4.AlphaChannelPtr()->Data, got.AlphaChannelPtr()->Data);
    TPxBitmap im4;
    ASSERT_TRUE(MagickPixels(dir / "v4.bmp", im4, dir));
    EXPECT_EQ(MaxDiff(im4, src), 0);
}

TEST(BmpCodec, TopDownFilesReadUpright)
{
    TTempDir dir("bmptd");
    TPxBitmap src = Picture(19, 11);
    TPxBitmap alphaSrc = src;
    TPxMask &m = alphaSrc.AlphaChannel(255);
    for (int y = 0; y < 11; ++y)
        m.At(3, y) = uint8_t(y * 20);
    for (int bits : {24, 32}) {
        TPxMemoryStream s;
        TPicIO w(bits == 32 ? &alphaSrc : &src);
        w.Params.SamplesPerPixel = bits == 32 ? 4 : 3;
        w.SaveToStream(s, pxftBMP);
        ASSERT_FALSE(w.Aborting);
        // Make it top-down: rows reversed, height negated.
        std::vector<uint8_t> d = s.Data();
        const size_t off = LE32At(d, 10), row = (19 * size_t(bits) / 8 + 3) / 4 * 4;
        std::vector<uint8_t> flipped(d.begin(), d.begin() + long(off));
        for (int r = 10; r >= 0; --r)
            flipped.insert(flipped.end(), d.begin() + long(off + size_t(r) * row), d.begin() + long(off + size_t(r + 1) * row));
        const int32_t negH = -11;
        std::memcpy(&flipped[22], &negH, 4);
        TPxBitmap got;
        TPicIO io(&got);
        TPxMemoryStream in(flipped);
        io.LoadFromStream(in);
        ASSERT_FALSE(io.Aborting) << bits;
        EXPECT_EQ(MaxDiff(got, src), 0) << bits;
        if (bits == 32) {
            ASSERT_TRUE(got.HasAlphaChannel());
            for (int y = 0; y < 11; ++y)
                EXPECT_EQ(got.AlphaChannelPtr()->At(3, y), uint8_t(y * 20));
        }
        // ImageMagick agrees.
        Spit(dir / "td.bmp", flipped);
        TPxBitmap im;
        ASSERT_TRUE(MagickPixels(dir / "td.bmp", im, dir));
        EXPECT_EQ(MaxDiff(im, src), 0) << bits;
    }
}

struct TOurBmp {
    const char *Name;
    int Bpp, Spp, Version;
    bool Rle;
    int Colours;
    uint32_t HeaderSize;
    int Bits;
    uint32_t Compression;
};

class BmpToMagick : public ::testing::TestWithParam<TOurBmp> {};

TEST_P(BmpToMagick, OpensThereWithTheSamePixels)
{
    const TOurBmp &c = GetParam();
    TTempDir dir("bmpout");
    TPxBitmap src = c.Colours < 0 ? BlackWhite(41, 17) : Picture(41, 17, c.Colours, 3);
    TPxBitmap pic = src;
    if (c.Bits == 32) {
        TPxMask &m = pic.AlphaChannel(255);
        for (int x = 0; x < 41; ++x)
            m.At(x, 2) = uint8_t(x * 6);
    }
    TPicIO io(&pic);
    io.Params.BitsPerSample = c.Bpp;
    io.Params.SamplesPerPixel = c.Spp;
    io.Params.BMPVersion = uint8_t(c.Version);
    io.Params.BMPCompression = c.Rle;
    io.SaveToFile(dir / "o.bmp");
    ASSERT_FALSE(io.Aborting);
    std::vector<uint8_t> file = Slurp(dir / "o.bmp");
    ASSERT_EQ(LE32At(file, 14), c.HeaderSize);
    EXPECT_EQ(LE32At(file, 2), file.size());
    if (c.HeaderSize == 12) {
        EXPECT_EQ(LE16At(file, 24), c.Bits);
    } else {
        EXPECT_EQ(LE16At(file, 28), c.Bits);
        EXPECT_EQ(LE32At(file, 30), c.Compression);
    }
    TPxBitmap im;
    ASSERT_TRUE(MagickPixels(dir / "o.bmp", im, dir));
    EXPECT_EQ(MaxDiff(im, src), 0);
    // And back here.
    TPxBitmap back;
    TPicIO r(&back);
    r.LoadFromFile(dir / "o.bmp");
    ASSERT_FALSE(r.Aborting);
    EXPECT_EQ(MaxDiff(back, src), 0);
    if (c.Bits == 32) {
        ASSERT_TRUE(back.HasAlphaChannel());
        EXPECT_EQ(back.AlphaChannelPtr()->At(40, 2), 240);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Variants, BmpToMagick,
    ::testing::Values(TOurBmp{"v3_24", 8, 3, 1, false, 0, 40, 24, 0},
                      TOurBmp{"core24", 8, 3, 2, false, 0, 12, 24, 0},
                      TOurBmp{"v3_8", 8, 1, 1, false, 200, 40, 8, 0},
                      TOurBmp{"v3_rle8", 8, 1, 1, true, 200, 40, 8, 1},
                      TOurBmp{"v3_4", 4, 1, 1, false, 14, 40, 4, 0},
                      TOurBmp{"v3_rle4", 4, 1, 1, true, 14, 40, 4, 2},
                      TOurBmp{"core_8_never_rle", 8, 1, 2, true, 100, 12, 8, 0},
                      TOurBmp{"v3_1", 1, 1, 1, false, -1, 40, 1, 0},
                      TOurBmp{"v3_32", 8, 4, 1, false, 0, 40, 32, 0}),
    [](const auto &i) { return std::string(i.param.Name); });

TEST(BmpCodec, RunLengthRows)
{
    const uint8_t odd3[] = {1, 2, 3};
    EXPECT_EQ(EncodeRLE4Row(odd3, 3), (std::vector<uint8_t>{0, 3, 0x12, 0x30, 0, 0}));
    const uint8_t two[] = {5, 6};
    EXPECT_EQ(EncodeRLE4Row(two, 2), (std::vector<uint8_t>{2, 0x56, 0, 0}));
    EXPECT_EQ(EncodeRLE8Row(two, 2), (std::vector<uint8_t>{1, 5, 1, 6, 0, 0}));
    const uint8_t mixed[] = {9, 9, 9, 1, 2, 3, 7};
    EXPECT_EQ(EncodeRLE8Row(mixed, 7), (std::vector<uint8_t>{3, 9, 0, 4, 1, 2, 3, 7, 0, 0}));
    std::vector<uint8_t> longRun(300, 4);
    EXPECT_EQ(EncodeRLE8Row(longRun.data(), 300), (std::vector<uint8_t>{255, 4, 45, 4, 0, 0}));

    // A whole RLE8 image ends with end-of-row and end-of-image.
    TPxBitmap pic = Picture(16, 4, 50);
    TPicIO io(&pic);
    io.Params.SamplesPerPixel = 1;
    io.Params.BMPCompression = true;
    TPxMemoryStream s;
    io.SaveToStream(s, pxftBMP);
    const std::vector<uint8_t> &d = s.Data();
    ASSERT_GE(d.size(), 4u);
    EXPECT_EQ(std::vector<uint8_t>(d.end() - 4, d.end()), (std::vector<uint8_t>{0, 0, 0, 1}));
}

// A hand-made 8-bit file: width 6, height 3, palette of 4, RLE8 data given.
std::vector<uint8_t> Rle8File(const std::vector<uint8_t> &rle, int32_t height = 3)
{
    std::vector<uint8_t> d(14 + 40 + 16, 0);
    d[0] = 'B';
    d[1] = 'M';
    uint32_t off = 14 + 40 + 16, size = off + uint32_t(rle.size());
    std::memcpy(&d[2], &size, 4);
    std::memcpy(&d[10], &off, 4);
    uint32_t hs = 40, comp = 1, used = 4;
    int32_t w = 6;
    std::memcpy(&d[14], &hs, 4);
    std::memcpy(&d[18], &w, 4);
    std::memcpy(&d[22], &height, 4);
    d[26] = 1;
    d[28] = 8;
    std::memcpy(&d[30], &comp, 4);
    std::memcpy(&d[46], &used, 4);
    const uint8_t pal[16] = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}; // black, red, green, blue
    std::memcpy(&d[54], pal, 16);
    d.insert(d.end(), rle.begin(), rle.end());
    return d;
}

TEST(BmpCodec, Rle8DeltaMovesRightAndUp)
{
    // Bottom row: two red, then a delta of 3 right and 1 up, then one green.
    std::vector<uint8_t> f = Rle8File({2, 1, 0, 2, 3, 1, 1, 2, 0, 0, 0, 1});
    TPxMemoryStream s(f);
    TPxBitmap got;
    TPicIO io(&got);
    io.LoadFromStream(s);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(got.GetPixel(0, 2), PxRGB(255, 0, 0));
    EXPECT_EQ(got.GetPixel(1, 2), PxRGB(255, 0, 0));
    EXPECT_EQ(got.GetPixel(5, 1), PxRGB(0, 255, 0));
    EXPECT_EQ(got.GetPixel(4, 1), PxRGB(0, 0, 0));
    EXPECT_EQ(got.GetPixel(0, 0), PxRGB(0, 0, 0));
}

TEST(BmpCodec, ReaderDetails)
{
    // 1-bit with palette white, black: bit 0 reads black.
    {
        TPxBitmap bw = BlackWhite(9, 2);
        TPicIO w(&bw);
        w.Params.BitsPerSample = 1;
        w.Params.SamplesPerPixel = 1;
        TPxMemoryStream s;
        w.SaveToStream(s, pxftBMP);
        std::vector<uint8_t> d = s.Data();
        // Swap the palette to white, black and invert the bits.
        std::swap_ranges(d.begin() + 54, d.begin() + 58, d.begin() + 58);
        for (size_t i = LE32At(d, 10); i < d.size(); ++i)
            d[i] = uint8_t(~d[i]);
        TPxMemoryStream in(d);
        TPxBitmap got;
        TPicIO io(&got);
        io.LoadFromStream(in);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(got.PixelFormat(), px1bit);
        EXPECT_EQ(MaxDiff(got, bw), 0);
    }
    // 32-bit whose fourth bytes are all 0: opaque, no mask.
    {
        TPxBitmap pic = Picture(5, 5);
        pic.AlphaChannel(0).Fill(0);
        TPicIO w(&pic);
        w.Params.SamplesPerPixel = 4;
        TPxMemoryStream s;
        w.SaveToStream(s, pxftBMP);
        EXPECT_EQ(LE16At(s.Data(), 28), 32);
        TPxMemoryStream in(s.Data());
        TPxBitmap got;
        TPicIO io(&got);
        io.LoadFromStream(in);
        ASSERT_FALSE(io.Aborting);
        EXPECT_FALSE(got.HasAlphaChannel());
        EXPECT_EQ(MaxDiff(got, pic), 0);
    }
    // A 124-byte header with an 8-bit palette right after it.
    {
        TPxBitmap pic = Picture(7, 3, 9);
        TPicIO w(&pic);
        w.Params.SamplesPerPixel = 1;
        TPxMemoryStream s;
        w.SaveToStream(s, pxftBMP);
        std::vector<uint8_t> d = s.Data();
        std::vector<uint8_t> v5(d.begin(), d.begin() + 54);
        v5.insert(v5.end(), 84, 0);
        v5.insert(v5.end(), d.begin() + 54, d.end());
        v5[14] = 124;
        const uint32_t off = LE32At(d, 10) + 84, size = uint32_t(v5.size());
        std::memcpy(&v5[10], &off, 4);
        std::memcpy(&v5[2], &size, 4);
        TPxMemoryStream in(v5);
        TPxBitmap got;
        TPicIO io(&got);
        io.LoadFromStream(in);
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(io.Params.BMPVersion, 0);
        EXPECT_EQ(MaxDiff(got, pic), 0);
    }
}

TEST(BmpCodec, WriterChoices)
{
    // More than two colours as black and white: palette black, white.
    TPxBitmap pic = Picture(10, 4);
    TPicIO io(&pic);
    io.Params.BitsPerSample = 1;
    io.Params.SamplesPerPixel = 1;
    TPxMemoryStream s;
    io.SaveToStream(s, pxftBMP);
    ASSERT_FALSE(io.Aborting);
    const std::vector<uint8_t> &d = s.Data();
    EXPECT_EQ(LE16At(d, 28), 1);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 54, d.begin() + 62), (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));

    // The core header takes 3-byte palette entries.
    TPxBitmap pal = Picture(10, 4, 5);
    TPicIO io2(&pal);
    io2.Params.SamplesPerPixel = 1;
    io2.Params.BMPVersion = 2;
    TPxMemoryStream s2;
    io2.SaveToStream(s2, pxftBMP);
    EXPECT_EQ(LE32At(s2.Data(), 10), 14u + 12u + 256u * 3u);

    // A leftover one-bit choice does not reduce a colour picture when the parameters
    // describe a colour one.
    TPxBitmap col = Picture(10, 4);
    TPicIO io3(&col);
    io3.Params.BitsPerSample = 1;
    io3.Params.SamplesPerPixel = 3;
    TPxMemoryStream s3;
    io3.SaveToStream(s3, pxftBMP);
    EXPECT_EQ(LE16At(s3.Data(), 28), 24);

    // Transparent pixels written without alpha are flattened onto white; the picture
    // itself keeps its alpha.
    TPxBitmap tr(4, 4);
    tr.Fill(PxRGB(0, 0, 0));
    tr.AlphaChannel(255).At(0, 0) = 0;
    TPicIO io4(&tr);
    TPxMemoryStream s4;
    io4.SaveToStream(s4, pxftBMP);
    TPxMemoryStream in4(s4.Data());
    TPxBitmap got;
    TPicIO r(&got);
    r.LoadFromStream(in4);
    EXPECT_EQ(got.GetPixel(0, 0), PxRGB(255, 255, 255));
    EXPECT_EQ(got.GetPixel(1, 0), PxRGB(0, 0, 0));
    EXPECT_TRUE(tr.HasAlphaChannel());
    EXPECT_EQ(tr.AlphaChannelPtr()->At(0, 0), 0);
}

TEST(BmpCodec, CorruptFilesAbortAndKeepThePicture)
{
    TPxBitmap pic = Picture(33, 9, 40);
    TPicIO w(&pic);
    w.Params.SamplesPerPixel = 1;
    w.Params.BMPCompression = true;
    TPxMemoryStream rle;
    w.SaveToStream(rle, pxftBMP);
    w.Params.BMPCompression = false;
    w.Params.SamplesPerPixel = 3;
    TPxMemoryStream raw;
    w.SaveToStream(raw, pxftBMP);

    auto patch = [](std::vector<uint8_t> d, size_t at, std::vector<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), d.begin() + long(at));
        return d;
    };
    const std::vector<uint8_t> &R = raw.Data(), &L = rle.Data();
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
    } cases[] = {
        {"truncated pixels", std::vector<uint8_t>(R.begin(), R.end() - 40)},
        {"truncated header", std::vector<uint8_t>(R.begin(), R.begin() + 30)},
        {"truncated rle", std::vector<uint8_t>(L.begin(), L.end() - 30)},
        {"huge width", patch(R, 18, {0xFF, 0xFF, 0xFF, 0x7F})},
        {"negative width", patch(R, 18, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"min height", patch(R, 22, {0, 0, 0, 0x80})},
        {"pixel offset past end", patch(R, 10, {0xFF, 0xFF, 0, 0})},
        {"odd bit count", patch(R, 28, {7, 0})},
        {"rle on 24 bits", patch(R, 30, {1, 0, 0, 0})},
        {"jpeg inside", patch(R, 30, {4, 0, 0, 0})},
        {"header size huge", patch(R, 14, {0, 0, 0, 1})},
        {"header size tiny", patch(R, 14, {5, 0, 0, 0})},
        {"not BM", patch(R, 0, {'B', 'A'})},
    };
    for (const auto &c : cases) {
        TPxBitmap target(3, 3);
        target.Fill(PxRGB(1, 2, 3));
        TPicIO io(&target);
        TPxMemoryStream s(c.Data);
        io.LoadFromStreamFormat(s, pxftBMP);
        EXPECT_TRUE(io.Aborting) << c.Name;
        EXPECT_EQ(io.Params.FileType, 0) << c.Name;
        EXPECT_EQ(target.Width(), 3) << c.Name;
        EXPECT_EQ(target.GetPixel(2, 2), PxRGB(1, 2, 3)) << c.Name;
    }
}

TEST(BmpCodec, ParamsOnlyAndDpi)
{
    TPxBitmap pic = Picture(12, 8);
    TPicIO w(&pic);
    w.Params.SetDpi(96);
    TPxMemoryStream s;
    w.SaveToStream(s, pxftBMP);
    TPxMemoryStream in(s.Data());
    TPxBitmap untouched;
    TPicIO r(&untouched);
    r.ReadParamsFromStream(in);
    EXPECT_EQ(r.Params.FileType, pxftBMP);
    EXPECT_EQ(r.Params.Width, 12);
    EXPECT_EQ(r.Params.Height, 8);
    EXPECT_EQ(r.Params.DpiX, 96);
    EXPECT_EQ(r.Params.BitsPerSample, 8);
    EXPECT_EQ(r.Params.SamplesPerPixel, 3);
    EXPECT_TRUE(untouched.Empty());
}

TEST(BmpCodec, IconSignature)
{
    std::vector<uint8_t> ico = {0, 0, 1, 0, 1, 0, 16, 16, 0, 0, 1, 0, 32, 0, 8, 0, 0, 0, 22, 0, 0, 0};
    ico.resize(40, 0);
    TPxMemoryStream s(ico);
    EXPECT_TRUE(IsICOStream(s));
    EXPECT_EQ(s.Position(), 0);
    ico[18] = 10; // data offset inside the directory
    TPxMemoryStream s2(ico);
    EXPECT_FALSE(IsICOStream(s2));
}

} // namespace

namespace {

// A hand-made 16-bit file of one row: compression 0 (5-5-5) or 3 with the masks given (red,
// green, blue, alpha). A 40-byte header has the first three after it; a v4 (108) or v5 (124)
// header holds all four.
std::vector<uint8_t> Bmp16File(const std::vector<uint16_t> &pixels, uint32_t comp, const uint32_t masks[4],
                               uint32_t headerSize = 40)
{
    const uint32_t extra = comp == 3 && headerSize == 40 ? 12 : 0;
    const uint32_t off = 14 + headerSize + extra;
    const uint32_t rowBytes = (uint32_t(pixels.size()) * 2 + 3) & ~3u;
    std::vector<uint8_t> d(off + rowBytes, 0);
    d[0] = 'B';
    d[1] = 'M';
    const uint32_t size = uint32_t(d.size());
    const int32_t w = int32_t(pixels.size()), h = 1;
    std::memcpy(&d[2], &size, 4);
    std::memcpy(&d[10], &off, 4);
    std::memcpy(&d[14], &headerSize, 4);
    std::memcpy(&d[18], &w, 4);
    std::memcpy(&d[22], &h, 4);
    d[26] = 1;
    d[28] = 16;
    std::memcpy(&d[30], &comp, 4);
    if (comp == 3)
        std::memcpy(&d[54], masks, headerSize == 40 ? 12 : 16);
    for (size_t i = 0; i < pixels.size(); ++i) {
        d[off + i * 2] = uint8_t(pixels[i]);
        d[off + i * 2 + 1] = uint8_t(pixels[i] >> 8);
    }
    return d;
}

struct T16Case {
    const char *Name;
    uint32_t Comp;
    uint32_t Masks[4];
    uint16_t Pixel;
    TRGB Want; // what other readers show: each field's bits repeated down to eight
};

class Bmp16Fields : public ::testing::TestWithParam<T16Case> {};

TEST_P(Bmp16Fields, ScaleEachFieldToTheFullRange)
{
    const T16Case &c = GetParam();
    std::vector<uint8_t> f = Bmp16File({c.Pixel, 0}, c.Comp, c.Masks);
    TPxMemoryStream s(f);
    TPxBitmap got;
    TPicIO io(&got);
    io.LoadFromStream(s);
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(got.GetPixel(0, 0), c.Want);
    EXPECT_EQ(got.GetPixel(1, 0), PxRGB(0, 0, 0));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Bmp16Fields,
    ::testing::Values(T16Case{"white555_plain", 0, {0, 0, 0}, 0x7FFF, PxRGB(255, 255, 255)},
                      T16Case{"white555_fields", 3, {0x7C00, 0x3E0, 0x1F}, 0x7FFF, PxRGB(255, 255, 255)},
                      T16Case{"white565", 3, {0xF800, 0x7E0, 0x1F}, 0xFFFF, PxRGB(255, 255, 255)},
                      // 1 of 31 is 8.2, 15 of 31 is 123.4, 16 of 31 is 131.6
                      T16Case{"mid555", 0, {0, 0, 0}, uint16_t(1 << 10 | 15 << 5 | 16), PxRGB(8, 123, 132)},
                      // 1 of 63 is 4.05, 32 of 63 is 129.5, 31 of 31 is 255
                      T16Case{"mid565", 3, {0xF800, 0x7E0, 0x1F}, uint16_t(31 << 11 | 32 << 5 | 1), PxRGB(255, 130, 8)},
                      // a 4-4-4 layout: 15 of 15 is 255, 7 of 15 is 119
                      T16Case{"fields444", 3, {0xF00, 0xF0, 0xF}, 0x0F7F, PxRGB(255, 119, 255)}),
    [](const auto &i) { return std::string(i.param.Name); });

TEST(BmpCodec, SixteenBitAlphaMaskIsHonoured)
{
    struct TCase {
        const char *Name;
        uint32_t HeaderSize;
        uint32_t Masks[4]; // red, green, blue, alpha
        std::vector<uint16_t> Pixels;
        std::vector<TRGB> Colours;
        std::vector<int> Alpha; // empty: the picture has no alpha channel
    } cases[] = {
        // 8 of 15 is 136.
        {"4-4-4-4, v5", 124, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0x8F00, 0x00F0, 0xF00F},
         {PxRGB(255, 0, 0), PxRGB(0, 255, 0), PxRGB(0, 0, 255)}, {136, 0, 255}},
        {"5-5-5-1, v4", 108, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0xFFFF, 0x7FFF, 0x801F},
         {PxRGB(255, 255, 255), PxRGB(255, 255, 255), PxRGB(0, 0, 255)}, {255, 0, 255}},
        // Green 256 of 511 keeps its top eight bits (128); two-bit blue 1 and four-bit alpha 5
        // repeat their bits (85).
        {"1-9-2-4, v5", 124, {0x8000, 0x7FC0, 0x0030, 0x000F}, {0xFFFF, 0x4015, 0x0000},
         {PxRGB(255, 255, 255), PxRGB(0, 128, 85), PxRGB(0, 0, 0)}, {255, 85, 0}},
        {"alpha all opaque: no mask", 124, {0x0F00, 0x00F0, 0x000F, 0xF000}, {0xFF00, 0xF0F0},
         {PxRGB(255, 0, 0), PxRGB(0, 255, 0)}, {}},
        // Writers that leave the alpha bits at 0 mean an opaque picture, as in 32-bit files.
        {"alpha bits all 0: opaque", 108, {0x7C00, 0x03E0, 0x001F, 0x8000}, {0x7C00, 0x001F},
         {PxRGB(255, 0, 0), PxRGB(0, 0, 255)}, {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> f = Bmp16File(c.Pixels, 3, c.Masks, c.HeaderSize);
        TPxMemoryStream s(f);
        TPxBitmap got;
        TPicIO io(&got);
        io.LoadFromStream(s);
        ASSERT_FALSE(io.Aborting);
        ASSERT_EQ(got.Width(), int(c.Pixels.size()));
        for (size_t x = 0; x < c.Pixels.size(); ++x)
            EXPECT_EQ(got.GetPixel(int(x), 0), c.Colours[x]) << "pixel " << x;
        ASSERT_EQ(got.HasAlphaChannel(), !c.Alpha.empty());
        for (size_t x = 0; x < c.Alpha.size(); ++x)
            EXPECT_EQ(int(got.AlphaChannelPtr()->At(int(x), 0)), c.Alpha[x]) << "pixel " << x;
    }
}

// A field of `bits` bits read to eight with its bits repeated (15 of 15 is 255).
int Expand(int field, int bits)
{
    int r = 0;
    for (int at = 8 - bits; at > -bits; at -= bits)
        r |= at >= 0 ? field << at : field >> -at;
    return r & 255;
}

TEST(BmpCodec, SixteenBitAlphaFilesFromMagickKeepTheirAlpha)
{
    TTempDir dir("bmp16a");
    TPxBitmap src = Picture(21, 13);
    WritePPM(dir / "src.ppm", src);
    struct TCase {
        const char *Subtype;
        int ColourBits, AlphaBits;
    } cases[] = {{"ARGB4444", 4, 4}, {"ARGB1555", 5, 1}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Subtype);
        // Alpha falls from left to right.
        ASSERT_EQ(RunTool({"convert", dir / "src.ppm", "(", "-size", "13x21", "gradient:white-black", "-rotate", "-90",
                           ")", "-alpha", "off", "-compose", "CopyOpacity", "-composite", "-define",
                           std::string("bmp:subtype=") + c.Subtype, "BMP:" + (dir / "a.bmp")}),
                  0);
        std::vector<uint8_t> file = Slurp(dir / "a.bmp");
        ASSERT_EQ(LE16At(file, 28), 16);
        ASSERT_GE(LE32At(file, 14), 108u);
        TPxBitmap got;
        TPicIO io(&got);
        io.LoadFromFile(dir / "a.bmp");
        ASSERT_FALSE(io.Aborting);
        ASSERT_TRUE(got.HasAlphaChannel());
        // The tool reads each field by its top bits (a 4-bit 15 as 240, a 1-bit 1 as 128):
        // the fields must be its fields, read to the full range.
        TPxBitmap im, alpha;
        ASSERT_TRUE(MagickPixels(dir / "a.bmp", im, dir));
        ASSERT_TRUE(MagickAlpha(dir / "a.bmp", alpha, dir));
        int wrongColours = 0, wrongAlpha = 0;
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 21; ++x) {
                const TRGB g = got.GetPixel(x, y), m = im.GetPixel(x, y);
                const auto field = [&](int v) { return Expand(v >> (8 - c.ColourBits), c.ColourBits); };
                wrongColours += g.r != field(m.r) || g.g != field(m.g) || g.b != field(m.b);
                const int a = alpha.GetPixel(x, y).r >> (8 - c.AlphaBits);
                wrongAlpha += got.AlphaChannelPtr()->At(x, y) != Expand(a, c.AlphaBits);
            }
        EXPECT_EQ(wrongColours, 0);
        EXPECT_EQ(wrongAlpha, 0);
        EXPECT_EQ(got.AlphaChannelPtr()->At(0, 5), 255);
        EXPECT_EQ(got.AlphaChannelPtr()->At(20, 5), 0);
    }
}

TEST(BmpCodec, SixteenBitFilesFromMagickReadAsMagickReadsThem)
{
    TTempDir dir("bmp16w");
    TPxBitmap src = Picture(33, 7);
    for (int x = 0; x < 33; ++x)
        src.Row24(0)[x] = PxRGB(255, 255, 255);
    WritePPM(dir / "w.ppm", src);
    for (const char *sub : {"RGB555", "RGB565"}) {
        SCOPED_TRACE(sub);
        ASSERT_EQ(RunTool({"convert", dir / "w.ppm", "-define", std::string("bmp:subtype=") + sub, "BMP:" + (dir / "w.bmp")}), 0);
        ASSERT_EQ(LE16At(Slurp(dir / "w.bmp"), 28), 16);
        TPxBitmap got;
        TPicIO io(&got);
        io.LoadFromFile(dir / "w.bmp");
        ASSERT_FALSE(io.Aborting);
        EXPECT_EQ(got.GetPixel(5, 0), PxRGB(255, 255, 255));
        TPxBitmap im;
        ASSERT_TRUE(MagickPixels(dir / "w.bmp", im, dir));
        EXPECT_EQ(MaxDiff(got, im), 0);
    }
}

} // namespace
