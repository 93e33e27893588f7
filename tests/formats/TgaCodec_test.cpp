#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "formats/PicIO.h"
#include "formats/TgaCodec.h"
#include "io_tools.h"

using namespace iotest;

namespace {

struct TRead {
    bool Aborted = false;
    TPxBitmap Bmp;
};

TRead ReadTga(const std::vector<uint8_t> &d, TIOParams *params = nullptr)
{
    TRead r;
    TIOParams local;
    TIOParams &p = params ? *params : local;
    TPxReadOnlyMemoryStream s(d.data(), d.size());
    TPxProgressRec pr = PxSilentProgress(&r.Aborted);
    ReadTGAImage(s, r.Bmp, p, pr, false, false);
    return r;
}

std::vector<uint8_t> WriteTga(const TPxBitmap &b, TIOParams &p)
{
    bool ab = false;
    TPxMemoryStream s;
    TPxProgressRec pr = PxSilentProgress(&ab);
    WriteTGAImage(s, b, p, pr);
    EXPECT_FALSE(ab);
    return s.Data();
}

// A bare header (no footer) with the pixel bytes after it.
std::vector<uint8_t> Hand(int type, int depth, int w, int h, uint8_t desc, const std::vector<uint8_t> &pixels,
                          const std::vector<uint8_t> &map = {}, int mapLen = 0, int mapBits = 24)
{
    std::vector<uint8_t> d(18, 0);
    d[1] = map.empty() ? 0 : 1;
    d[2] = uint8_t(type);
    d[5] = uint8_t(mapLen);
    d[6] = uint8_t(mapLen >> 8);
    d[7] = map.empty() ? 0 : uint8_t(mapBits);
    d[12] = uint8_t(w);
    d[14] = uint8_t(h);
    d[16] = uint8_t(depth);
    d[17] = desc;
    d.insert(d.end(), map.begin(), map.end());
    d.insert(d.end(), pixels.begin(), pixels.end());
    return d;
}

} // namespace

class TgaTools : public ::testing::Test {
protected:
    TTempDir Dir{"tga"};
    std::string P(const std::string &n) const { return Dir / n; }
};

TEST_F(TgaTools, FilesFromImageMagickRead)
{
    struct {
        const char *Name;
        std::vector<std::string> Args;
        int Colours;
        int Depth;
        bool Rle;
        int Tolerance;
    } cases[] = {
        // ImageMagick keeps rows in memory order and only tags the origin: the flips make
        // files that are upright by the format's rules.
        {"24 bottom-up", {"-flip", "-orient", "BottomLeft"}, 0, 24, false, 0},
        {"24 top-down", {"-orient", "TopLeft"}, 0, 24, false, 0},
        {"24 rle", {"-flip", "-orient", "BottomLeft", "-compress", "RLE"}, 0, 24, true, 0},
        {"24 rle top-down", {"-compress", "RLE", "-orient", "TopLeft"}, 0, 24, true, 0},
        {"24 mirrored", {"-flip", "-flop", "-orient", "BottomRight"}, 0, 24, false, 0},
        {"8 mapped", {"-flip", "-orient", "BottomLeft", "-type", "Palette"}, 40, 8, false, 0},
        {"8 mapped rle top-down", {"-orient", "TopLeft", "-type", "Palette", "-compress", "RLE"}, 40, 8, true, 0},
        {"8 grey", {"-flip", "-orient", "BottomLeft", "-colorspace", "Gray"}, 0, 8, false, 1},
        {"8 grey rle", {"-orient", "TopLeft", "-colorspace", "Gray", "-compress", "RLE"}, 0, 8, true, 1},
    };
    for (const auto &c : cases) {
        TPxBitmap src = Picture(45, 23, c.Colours, 3);
        WritePPM(P("s.ppm"), src);
        std::vector<std::string> argv = {"convert", P("s.ppm")};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        argv.push_back(P("m.tga"));
        ASSERT_EQ(RunTool(argv), 0) << c.Name;
        std::vector<uint8_t> d = Slurp(P("m.tga"));
        ASSERT_GT(d.size(), 18u);
        EXPECT_EQ(d[16], c.Depth) << c.Name;
        EXPECT_EQ(d[2] >= 9, c.Rle) << c.Name;
        TIOParams p;
        TRead r = ReadTga(d, &p);
        ASSERT_FALSE(r.Aborted) << c.Name;
        TPxBitmap ref;
        ASSERT_EQ(RunTool({"convert", P("m.tga"), "-auto-orient", "-depth", "8", "ppm:" + P("ref.ppm")}), 0);
        ASSERT_TRUE(ReadPNM(P("ref.ppm"), ref)) << c.Name;
        EXPECT_LE(MaxDiff(r.Bmp, ref), c.Tolerance) << c.Name;
        if (c.Colours || c.Depth != 8) { // grey files hold the source's luminance only
            EXPECT_EQ(MaxDiff(r.Bmp, src), 0) << c.Name;
        }
        EXPECT_EQ(p.TGACompressed, c.Rle) << c.Name;
        EXPECT_FALSE(r.Bmp.HasAlphaChannel()) << c.Name;
    }
}

