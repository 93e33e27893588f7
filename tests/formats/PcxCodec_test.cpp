#include <gtest/gtest.h>

#include <cstring>

#include "formats/PcxCodec.h"
#include "formats/PicIO.h"
#include "io_tools.h"

using namespace iotest;

namespace {

struct TRead {
    bool Aborted = false;
    TPxBitmap Bmp;
};

TRead ReadPcx(const std::vector<uint8_t> &d, TIOParams *params = nullptr)
{
    TRead r;
    TIOParams local;
    TIOParams &p = params ? *params : local;
    TPxReadOnlyMemoryStream s(d.data(), d.size());
    TPxProgressRec pr = PxSilentProgress(&r.Aborted);
    ReadPCXImage(s, r.Bmp, p, false, pr, int64_t(d.size()));
    return r;
}

std::vector<uint8_t> WritePcx(const TPxBitmap &b, TIOParams &p)
{
    bool ab = false;
    TPxMemoryStream s;
    TPxProgressRec pr = PxSilentProgress(&ab);
    WritePCXImage(s, b, p, pr);
    EXPECT_FALSE(ab);
    return s.Data();
}

// A header for hand-made files.
std::vector<uint8_t> Header(int bpp, int planes, int w, int h, int bpl, int encoding = 1, int dpiX = 72,
                            int dpiY = 72)
{
    std::vector<uint8_t> d(128, 0);
    d[0] = 10;
    d[1] = 5;
    d[2] = uint8_t(encoding);
    d[3] = uint8_t(bpp);
    d[8] = uint8_t(w - 1);
    d[10] = uint8_t(h - 1);
    d[12] = uint8_t(dpiX);
    d[13] = uint8_t(dpiX >> 8);
    d[14] = uint8_t(dpiY);
    d[15] = uint8_t(dpiY >> 8);
    d[65] = uint8_t(planes);
    d[66] = uint8_t(bpl);
    return d;
}

TPxBitmap BlackWhite(int w, int h)
{
    TPxBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = ((x * 3 + y * 5) % 7 < 3) ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0);
    return b;
}

} // namespace

class PcxTools : public ::testing::Test {
protected:
    TTempDir Dir{"pcx"};
    std::string P(const std::string &n) const { return Dir / n; }
};

TEST_F(PcxTools, FilesFromImageMagickRead)
{
    struct {
        const char *Name;
        std::vector<std::string> Args;
        int Colours;
        int Planes;
        bool Alpha;
    } cases[] = {
        {"24 rle", {}, 0, 3, false},
        {"24 raw", {"-compress", "None"}, 0, 3, false},
        {"8 palette", {"-type", "Palette"}, 50, 1, false},
        {"8 palette odd width", {"-type", "Palette"}, 200, 1, false},
        {"32 alpha", {"-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel"}, 0, 4, true},
    };
    for (const auto &c : cases) {
        TPxBitmap src = Picture(c.Colours == 200 ? 41 : 40, 17, c.Colours, 2);
        WritePPM(P("s.ppm"), src);
        std::vector<std::string> argv = {"convert", P("s.ppm")};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        argv.push_back(P("m.pcx"));
        ASSERT_EQ(RunTool(argv), 0) << c.Name;
        std::vector<uint8_t> d = Slurp(P("m.pcx"));
        ASSERT_GT(d.size(), 128u);
        EXPECT_EQ(d[65], c.Planes) << c.Name;
        TIOParams p;
        TRead r = ReadPcx(d, &p);
        ASSERT_FALSE(r.Aborted) << c.Name;
        TPxBitmap ref;
        ASSERT_TRUE(MagickPixels(P("m.pcx"), ref, Dir)) << c.Name;
        EXPECT_EQ(MaxDiff(r.Bmp, ref), 0) << c.Name;
        EXPECT_EQ(MaxDiff(r.Bmp, src), 0) << c.Name;
        EXPECT_EQ(r.Bmp.HasAlphaChannel(), c.Alpha) << c.Name;
        EXPECT_EQ(p.SamplesPerPixel, c.Planes) << c.Name;
    }
}