TEST_F(TgaTools, AlphaFromImageMagickGoesToTheAlphaChannel)
{
    TPxBitmap src = Picture(30, 12, 0, 5);
    WritePPM(P("s.ppm"), src);
    for (const char *compress : {"None", "RLE"}) {
        ASSERT_EQ(RunTool({"convert", P("s.ppm"), "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-compress",
                           compress, P("a.tga")}),
                  0);
        std::vector<uint8_t> d = Slurp(P("a.tga"));
        ASSERT_EQ(d[16], 32);
        TRead r = ReadTga(d);
        ASSERT_FALSE(r.Aborted) << compress;
        ASSERT_TRUE(r.Bmp.HasAlphaChannel());
        TPxBitmap alpha;
        ASSERT_TRUE(MagickAlpha(P("a.tga"), alpha, Dir));
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(r.Bmp.AlphaChannelPtr()->At(x, y), alpha.GetPixel(x, y).r) << x << "," << y;
    }
}

TEST_F(TgaTools, WrittenFilesReadInImageMagick)
{
    struct {
        const char *Name;
        int Bits, Samples;
        bool Compressed, Grey, Alpha;
        int Colours;
        int WantType, WantDepth;
        uint8_t WantDesc;
    } cases[] = {
        {"24 rle", 8, 3, true, false, false, 0, 10, 24, 0x20},
        {"24 raw", 8, 3, false, false, false, 0, 2, 24, 0x20},
        {"32 alpha", 8, 3, true, false, true, 0, 2, 32, 0x28},
        {"8 mapped", 8, 1, true, false, false, 60, 9, 8, 0x20},
        {"8 mapped raw", 8, 1, false, false, false, 60, 1, 8, 0x20},
        {"8 grey", 8, 1, true, true, false, 0, 11, 8, 0x20},
        {"8 grey raw", 8, 1, false, true, false, 0, 3, 8, 0x20},
        {"1 bit", 1, 1, true, false, false, 2, 3, 1, 0x20},
    };
    for (const auto &c : cases) {
        TPxBitmap src = Picture(37, 19, c.Colours, 6);
        if (c.Grey)
            src.ConvertTo(px8gray), src.ConvertTo24Bit();
        if (c.WantDepth == 1)
            for (int y = 0; y < 19; ++y)
                for (int x = 0; x < 37; ++x)
                    src.Row24(y)[x] = (x * 3 + y * 5) % 7 < 3 ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0);
        if (c.Alpha)
            for (int x = 0; x < 37; ++x)
                src.AlphaChannel(255).At(x, 4) = uint8_t(x * 7);
        TIOParams p;
        p.BitsPerSample = c.Bits;
        p.SamplesPerPixel = c.Samples;
        p.TGACompressed = c.Compressed;
        p.TGAGrayLevel = c.Grey;
        std::vector<uint8_t> d = WriteTga(src, p);
        ASSERT_GT(d.size(), 18u + 495 + 26);
        EXPECT_EQ(d[2], c.WantType) << c.Name;
        EXPECT_EQ(d[16], c.WantDepth) << c.Name;
        EXPECT_EQ(d[17], c.WantDesc) << c.Name;
        EXPECT_EQ(d[1], c.Colours > 2 ? 1 : 0) << c.Name;
        Spit(P("w.tga"), d);
        TRead back = ReadTga(d);
        ASSERT_FALSE(back.Aborted) << c.Name;
        // ImageMagick has no reader for 1-bit Targa files.
        if (c.WantDepth != 1) {
            TPxBitmap ref;
            ASSERT_TRUE(MagickPixels(P("w.tga"), ref, Dir)) << c.Name;
            EXPECT_EQ(MaxDiff(back.Bmp, ref), 0) << c.Name;
        } else {
            EXPECT_EQ(back.Bmp.PixelFormat(), px1bit);
        }
        // Colours come back exactly, semi-transparent ones too.
        EXPECT_EQ(MaxDiff(back.Bmp, src), 0) << c.Name;
        if (c.Alpha) {
            TPxBitmap alpha;
            ASSERT_TRUE(MagickAlpha(P("w.tga"), alpha, Dir));
            EXPECT_EQ(alpha.GetPixel(10, 4).r, 70);
            EXPECT_EQ(alpha.GetPixel(10, 5).r, 255);
            ASSERT_TRUE(back.Bmp.HasAlphaChannel());
            EXPECT_EQ(back.Bmp.AlphaChannelPtr()->At(10, 4), 70);
            EXPECT_EQ(back.Bmp.AlphaChannelPtr()->Data, src.AlphaChannelPtr()->Data);
        }
    }
}

TEST(TgaWrite, FourBitReadsBack)
{
    TPxBitmap src = Picture(13, 7, 11, 8);
    TIOParams p;
    p.BitsPerSample = 4;
    p.SamplesPerPixel = 1;
    std::vector<uint8_t> d = WriteTga(src, p);
    EXPECT_EQ(d[16], 4);
    EXPECT_EQ(d[2], 1);
    EXPECT_FALSE(p.TGACompressed);
    TIOParams q;
    TRead r = ReadTga(d, &q);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(MaxDiff(r.Bmp, src), 0);
    EXPECT_EQ(q.BitsPerSample, 4);
}

TEST(TgaWrite, ExtensionFieldsRoundTrip)
{
    TPxBitmap src = Picture(4, 3);
    TIOParams p;
    p.TGAAuthor = std::string(60, 'a'); // longer than the field
    p.TGAImageName = "job";
    p.TGADescriptor = "an id";
    p.TGADate = 45000.5; // 2023-03-15 12:00
    p.TGABackground = PxRGB(10, 20, 30);
    p.TGAGamma = 2.2;
    p.TGAAspectRatio = 1.0;
    p.TGAXPos = 7;
    std::vector<uint8_t> d = WriteTga(src, p);
    const size_t ext = d.size() - 26 - 495;
    EXPECT_EQ(d[ext + 474] | d[ext + 475] << 8, 10000);
    EXPECT_EQ(d[ext + 476] | d[ext + 477] << 8, 10000);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&d[d.size() - 18]), 17), "TRUEVISION-XFILE.");
    TIOParams q;
    TRead r = ReadTga(d, &q);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(q.TGAAuthor, std::string(40, 'a'));
    EXPECT_EQ(q.TGAImageName, "job");
    EXPECT_EQ(q.TGADescriptor, "an id");
    EXPECT_NEAR(q.TGADate, 45000.5, 1e-6);
    EXPECT_EQ(q.TGABackground, PxRGB(10, 20, 30));
    EXPECT_NEAR(q.TGAGamma, 2.2, 1e-9);
    EXPECT_NEAR(q.TGAAspectRatio, 1.0, 1e-9);
    EXPECT_EQ(q.TGAXPos, 7);
    // Without the footer: today, aspect 1 and gamma 2.2.
    std::vector<uint8_t> bare(d.begin(), d.end() - 26 - 495);
    TIOParams b;
    b.TGAGamma = 1;
    ASSERT_FALSE(ReadTga(bare, &b).Aborted);
    EXPECT_EQ(b.TGADate, PxTodayDayCount());
    EXPECT_EQ(b.TGAGamma, 2.2);
    EXPECT_EQ(b.TGAAspectRatio, 1.0);
    EXPECT_EQ(b.TGAAuthor, "");
}