TEST_F(PcxTools, WrittenFilesReadInImageMagick)
{
    struct {
        const char *Name;
        int Bits, Samples;
        bool Compressed;
        int Colours; // -1 black and white
        int W;
        int WantBpp, WantPlanes, WantBpl;
    } cases[] = {
        {"24 rle", 8, 3, true, 0, 33, 8, 3, 34},   {"24 raw", 8, 3, false, 0, 32, 8, 3, 32},
        {"8 rle odd", 8, 1, true, 70, 31, 8, 1, 32}, {"8 raw", 8, 1, false, 70, 30, 8, 1, 30},
        {"4 rle", 4, 1, true, 13, 27, 4, 1, 14},   {"4 raw", 4, 1, false, 9, 20, 4, 1, 10},
        {"1 rle", 1, 1, true, -1, 45, 1, 1, 6},    {"1 raw", 1, 1, false, -1, 16, 1, 1, 2},
    };
    for (const auto &c : cases) {
        TPxBitmap src = c.Colours < 0 ? BlackWhite(c.W, 11) : Picture(c.W, 11, c.Colours, 7);
        TIOParams p;
        p.BitsPerSample = c.Bits;
        p.SamplesPerPixel = c.Samples;
        p.PCXCompression = c.Compressed;
        p.SetDpi(150);
        std::vector<uint8_t> d = WritePcx(src, p);
        ASSERT_GT(d.size(), 128u);
        EXPECT_EQ(d[3], c.WantBpp) << c.Name;
        EXPECT_EQ(d[65], c.WantPlanes) << c.Name;
        EXPECT_EQ(d[66] | d[67] << 8, c.WantBpl) << c.Name;
        EXPECT_EQ(d[2], c.Compressed ? 1 : 0) << c.Name;
        Spit(P("w.pcx"), d);
        TPxBitmap ref = src;
        if (c.Bits == 1 && !c.Compressed) {
            // No tool here reads raw 1-bit lines (netpbm refuses encoding 0); ours below.
        } else if (c.Bits == 1) {
            // ImageMagick takes a set bit of a 1-bit PCX as black whatever the palette says;
            // netpbm follows the palette (and the common reading, 1 white).
            std::string ppm;
            ASSERT_EQ(RunTool({"pcxtoppm", P("w.pcx")}, &ppm), 0) << c.Name;
            Spit(P("n.ppm"), std::vector<uint8_t>(ppm.begin(), ppm.end()));
            ASSERT_TRUE(ReadPNM(P("n.ppm"), ref)) << c.Name;
        } else {
            ASSERT_TRUE(MagickPixels(P("w.pcx"), ref, Dir)) << c.Name;
        }
        EXPECT_EQ(MaxDiff(ref, src), 0) << c.Name;
        TIOParams q;
        TRead back = ReadPcx(d, &q);
        ASSERT_FALSE(back.Aborted) << c.Name;
        EXPECT_EQ(MaxDiff(back.Bmp, src), 0) << c.Name;
        EXPECT_EQ(q.DpiX, 150);
        std::string info;
        RunTool({"identify", "-format", "%x", P("w.pcx")}, &info);
        EXPECT_NE(info.find("150"), std::string::npos) << c.Name << " " << info;
    }
}

TEST_F(PcxTools, OneAndFourBitFilesFromNetpbmRead)
{
    struct {
        const char *Name;
        std::vector<std::string> Args;
        int Colours; // -1 black and white
        int WantBpp, WantPlanes, WantBits;
    } cases[] = {
        {"1 bit", {}, -1, 1, 1, 1},
        {"4 bit packed", {"-packed"}, 12, 4, 1, 4},
        {"16 colours in 4 planes", {}, 14, 1, 4, 4},
    };
    for (const auto &c : cases) {
        TPxBitmap src = c.Colours < 0 ? BlackWhite(29, 13) : Picture(29, 13, c.Colours, 8);
        WritePPM(P("s.ppm"), src);
        std::vector<std::string> argv = {"ppmtopcx"};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        argv.push_back(P("s.ppm"));
        std::string out;
        ASSERT_EQ(RunTool(argv, &out), 0) << c.Name;
        std::vector<uint8_t> d(out.begin(), out.end());
        ASSERT_GT(d.size(), 128u);
        EXPECT_EQ(d[3], c.WantBpp) << c.Name;
        EXPECT_EQ(d[65], c.WantPlanes) << c.Name;
        TIOParams p;
        TRead r = ReadPcx(d, &p);
        ASSERT_FALSE(r.Aborted) << c.Name;
        EXPECT_EQ(MaxDiff(r.Bmp, src), 0) << c.Name;
        EXPECT_EQ(p.BitsPerSample, c.WantBits) << c.Name;
        EXPECT_EQ(r.Bmp.PixelFormat(), c.Colours < 0 ? px1bit : px24bit) << c.Name;
    }
}