TEST(TgaRead, HandMadeLayouts)
{
    // 16-bit, 3 x 2, bottom-up: bottom row red, green, blue; top row white, black, grey.
    auto c16 = [](int r, int g, int b) {
        int v = (r << 10) | (g << 5) | b;
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8)};
    };
    std::vector<uint8_t> px;
    for (auto v : {c16(31, 0, 0), c16(0, 31, 0), c16(0, 0, 31), c16(31, 31, 31), c16(0, 0, 0), c16(16, 16, 16)})
        px.insert(px.end(), v.begin(), v.end());
    TRead r = ReadTga(Hand(2, 16, 3, 2, 0, px));
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(r.Bmp.GetPixel(0, 1), PxRGB(248, 0, 0));
    EXPECT_EQ(r.Bmp.GetPixel(2, 1), PxRGB(0, 0, 248));
    EXPECT_EQ(r.Bmp.GetPixel(0, 0), PxRGB(248, 248, 248));
    // Right-to-left only: mirrored back, still bottom-up.
    r = ReadTga(Hand(2, 16, 3, 2, 0x10, px));
    EXPECT_EQ(r.Bmp.GetPixel(2, 1), PxRGB(248, 0, 0));
    EXPECT_EQ(r.Bmp.GetPixel(2, 0), PxRGB(248, 248, 248));

    // Run-length 24-bit, 3 x 2 top-down: one run of 4 crossing the row end, then 2 raw.
    std::vector<uint8_t> rle = {0x83, 1, 2, 3, 0x01, 9, 9, 9, 7, 7, 7};
    r = ReadTga(Hand(10, 24, 3, 2, 0x20, rle));
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(r.Bmp.GetPixel(2, 0), PxRGB(3, 2, 1));
    EXPECT_EQ(r.Bmp.GetPixel(0, 1), PxRGB(3, 2, 1));
    EXPECT_EQ(r.Bmp.GetPixel(1, 1), PxRGB(9, 9, 9));
    EXPECT_EQ(r.Bmp.GetPixel(2, 1), PxRGB(7, 7, 7));

    // 32-bit with 8 alpha bits: all 0 drops the alpha channel, all 255 keeps it.
    std::vector<uint8_t> a0 = {1, 2, 3, 0, 4, 5, 6, 0}, a255 = {1, 2, 3, 255, 4, 5, 6, 255};
    r = ReadTga(Hand(2, 32, 2, 1, 0x28, a0));
    ASSERT_FALSE(r.Aborted);
    EXPECT_FALSE(r.Bmp.HasAlphaChannel());
    r = ReadTga(Hand(2, 32, 2, 1, 0x28, a255));
    ASSERT_FALSE(r.Aborted);
    EXPECT_TRUE(r.Bmp.HasAlphaChannel());
    // Without alpha bits in the descriptor the fourth byte is not alpha.
    r = ReadTga(Hand(2, 32, 2, 1, 0x20, {1, 2, 3, 9, 4, 5, 6, 9}));
    EXPECT_FALSE(r.Bmp.HasAlphaChannel());

    // A map of 32-bit entries carries alpha to the pixels.
    std::vector<uint8_t> map = {10, 20, 30, 255, 40, 50, 60, 0};
    r = ReadTga(Hand(1, 8, 2, 1, 0x20, {1, 0}, map, 2, 32));
    ASSERT_FALSE(r.Aborted);
    ASSERT_TRUE(r.Bmp.HasAlphaChannel());
    EXPECT_EQ(r.Bmp.GetPixel(0, 0), PxRGB(60, 50, 40));
    EXPECT_EQ(r.Bmp.AlphaChannelPtr()->At(0, 0), 0);
    EXPECT_EQ(r.Bmp.AlphaChannelPtr()->At(1, 0), 255);
}