TEST_F(PcxTools, CutPaletteFilesFailAndKeepThePicture)
{
    TPxBitmap src = Picture(61, 37, 150, 4);
    WritePPM(P("s.ppm"), src);
    ASSERT_EQ(RunTool({"convert", P("s.ppm"), "-type", "Palette", P("m.pcx")}), 0);
    const std::vector<uint8_t> good = Slurp(P("m.pcx"));
    ASSERT_EQ(good[good.size() - 769], 12);
    std::vector<std::vector<uint8_t>> bad;
    for (size_t cut : {size_t(1), size_t(100), size_t(768), size_t(769), good.size() / 3})
        bad.emplace_back(good.begin(), good.end() - long(cut));
    std::vector<uint8_t> unmarked = good;
    unmarked[good.size() - 769] = 0;
    bad.push_back(unmarked);
    for (size_t i = 0; i < bad.size(); ++i) {
        Spit(P("cut.pcx"), bad[i]);
        TPxBitmap pic(3, 3);
        pic.Fill(PxRGB(1, 2, 3));
        TPicIO io(&pic);
        io.LoadFromFile(P("cut.pcx"));
        EXPECT_TRUE(io.Aborting) << i;
        EXPECT_EQ(pic.Width(), 3) << i;
        EXPECT_EQ(pic.GetPixel(2, 2), PxRGB(1, 2, 3)) << i;
    }
    // The whole file still reads as ImageMagick reads it.
    TPxBitmap pic;
    TPicIO io(&pic);
    io.LoadFromFile(P("m.pcx"));
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(MaxDiff(pic, src), 0);
}

TEST(PcxLine, RunsAndLiterals)
{
    struct {
        const char *Name;
        std::vector<uint8_t> In;
        std::vector<uint8_t> Want;
    } cases[] = {
        {"lone high value", {0xC5, 1}, {0xC1, 0xC5, 1}},
        {"pair", {7, 7}, {0xC2, 7}},
        {"odd count padded", {1, 2, 3}, {1, 2, 3, 0}},
        {"literal below C0", {0xBF, 0x00}, {0xBF, 0x00}},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> out(c.In.size() * 2 + 1);
        size_t n = EncodePCXLine(out.data(), c.In.data(), int(c.In.size()), 1);
        out.resize(n);
        EXPECT_EQ(out, c.Want) << c.Name;
    }
    std::vector<uint8_t> hundred(100, 9), out(201);
    out.resize(EncodePCXLine(out.data(), hundred.data(), 100, 1));
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 9, 0xC0 | 37, 9}));
    // Every second byte.
    std::vector<uint8_t> inter = {5, 1, 5, 2, 6, 3, 6, 4}, o2(9);
    o2.resize(EncodePCXLine(o2.data(), inter.data(), 4, 2));
    EXPECT_EQ(o2, (std::vector<uint8_t>{0xC2, 5, 0xC2, 6}));
}

TEST(PcxRead, HandMadeLayouts)
{
    // 16-colour EGA: 1 bit, 4 planes, 8 pixels, raw; pixel x has index x + 8 (plane 3 set).
    std::vector<uint8_t> d = Header(1, 4, 8, 1, 2, 0, 0, 150);
    for (int i = 0; i < 16; ++i)
        d[size_t(16 + i * 3)] = uint8_t(i * 16), d[size_t(17 + i * 3)] = uint8_t(i), d[size_t(18 + i * 3)] = 5;
    const uint8_t planes[4][2] = {{0x55, 0}, {0x33, 0}, {0x0F, 0}, {0xFF, 0}};
    for (auto &pl : planes)
        d.insert(d.end(), pl, pl + 2);
    TIOParams p;
    TRead r = ReadPcx(d, &p);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(p.BitsPerSample, 4);
    EXPECT_EQ(p.SamplesPerPixel, 1);
    EXPECT_EQ(r.Bmp.PixelFormat(), px24bit);
    for (int x = 0; x < 8; ++x) {
        // Bit 7 is pixel 0: plane bits give index 8 + (7 - x) reversed per plane pattern.
        int v = 0;
        for (int n = 0; n < 4; ++n)
            v |= ((planes[n][0] >> (7 - x)) & 1) << n;
        EXPECT_EQ(r.Bmp.GetPixel(x, 0), PxRGB(uint8_t(v * 16), uint8_t(v), 5)) << x;
    }
    // A resolution of 0 on one axis gives the default on both.
    EXPECT_EQ(p.DpiX, kPxDefaultDpi);
    EXPECT_EQ(p.DpiY, kPxDefaultDpi);

    // 24-bit, 3 x 2, bpl 4: a run of 7 crosses from the red line into green, the last
    // literal of row 0 goes on to row 1, and runs cross the lines of row 1.
    d = Header(8, 3, 3, 2, 4);
    const std::vector<uint8_t> data = {0xC7, 50, 60, 0, 70, 80, 90, 0, 0xC4, 1, 0xC4, 2, 0xC4, 3};
    d.insert(d.end(), data.begin(), data.end());
    r = ReadPcx(d);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(r.Bmp.GetPixel(0, 0), PxRGB(50, 50, 0));
    EXPECT_EQ(r.Bmp.GetPixel(1, 0), PxRGB(50, 50, 70));
    EXPECT_EQ(r.Bmp.GetPixel(2, 0), PxRGB(50, 50, 80));
    EXPECT_EQ(r.Bmp.GetPixel(0, 1), PxRGB(0, 1, 2));
    EXPECT_EQ(r.Bmp.GetPixel(2, 1), PxRGB(1, 2, 3));
}

TEST(PcxRead, BadFilesAbortWithoutImage)
{
    auto with = [](std::vector<uint8_t> d, std::vector<uint8_t> tail) {
        d.insert(d.end(), tail.begin(), tail.end());
        return d;
    };
    std::vector<uint8_t> bad10 = Header(8, 3, 2, 2, 2);
    bad10[0] = 11;
    std::vector<uint8_t> enc2 = Header(8, 3, 2, 2, 2);
    enc2[2] = 2;
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
    } cases[] = {
        {"short header", std::vector<uint8_t>(60, 10)},
        {"manufacturer", with(bad10, std::vector<uint8_t>(12, 1))},
        {"encoding 2", with(enc2, std::vector<uint8_t>(12, 1))},
        {"16 bits", with(Header(16, 1, 2, 2, 4), std::vector<uint8_t>(12, 1))},
        {"2 planes", with(Header(8, 2, 2, 2, 2), std::vector<uint8_t>(12, 1))},
        {"line too short", with(Header(8, 3, 9, 2, 4), std::vector<uint8_t>(80, 1))},
        {"data cut", with(Header(8, 3, 4, 4, 4), std::vector<uint8_t>(20, 1))},
        {"run cut", with(Header(8, 3, 4, 4, 4), {0xC2, 1, 0xC5})},
        {"no end palette", with(Header(8, 1, 4, 4, 4), std::vector<uint8_t>(16, 1))},
        // Sixteen pixel bytes and a palette of 768 bytes, but no marker 12 before it.
        {"palette without its marker", with(Header(8, 1, 4, 4, 4, 0), std::vector<uint8_t>(16 + 1 + 768, 1))},
    };
    for (const auto &c : cases) {
        TRead r = ReadPcx(c.Data);
        EXPECT_TRUE(r.Aborted) << c.Name;
        EXPECT_TRUE(r.Bmp.Empty()) << c.Name;
    }
}

TEST(PcxWrite, TransparentPixelsGoOverWhiteAndTheSourceStays)
{
    TPxBitmap src(4, 4);
    src.Fill(PxRGB(0, 0, 0));
    src.AlphaChannel(255).At(1, 2) = 0;
    TIOParams p;
    std::vector<uint8_t> d = WritePcx(src, p);
    TRead r = ReadPcx(d);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(r.Bmp.GetPixel(1, 2), PxRGB(255, 255, 255));
    EXPECT_EQ(r.Bmp.GetPixel(0, 0), PxRGB(0, 0, 0));
    ASSERT_TRUE(src.HasAlphaChannel());
    EXPECT_EQ(src.AlphaChannelPtr()->At(1, 2), 0);
}

class DcxTools : public PcxTools {};