TEST(TgaRead, BadFilesAbortWithoutImage)
{
    const std::vector<uint8_t> map3 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::vector<uint8_t> bigMap = Hand(1, 8, 2, 1, 0, {0, 0}, map3, 3);
    bigMap[3] = 0xFE; // first entry 254 + 3 entries
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
    } cases[] = {
        {"header cut", {0, 0, 2, 0, 0}},
        {"type 5", Hand(5, 24, 2, 1, 0, std::vector<uint8_t>(6, 1))},
        {"depth 7", Hand(2, 7, 2, 1, 0, std::vector<uint8_t>(6, 1))},
        {"mapped without map", Hand(1, 8, 2, 1, 0, {0, 1})},
        {"map past 256", bigMap},
        {"index past map", Hand(1, 8, 2, 1, 0, {0, 3}, map3, 3)},
        {"map entry size 8", Hand(1, 8, 2, 1, 0, {0, 0}, map3, 3, 8)},
        {"pixels cut", Hand(2, 24, 4, 4, 0, std::vector<uint8_t>(40, 1))},
        {"rle cut", Hand(10, 24, 4, 4, 0, {0x8F, 1, 2})},
        {"zero width", Hand(2, 24, 0, 4, 0, std::vector<uint8_t>(40, 1))},
        {"rle 1 bit", Hand(11, 1, 8, 1, 0, {0x80, 0xFF})},
        {"grey 24 bits", Hand(3, 24, 1, 1, 0, {1, 2, 3})},
        // Headers claiming far more than the data holds fail before the picture's memory
        // is taken (the fuzz run's memory limit caught a 500 MB allocation for these).
        {"rle claims more than its data", Hand(10, 24, 65535, 2844, 0, {0xFF, 1, 2, 3})},
        {"plain claims more than its data", Hand(2, 24, 60000, 3000, 0, std::vector<uint8_t>(30, 1))},
    };
    for (const auto &c : cases) {
        TRead r = ReadTga(c.Data);
        EXPECT_TRUE(r.Aborted) << c.Name;
        EXPECT_TRUE(r.Bmp.Empty()) << c.Name;
    }
}

TEST(TgaWrite, ComponentRoundTripAndDetection)
{
    TTempDir dir("tgaio");
    TPxBitmap src = Picture(21, 9);
    TPicIO io(&src);
    io.SaveToFile(dir / "a.tga");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(DetectFileFormat(dir / "a.tga"), pxftTGA);
    TPxFileStream f(dir / "a.tga", TPxFileMode::OpenRead);
    EXPECT_TRUE(IsTGAStream(f));
    EXPECT_EQ(f.Position(), 0);
    TPxBitmap back;
    TPicIO in(&back);
    in.LoadFromFile(dir / "a.tga");
    ASSERT_FALSE(in.Aborting);
    EXPECT_EQ(MaxDiff(back, src), 0);
    // A short write aborts.
    TPxMemoryStream s;
    s.SetLimit(100);
    bool ab = false;
    TPxProgressRec pr = PxSilentProgress(&ab);
    TIOParams p;
    WriteTGAImage(s, src, p, pr);
    EXPECT_TRUE(ab);
}