TEST_F(DcxTools, PagesFromImageMagickRead)
{
    std::vector<TPxBitmap> pics = {Picture(20, 10, 0, 1), Picture(13, 17, 30, 2), Picture(8, 8, 0, 3)};
    std::vector<std::string> argv = {"convert"};
    for (size_t i = 0; i < pics.size(); ++i) {
        WritePPM(P("p" + std::to_string(i) + ".ppm"), pics[i]);
        argv.push_back(P("p" + std::to_string(i) + ".ppm"));
    }
    argv.push_back(P("m.dcx"));
    ASSERT_EQ(RunTool(argv), 0);
    TPxFileStream f(P("m.dcx"), TPxFileMode::OpenRead);
    EXPECT_TRUE(IsDCXStream(f));
    EXPECT_EQ(CountDCXPages(f), 3);
    EXPECT_EQ(f.Position(), 0);
    for (int i = 0; i < 4; ++i) {
        TPxBitmap b;
        TIOParams p;
        p.DCXImageIndex = i;
        bool ab = false;
        TPxProgressRec pr = PxSilentProgress(&ab);
        f.SetPosition(0);
        ReadDCXPage(f, b, p, false, pr);
        ASSERT_FALSE(ab) << i;
        const int want = std::min(i, 2); // past the end: the last page
        EXPECT_EQ(p.DCXImageIndex, want);
        EXPECT_EQ(MaxDiff(b, pics[size_t(want)]), 0) << i;
    }
    TPxBitmap viaIO;
    TPicIO io(&viaIO);
    io.Params.DCXImageIndex = 1;
    io.LoadFromFile(P("m.dcx"));
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(MaxDiff(viaIO, pics[1]), 0);
}

TEST_F(DcxTools, InsertedPagesReadInImageMagick)
{
    std::vector<TPxBitmap> pics = {Picture(20, 10, 0, 1), Picture(13, 17, 30, 2), Picture(8, 8, 0, 3),
                                   Picture(9, 5, 5, 4)};
    TPxMemoryStream s;
    bool ab = false;
    TPxProgressRec pr = PxSilentProgress(&ab);
    // Appends three pages, then puts the fourth in front of the old second.
    for (int i = 0; i < 3; ++i) {
        TIOParams p;
        p.DCXImageIndex = i;
        WriteDCXPage(s, pics[size_t(i)], p, pr);
    }
    TIOParams p;
    p.DCXImageIndex = 1;
    WriteDCXPage(s, pics[3], p, pr);
    ASSERT_FALSE(ab);
    s.SetPosition(0);
    EXPECT_EQ(CountDCXPages(s), 4);
    Spit(P("w.dcx"), s.Data());
    std::string n;
    RunTool({"identify", "-format", "%n\n", P("w.dcx")}, &n);
    EXPECT_EQ(n.substr(0, n.find('\n')), "4");
    const int order[4] = {0, 3, 1, 2};
    for (int i = 0; i < 4; ++i) {
        TPxBitmap ref;
        ASSERT_TRUE(MagickPixels(P("w.dcx") + "[" + std::to_string(i) + "]", ref, Dir)) << i;
        EXPECT_EQ(MaxDiff(ref, pics[size_t(order[i])]), 0) << i;
    }
    // A stream that is not DCX is left alone.
    TPxMemoryStream other(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8});
    WriteDCXPage(other, pics[0], p, pr);
    EXPECT_TRUE(ab);
    EXPECT_EQ(other.Data(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(DcxTools, SavingADcxFileWritesThePageAskedFor)
{
    TPxBitmap src = Picture(15, 9, 20);
    TPicIO io(&src);
    io.Params.DCXImageIndex = 2;
    io.SaveToFile(P("s.dcx"));
    ASSERT_FALSE(io.Aborting);
    TPxFileStream f(P("s.dcx"), TPxFileMode::OpenRead);
    EXPECT_EQ(CountDCXPages(f), 1);
    TPxBitmap ref;
    ASSERT_TRUE(MagickPixels(P("s.dcx"), ref, Dir));
    EXPECT_EQ(MaxDiff(ref, src), 0);
    EXPECT_EQ(DetectFileFormat(P("s.dcx")), pxftDCX);
}

TEST(DcxRead, TableOffsetPastTheEndIsNotDcx)
{
    std::vector<uint8_t> d = {0xB1, 0x68, 0xDE, 0x3A, 12, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0};
    TPxReadOnlyMemoryStream s(d.data(), d.size());
    EXPECT_FALSE(IsDCXStream(s));
    TPxBitmap b;
    TIOParams p;
    bool ab = false;
    TPxProgressRec pr = PxSilentProgress(&ab);
    ReadDCXPage(s, b, p, false, pr);
    EXPECT_TRUE(ab);
    EXPECT_TRUE(b.Empty());
}
