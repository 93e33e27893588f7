#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "formats/GifCodec.h"
#include "formats/GifLzw.h"
#include "formats/PicIO.h"
#include "io_tools.h"

using namespace iotest;

namespace {

// An independent LZW encoder (a map of strings), which can leave out the clear code when
// the table is full, as some encoders do.
std::vector<uint8_t> ReferenceLZW(const std::vector<uint8_t> &px, int mcs, bool deferredClear)
{
    const int clear = 1 << mcs, eoi = clear + 1;
    std::map<std::pair<int, int>, int> dict;
    int next = clear + 2, width = mcs + 1;
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int n = 0;
    auto put = [&](int code) {
        acc |= uint32_t(code) << n;
        n += width;
        while (n >= 8) {
            out.push_back(uint8_t(acc));
            acc >>= 8;
            n -= 8;
        }
    };
    put(clear);
    int cur = px[0];
    for (size_t i = 1; i < px.size(); ++i) {
        auto it = dict.find({cur, px[i]});
        if (it != dict.end()) {
            cur = it->second;
            continue;
        }
        put(cur);
        if (next < 4096) {
            dict[{cur, px[i]}] = next++;
            if (next > (1 << width) - 0 && width < 12)
                ++width;
        } else if (!deferredClear) {
            put(clear);
            dict.clear();
            next = clear + 2;
            width = mcs + 1;
        }
        cur = px[i];
    }
    put(cur);
    put(eoi);
    if (n)
        out.push_back(uint8_t(acc));
    return out;
}

std::vector<uint8_t> Noise(size_t n, int range, uint32_t seed, int runs = 1)
{
    std::vector<uint8_t> v(n);
    uint32_t s = seed;
    for (size_t i = 0; i < n;) {
        s = s * 1664525u + 1013904223u;
        uint8_t x = uint8_t((s >> 24) % unsigned(range));
        for (int r = 0; r < runs && i < n; ++r)
            v[i++] = x;
    }
    return v;
}

// A GIF put together by hand: one global table, optional control extension, one image.
struct TGifBuild {
    std::vector<TRGB> Global;
    int Transparent = -1;
    int Delay = 0;
    int W = 4, H = 4;
    int CodeSize = 2;
    std::vector<uint8_t> Codes; // bare code stream
    bool Terminate = true;
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> d = {'G', 'I', 'F', '8', '9', 'a', uint8_t(W), 0, uint8_t(H), 0, 0, 0, 0};
        if (!Global.empty()) {
            int bits = 1;
            while ((1 << bits) < int(Global.size()))
                ++bits;
            d[10] = uint8_t(0x80 | (bits - 1));
            for (int i = 0; i < (1 << bits); ++i) {
                TRGB c = i < int(Global.size()) ? Global[size_t(i)] : TRGB{};
                d.insert(d.end(), {c.r, c.g, c.b});
            }
        }
        if (Transparent >= 0)
            d.insert(d.end(), {0x21, 0xF9, 4, 1, uint8_t(Delay), uint8_t(Delay >> 8), uint8_t(Transparent), 0});
        d.insert(d.end(), {',', 0, 0, 0, 0, uint8_t(W), 0, uint8_t(H), 0, 0, uint8_t(CodeSize)});
        for (size_t i = 0; i < Codes.size(); i += 255) {
            size_t n = std::min<size_t>(255, Codes.size() - i);
            d.push_back(uint8_t(n));
            d.insert(d.end(), Codes.begin() + long(i), Codes.begin() + long(i + n));
        }
        if (Terminate)
            d.insert(d.end(), {0, ';'});
        return d;
    }
};

struct TReadResult {
    bool Aborted = false;
    int Frames = 0;
    TPxBitmap Bmp;
};

TReadResult ReadGif(const std::vector<uint8_t> &d, int index = 0, TIOParams *out = nullptr,
                    bool paramsOnly = false)
{
    TReadResult r;
    TIOParams local;
    TIOParams &p = out ? *out : local;
    p.GIFImageIndex = index;
    TPxReadOnlyMemoryStream s(d.data(), d.size());
    TPxProgressRec pr = PxSilentProgress(&r.Aborted);
    ReadGIFImage(s, r.Bmp, r.Frames, p, pr, paramsOnly, false);
    return r;
}

std::vector<uint8_t> WriteGif(const TPxBitmap &b, TIOParams &p, bool *aborted = nullptr)
{
    bool ab = false;
    TPxMemoryStream s;
    TPxProgressRec pr = PxSilentProgress(&ab);
    WriteGIFImage(s, b, p, pr);
    if (aborted)
        *aborted = ab;
    return s.Data();
}

} // namespace

TEST(GifLzw, RoundTripsAndMatchesAnIndependentEncoder)
{
    struct {
        const char *Name;
        size_t Count;
        int Range, CodeSize, Runs;
    } cases[] = {
        {"one pixel", 1, 2, 2, 1},       {"tiny", 7, 4, 2, 1},
        {"noise 8 bit", 70000, 256, 8, 1}, {"runs", 50000, 16, 4, 40},
        {"two colours", 30000, 2, 2, 3},   {"one value long", 100000, 1, 2, 1},
        {"many clears", 300000, 256, 8, 2},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> px = Noise(c.Count, c.Range, uint32_t(c.Count));
        if (c.Runs > 1)
            px = Noise(c.Count, c.Range, 7, c.Runs);
        std::vector<uint8_t> codes = GIFLZWEncodeBuffer(px.data(), px.size(), c.CodeSize);
        std::vector<uint8_t> back(px.size(), 0xEE);
        ASSERT_TRUE(GIFLZWDecodeBuffer(codes.data(), codes.size(), c.CodeSize, back.data(), back.size())) << c.Name;
        EXPECT_EQ(back, px) << c.Name;
        // Our encoder builds the same strings as a plain dictionary encoder.
        EXPECT_EQ(codes, ReferenceLZW(px, c.CodeSize, false)) << c.Name;
    }
}

TEST(GifLzw, DeferredClearCodeDecodes)
{
    // Noise fills the 4096-entry table long before the end; the encoder never clears.
    std::vector<uint8_t> px = Noise(60000, 256, 3);
    std::vector<uint8_t> codes = ReferenceLZW(px, 8, true);
    std::vector<uint8_t> back(px.size());
    ASSERT_TRUE(GIFLZWDecodeBuffer(codes.data(), codes.size(), 8, back.data(), back.size()));
    EXPECT_EQ(back, px);
}

TEST(GifLzw, BadCodeStreamsFail)
{
    std::vector<uint8_t> px = Noise(5000, 4, 9);
    std::vector<uint8_t> good = GIFLZWEncodeBuffer(px.data(), px.size(), 2);
    std::vector<uint8_t> out(px.size());
    struct {
        const char *Name;
        std::vector<uint8_t> Codes;
        int CodeSize;
    } cases[] = {
        {"cut in half", std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2)), 2},
        {"empty", {}, 2},
        // clear (4), then 0, then code 7 while the next free code is 6.
        {"code past next", {0xC4, 0x01, 0x00}, 2},
        {"end code early", {0x04 | (5 << 3), 0x00}, 2},
        {"code size 1", good, 1},
        {"code size 9", good, 9},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(GIFLZWDecodeBuffer(c.Codes.data(), c.Codes.size(), c.CodeSize, out.data(), out.size())) << c.Name;
}

TEST(GifLzw, StreamDecoderRestoresPositionOnFailure)
{
    std::vector<uint8_t> px = Noise(1000, 4, 1);
    TPxMemoryStream s;
    TPxProgressRec pr;
    ASSERT_TRUE(GIFLZWEncode(s, 2, px.data(), px.size(), pr));
    s.Data().push_back(';');
    // Every data sub-block is 254 bytes but the last.
    const std::vector<uint8_t> &d = s.Data();
    size_t at = 0;
    std::vector<size_t> lens;
    while (d[at] != 0) {
        lens.push_back(d[at]);
        at += d[at] + 1;
    }
    ASSERT_GE(lens.size(), 1u);
    for (size_t i = 0; i + 1 < lens.size(); ++i)
        EXPECT_EQ(lens[i], 254u);
    EXPECT_LE(lens.back(), 254u);

    s.SetPosition(0);
    std::vector<uint8_t> back(px.size());
    ASSERT_TRUE(GIFLZWDecode(s, 2, back.data(), back.size(), pr));
    EXPECT_EQ(back, px);
    EXPECT_EQ(s.Position(), int64_t(at + 1));
    // Asking for more pixels than the data holds fails and leaves the stream where it was.
    s.SetPosition(0);
    std::vector<uint8_t> more(px.size() + 10);
    EXPECT_FALSE(GIFLZWDecode(s, 2, more.data(), more.size(), pr));
    EXPECT_EQ(s.Position(), 0);
}

TEST(GifRead, BadFilesAbortWithoutImage)
{
    const std::vector<TRGB> four = {PxRGB(1, 2, 3), PxRGB(9, 9, 9), PxRGB(200, 0, 0), PxRGB(0, 0, 200)};
    std::vector<uint8_t> px = Noise(16, 4, 5);
    std::vector<uint8_t> px8 = Noise(16, 8, 5);
    px8[3] = 7;
    auto base = [&] {
        TGifBuild g;
        g.Global = four;
        g.Codes = GIFLZWEncodeBuffer(px.data(), px.size(), 2);
        return g;
    };
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
    } cases[3 + 6];
    size_t n = 0;
    cases[n++] = {"not gif", {'G', 'I', 'X', '8', '9', 'a', 4, 0, 4, 0, 0, 0, 0, ';'}};
    cases[n++] = {"header cut", {'G', 'I', 'F', '8', '9'}};
    {
        TGifBuild g = base();
        std::vector<uint8_t> d = g.Bytes();
        cases[n++] = {"global table cut", std::vector<uint8_t>(d.begin(), d.begin() + 17)};
        g.Transparent = 4;
        g.Global.resize(3); // table of 4 entries, transparent index 4
        cases[n++] = {"transparent past table", g.Bytes()};
    }
    {
        TGifBuild g = base();
        g.Global.clear();
        cases[n++] = {"no colour table", g.Bytes()};
    }
    {
        TGifBuild g = base();
        g.Codes = GIFLZWEncodeBuffer(px8.data(), px8.size(), 3);
        g.CodeSize = 3; // indices up to 7 with a 4-entry table
        cases[n++] = {"index past table", g.Bytes()};
    }
    {
        TGifBuild g = base();
        std::vector<uint8_t> d = g.Bytes();
        d.resize(d.size() - 5);
        cases[n++] = {"data cut", d};
    }
    {
        TGifBuild g = base();
        g.W = 0;
        cases[n++] = {"zero width", g.Bytes()};
    }
    {
        TGifBuild g = base();
        g.CodeSize = 12;
        cases[n++] = {"code size 12", g.Bytes()};
    }
    for (size_t i = 0; i < n; ++i) {
        TReadResult r = ReadGif(cases[i].Data);
        EXPECT_TRUE(r.Aborted) << cases[i].Name;
        EXPECT_TRUE(r.Bmp.Empty()) << cases[i].Name;
    }
    // The same through the component: the picture that was there stays.
    TPxBitmap keep = Picture(3, 3);
    TPicIO io(&keep);
    io.LoadFromBuffer(cases[5].Data.data(), cases[5].Data.size(), pxftGIF);
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(MaxDiff(keep, Picture(3, 3)), 0);
}

TEST(GifRead, BlackAndWhiteIsOneBitAndTransparencyGoesToAlpha)
{
    std::vector<uint8_t> px = Noise(6 * 5, 2, 11);
    TGifBuild g;
    g.W = 6;
    g.H = 5;
    g.Global = {PxRGB(0, 0, 0), PxRGB(255, 255, 255)};
    g.Codes = GIFLZWEncodeBuffer(px.data(), px.size(), 2);
    TReadResult r = ReadGif(g.Bytes());
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(r.Bmp.PixelFormat(), px1bit);
    EXPECT_FALSE(r.Bmp.HasAlphaChannel());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(r.Bmp.GetPixel(i % 6, i / 6), px[size_t(i)] ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0));

    g.Transparent = 1;
    g.Delay = 35;
    TIOParams p;
    r = ReadGif(g.Bytes(), 0, &p);
    ASSERT_FALSE(r.Aborted);
    ASSERT_TRUE(r.Bmp.HasAlphaChannel());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(r.Bmp.AlphaChannelPtr()->At(i % 6, i / 6), px[size_t(i)] ? 0 : 255);
    EXPECT_EQ(p.GIFDelayTime, 35);
    EXPECT_EQ(p.GIFTransparentColor, PxRGB(255, 255, 255));
    EXPECT_FALSE(p.GIFTransparent); // it lives in the alpha channel now
    EXPECT_EQ(p.BitsPerSample, 1);
    EXPECT_EQ(p.ColorMapCount, 2);
}

TEST(GifRead, NativeFormatGivesPaletteBitmap)
{
    std::vector<uint8_t> px = Noise(16, 4, 2);
    TGifBuild g;
    g.Global = {PxRGB(1, 2, 3), PxRGB(9, 9, 9), PxRGB(200, 0, 0), PxRGB(0, 0, 200)};
    g.Codes = GIFLZWEncodeBuffer(px.data(), px.size(), 2);
    TIOParams p;
    p.NativePixelFormat = true;
    TReadResult r = ReadGif(g.Bytes(), 0, &p);
    ASSERT_FALSE(r.Aborted);
    ASSERT_EQ(r.Bmp.PixelFormat(), px8pal);
    ASSERT_EQ(r.Bmp.Palette.size(), 4u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r.Bmp.Scanline(i / 4)[i % 4], px[size_t(i)]);
    p.NativePixelFormat = false;
    r = ReadGif(g.Bytes(), 0, &p);
    ASSERT_EQ(r.Bmp.PixelFormat(), px24bit);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(r.Bmp.GetPixel(i % 4, i / 4), g.Global[px[size_t(i)]]);
}

namespace {
class GifTools : public ::testing::Test {
protected:
    TTempDir Dir{"gif"};
    std::string P(const std::string &n) const { return Dir / n; }
    // Three frames of different sizes and delays, the second transparent, made by the tools.
    std::string Animation()
    {
        for (int i = 0; i < 3; ++i)
            WritePPM(P("f" + std::to_string(i) + ".ppm"), Picture(20 + i * 4, 16 - i * 3, 6 + i, uint32_t(i + 1)));
        EXPECT_EQ(RunTool({"convert", "-delay", "10", P("f0.ppm"), "-delay", "20", P("f1.ppm"), "-delay", "30",
                           P("f2.ppm"), P("raw.gif")}),
                  0);
        // gifsicle: offset the last frame and make a colour of the second transparent.
        TPxBitmap f1 = Picture(24, 13, 7, 2);
        TRGB t = f1.GetPixel(0, 0);
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%02X%02X%02X", t.r, t.g, t.b);
        EXPECT_EQ(RunTool({"gifsicle", "--no-warnings", P("raw.gif"), "#0", "-t", hex, "#1", "--position", "3,2", "#2",
                           "-o", P("anim.gif")}),
                  0);
        return P("anim.gif");
    }
};
} // namespace

TEST_F(GifTools, AnimatedFramesReadOneByOneAsImageMagickSees)
{
    const std::string file = Animation();
    std::vector<uint8_t> d = Slurp(file);
    std::string info;
    RunTool({"gifsicle", "--info", file}, &info);
    ASSERT_NE(info.find("3 images"), std::string::npos) << info;
    EXPECT_EQ(CountGIFFramesInFile(file), 3);
    const int delays[3] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        TIOParams p;
        TReadResult r = ReadGif(d, i, &p);
        ASSERT_FALSE(r.Aborted) << i;
        EXPECT_EQ(r.Frames, 3);
        EXPECT_EQ(p.GIFImageCount, 3);
        EXPECT_EQ(p.GIFDelayTime, delays[i]) << i;
        EXPECT_EQ(r.Bmp.HasAlphaChannel(), i == 1) << i;
        EXPECT_EQ(p.GIFXPos, i == 2 ? 3 : 0);
        TPxBitmap ref;
        ASSERT_EQ(RunTool({"convert", file + "[" + std::to_string(i) + "]", "+repage", "-alpha", "off", "ppm:" + P("ref.ppm")}), 0);
        ASSERT_TRUE(ReadPNM(P("ref.ppm"), ref));
        ASSERT_EQ(ref.Width(), r.Bmp.Width()) << i;
        ASSERT_EQ(ref.Height(), r.Bmp.Height()) << i;
        for (int y = 0; y < ref.Height(); ++y)
            for (int x = 0; x < ref.Width(); ++x)
                if (!r.Bmp.HasAlphaChannel() || r.Bmp.AlphaChannelPtr()->At(x, y) == 255) {
                    ASSERT_EQ(r.Bmp.GetPixel(x, y), ref.GetPixel(x, y)) << i << " " << x << "," << y;
                }
    }
    // Past the last frame: nothing read.
    TReadResult past = ReadGif(d, 3);
    EXPECT_TRUE(past.Aborted);
    EXPECT_EQ(past.Frames, 3);
}

TEST_F(GifTools, ComposedFramesMatchImageMagickCoalesce)
{
    const std::string file = Animation();
    ASSERT_EQ(RunTool({"convert", file, "-coalesce", "-alpha", "off", P("co_%d.ppm")}), 0);
    for (int i = 0; i < 3; ++i) {
        TPxBitmap pic;
        TPicIO io(&pic);
        io.Params.GIFImageIndex = i;
        EXPECT_EQ(io.LoadFromFileGIF(file), 3);
        ASSERT_FALSE(io.Aborting);
        TPxBitmap ref;
        ASSERT_TRUE(ReadPNM(P("co_" + std::to_string(i) + ".ppm"), ref));
        ASSERT_EQ(pic.Width(), ref.Width());
        // Where the canvas is covered both agree.
        for (int y = 0; y < ref.Height(); ++y)
            for (int x = 0; x < ref.Width(); ++x)
                if (!pic.HasAlphaChannel() || pic.AlphaChannelPtr()->At(x, y) == 255) {
                    ASSERT_EQ(pic.GetPixel(x, y), ref.GetPixel(x, y)) << i << " " << x << "," << y;
                }
    }
}

// Two frames on an 8 x 6 screen: a colourful full frame from the global table, then a
// 3 x 2 frame at (2, 2) with a local table of black and white only.
std::vector<uint8_t> ColourThenBlackWhiteGif()
{
    const std::vector<TRGB> global = {PxRGB(255, 0, 0), PxRGB(0, 160, 0), PxRGB(0, 0, 255), PxRGB(250, 220, 10)};
    std::vector<uint8_t> d = {'G', 'I', 'F', '8', '9', 'a', 8, 0, 6, 0, 0x81, 0, 0};
    for (TRGB c : global)
        d.insert(d.end(), {c.r, c.g, c.b});
    auto image = [&](int x, int y, int w, int h, const std::vector<TRGB> &local, const std::vector<uint8_t> &px) {
        d.insert(d.end(), {0x21, 0xF9, 4, 0, 10, 0, 0, 0});
        d.insert(d.end(), {',', uint8_t(x), 0, uint8_t(y), 0, uint8_t(w), 0, uint8_t(h), 0,
                           uint8_t(local.empty() ? 0 : 0x80)});
        for (TRGB c : local)
            d.insert(d.end(), {c.r, c.g, c.b});
        std::vector<uint8_t> codes = ReferenceLZW(px, 2, false);
        d.push_back(2);
        d.push_back(uint8_t(codes.size()));
        d.insert(d.end(), codes.begin(), codes.end());
        d.push_back(0);
    };
    image(0, 0, 8, 6, {}, Noise(48, 4, 5));
    image(2, 2, 3, 2, {PxRGB(0, 0, 0), PxRGB(255, 255, 255)}, {0, 1, 0, 1, 1, 0});
    d.push_back(';');
    return d;
}

TEST_F(GifTools, ComposedCanvasKeepsEarlierColoursUnderABlackAndWhiteFrame)
{
    const std::vector<uint8_t> file = ColourThenBlackWhiteGif();
    Spit(P("bw.gif"), file);
    ASSERT_EQ(RunTool({"convert", P("bw.gif"), "-coalesce", "-alpha", "off", P("bw_%d.ppm")}), 0);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        TPxBitmap pic;
        TPicIO io(&pic);
        io.Params.GIFImageIndex = i;
        EXPECT_EQ(io.LoadFromFileGIF(P("bw.gif")), 2);
        ASSERT_FALSE(io.Aborting);
        TPxBitmap ref;
        ASSERT_TRUE(ReadPNM(P("bw_" + std::to_string(i) + ".ppm"), ref));
        EXPECT_EQ(MaxDiff(pic, ref), 0);
    }
    // The second picture: the first frame's colours around the small frame's black and white.
    TPxBitmap first, second;
    TPicIO a(&first), b(&second);
    a.Params.GIFImageIndex = 0;
    b.Params.GIFImageIndex = 1;
    a.LoadFromFileGIF(P("bw.gif"));
    b.LoadFromFileGIF(P("bw.gif"));
    EXPECT_EQ(second.GetPixel(0, 0), first.GetPixel(0, 0));
    EXPECT_EQ(second.GetPixel(7, 5), first.GetPixel(7, 5));
    EXPECT_EQ(second.GetPixel(2, 2), PxRGB(0, 0, 0));
    EXPECT_EQ(second.GetPixel(3, 2), PxRGB(255, 255, 255));
}

TEST_F(GifTools, InterlacedFilesFromImageMagickRead)
{
    TPxBitmap src = Picture(37, 29, 40);
    WritePPM(P("s.ppm"), src);
    ASSERT_EQ(RunTool({"convert", P("s.ppm"), "-interlace", "GIF", P("i.gif")}), 0);
    std::string info;
    RunTool({"gifsicle", "--info", P("i.gif")}, &info);
    ASSERT_NE(info.find("interlaced"), std::string::npos) << info;
    TIOParams p;
    TReadResult r = ReadGif(Slurp(P("i.gif")), 0, &p);
    ASSERT_FALSE(r.Aborted);
    EXPECT_TRUE(p.GIFInterlaced);
    EXPECT_EQ(MaxDiff(r.Bmp, src), 0);
}

TEST_F(GifTools, WrittenFilesReadInTheTools)
{
    struct {
        const char *Name;
        int Colours; // 0: many, quantized
        bool Interlaced;
        int Bits;
    } cases[] = {{"exact 50", 50, false, 8}, {"many colours", 0, false, 8}, {"interlaced", 30, true, 8},
                 {"16 colours", 12, false, 4}, {"odd rows interlaced", 0, true, 8}};
    for (const auto &c : cases) {
        TPxBitmap src = Picture(61, c.Interlaced ? 19 : 40, c.Colours, 4);
        TIOParams p;
        p.GIFInterlaced = c.Interlaced;
        p.BitsPerSample = c.Bits;
        bool ab = false;
        std::vector<uint8_t> d = WriteGif(src, p, &ab);
        ASSERT_FALSE(ab) << c.Name;
        Spit(P("w.gif"), d);
        std::string info;
        ASSERT_EQ(RunTool({"gifsicle", "--info", P("w.gif")}, &info), 0) << c.Name;
        EXPECT_EQ(info.find("interlaced") != std::string::npos, c.Interlaced) << c.Name << info;
        std::string text;
        ASSERT_EQ(RunTool({"giftext", P("w.gif")}, &text), 0) << c.Name;
        TPxBitmap magick;
        ASSERT_TRUE(MagickPixels(P("w.gif"), magick, Dir)) << c.Name;
        TReadResult back = ReadGif(d);
        ASSERT_FALSE(back.Aborted) << c.Name;
        EXPECT_EQ(MaxDiff(magick, back.Bmp), 0) << c.Name;
        if (c.Colours)
            EXPECT_EQ(MaxDiff(magick, src), 0) << c.Name;
        else
            EXPECT_LT(MaxDiff(magick, src), 90) << c.Name;
    }
}

// A GIF opened and saved again through the image I/O component keeps the colour table it was
// read with, entry for entry, and its pixels; a picture that gained a colour the table lacks
// is quantized again, and still shows that colour.
TEST_F(GifTools, ReopenedGifSavesWithItsOwnColourTable)
{
    struct {
        const char *Name;
        int Colours;     // in the tool's file
        bool Interlaced; // of the save
        bool NewColour;  // one pixel painted a colour outside the table before the save
    } cases[] = {{"256 colours", 256, false, false}, {"40 colours interlaced", 40, true, false},
                 {"4 colours", 4, false, false}, {"a new colour", 40, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_EQ(RunTool({"convert", "-size", "300x200", "plasma:fractal", "-colors", std::to_string(c.Colours),
                           "+dither", P("in.gif")}),
                  0);
        const std::vector<uint8_t> in = Slurp(P("in.gif"));
        TPxBitmap pic;
        TPicIO io(&pic);
        io.LoadFromFile(P("in.gif"));
        ASSERT_FALSE(io.Aborting);
        ASSERT_EQ(pic.PixelFormat(), px24bit);
        if (c.NewColour)
            pic.Row24(7)[9] = PxRGB(1, 2, 3);
        io.Params.GIFInterlaced = c.Interlaced;
        io.SaveToFile(P("out.gif"));
        ASSERT_FALSE(io.Aborting);
        const std::vector<uint8_t> out = Slurp(P("out.gif"));
        // The global table: 3 << (bits) bytes after the 13-byte header.
        const size_t table = size_t(3) << ((in[10] & 7) + 1);
        ASSERT_GE(out.size(), 13 + table);
        const bool same = (out[10] & 7) == (in[10] & 7) &&
                          std::equal(in.begin() + 13, in.begin() + 13 + long(table), out.begin() + 13);
        EXPECT_EQ(same, !c.NewColour);
        TPxBitmap magick;
        ASSERT_TRUE(MagickPixels(P("out.gif"), magick, Dir));
        EXPECT_EQ(MaxDiff(magick, pic), 0);
        std::string info;
        ASSERT_EQ(RunTool({"gifsicle", "--info", P("out.gif")}, &info), 0);
        EXPECT_EQ(info.find("interlaced") != std::string::npos, c.Interlaced) << info;
    }
}

TEST_F(GifTools, TransparencyAndLongCommentsReachTheTools)
{
    // Rows 3 and 6 transparent; interlaced, they lie in different passes, and each goes
    // back to its place on the way out and on the way in.
    for (bool interlaced : {true, false}) {
        SCOPED_TRACE(interlaced);
        TPxBitmap src = Picture(20, 10, 0, 9);
        TPxMask &a = src.AlphaChannel(255);
        for (int x = 0; x < 20; ++x)
            a.At(x, 3) = a.At(x, 6) = 0;
        TIOParams p;
        p.GIFInterlaced = interlaced;
        std::vector<uint8_t> d = WriteGif(src, p);
        Spit(P("t.gif"), d);
        TPxBitmap alpha, magick;
        ASSERT_TRUE(MagickAlpha(P("t.gif"), alpha, Dir));
        ASSERT_TRUE(MagickPixels(P("t.gif"), magick, Dir));
        TReadResult r = ReadGif(d);
        ASSERT_FALSE(r.Aborted);
        ASSERT_TRUE(r.Bmp.HasAlphaChannel());
        long bad = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint8_t want = y == 3 || y == 6 ? 0 : 255;
                bad += alpha.GetPixel(x, y).r != want;
                bad += r.Bmp.AlphaChannelPtr()->At(x, y) != want;
                bad += want && !(r.Bmp.GetPixel(x, y) == magick.GetPixel(x, y));
            }
        EXPECT_EQ(bad, 0);
    }
    TPxBitmap src = Picture(20, 10, 0, 9);
    TPxMask &a = src.AlphaChannel(255);
    for (int x = 0; x < 20; ++x)
        a.At(x, 3) = 0;
    TIOParams p;
    const std::string longText(600, 'k');
    p.GIFComments = {"short one", longText};
    std::vector<uint8_t> d = WriteGif(src, p);
    EXPECT_TRUE(p.GIFTransparent);
    Spit(P("t.gif"), d);
    TPxBitmap alpha;
    ASSERT_TRUE(MagickAlpha(P("t.gif"), alpha, Dir));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_EQ(alpha.GetPixel(x, y).r, y == 3 ? 0 : 255);
    std::string text;
    ASSERT_EQ(RunTool({"gifsicle", "--info", "--extension-info", P("t.gif")}, &text), 0);
    EXPECT_NE(text.find("short one"), std::string::npos);
    EXPECT_NE(text.find(longText.substr(0, 300)), std::string::npos);
    // 255 colours and the reserved index 255 in the control extension.
    ASSERT_GT(d.size(), 13u + 768 + 8);
    EXPECT_EQ(d[10] & 7, 7);
    const uint8_t *gce = &d[13 + 768];
    ASSERT_EQ(gce[0], 0x21);
    ASSERT_EQ(gce[1], 0xF9);
    EXPECT_EQ(gce[3] & 1, 1);
    EXPECT_EQ(gce[6], 255);
    TIOParams q;
    TReadResult r = ReadGif(d, 0, &q);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(q.GIFComments, p.GIFComments);
    ASSERT_TRUE(r.Bmp.HasAlphaChannel());
    EXPECT_EQ(r.Bmp.AlphaChannelPtr()->At(5, 3), 0);
    EXPECT_EQ(r.Bmp.AlphaChannelPtr()->At(5, 4), 255);
}

TEST(GifWrite, OneBitWritesBlackAndWhite)
{
    TPxBitmap src(9, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            src.Row24(y)[x] = (x + y) % 2 ? PxRGB(200, 10, 10) : PxRGB(10, 10, 90);
    TIOParams p;
    p.BitsPerSample = 1;
    std::vector<uint8_t> d = WriteGif(src, p);
    ASSERT_GT(d.size(), 20u);
    EXPECT_EQ(d[10] & 7, 0);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 13, d.begin() + 19), (std::vector<uint8_t>{0, 0, 0, 255, 255, 255}));
    TReadResult r = ReadGif(d);
    ASSERT_FALSE(r.Aborted);
    EXPECT_EQ(r.Bmp.PixelFormat(), px1bit);
    // The darker colour became black.
    EXPECT_EQ(r.Bmp.GetPixel(0, 0), PxRGB(0, 0, 0));
    EXPECT_EQ(r.Bmp.GetPixel(1, 0), PxRGB(255, 255, 255));
}

TEST(GifWrite, InterlacedRowsAreStoredInPassOrder)
{
    // Each row one colour of its own, so the decoded index order shows the row order.
    const int h = 13;
    TPxBitmap src(2, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 2; ++x)
            src.Row24(y)[x] = PxRGB(uint8_t(y * 10), 0, 0);
    TIOParams p;
    p.GIFInterlaced = true;
    std::vector<uint8_t> d = WriteGif(src, p);
    const size_t desc = 13 + 768;
    ASSERT_EQ(d[desc], ',');
    EXPECT_EQ(d[desc + 9] & 0x40, 0x40);
    TPxReadOnlyMemoryStream s(d.data() + desc + 11, d.size() - desc - 11);
    std::vector<uint8_t> idx(size_t(2 * h));
    TPxProgressRec pr;
    ASSERT_TRUE(GIFLZWDecode(s, d[desc + 10], idx.data(), idx.size(), pr));
    const int order[h] = {0, 8, 4, 12, 2, 6, 10, 1, 3, 5, 7, 9, 11};
    for (int i = 0; i < h; ++i) {
        TRGB c = PxRGB(d[13 + idx[size_t(2 * i)] * 3], d[14 + idx[size_t(2 * i)] * 3], d[15 + idx[size_t(2 * i)] * 3]);
        EXPECT_EQ(c.r, order[i] * 10) << i;
    }
    TReadResult r = ReadGif(d);
    EXPECT_EQ(MaxDiff(r.Bmp, src), 0);
}

TEST(GifWrite, ShortWriteAborts)
{
    TPxBitmap src = Picture(50, 50);
    TIOParams p;
    bool ab = false;
    TPxMemoryStream s;
    s.SetLimit(900);
    TPxProgressRec pr = PxSilentProgress(&ab);
    WriteGIFImage(s, src, p, pr);
    EXPECT_TRUE(ab);
}

TEST(GifWrite, ComponentSavesAndLoadsAFile)
{
    TTempDir dir("gifio");
    TPxBitmap src = Picture(33, 21, 20);
    TPicIO io(&src);
    io.SaveToFile(dir / "a.gif");
    ASSERT_FALSE(io.Aborting);
    EXPECT_EQ(CountGIFFrames(dir / "a.gif"), 1);
    TPxBitmap back;
    TPicIO in(&back);
    in.LoadFromFile(dir / "a.gif");
    ASSERT_FALSE(in.Aborting);
    EXPECT_EQ(MaxDiff(back, src), 0);
}

TEST(GifCodec, AbortFromProgressAndReplacedCodersAreHonoured)
{
    TPxBitmap src = Picture(16, 8, 10);
    TIOParams w;
    std::vector<uint8_t> d = WriteGif(src, w);
    // A handler that aborts at each progress point in turn ends the read with no image.
    for (int at : {0, 30, 70}) {
        bool ab = false;
        TPxProgressRec pr;
        pr.Aborting = &ab;
        pr.Fn = [&](TPicIO *, int percent) {
            if (percent == at)
                ab = true;
        };
        TPxReadOnlyMemoryStream s(d.data(), d.size());
        TPxBitmap b;
        TIOParams p;
        int frames = 0;
        ReadGIFImage(s, b, frames, p, pr, false, false);
        EXPECT_TRUE(ab) << at;
        EXPECT_TRUE(b.Empty()) << at;
    }
    // The coders in the parameters are the ones used.
    TIOParams p;
    int calls = 0;
    p.GIFLZWEncoder = [&](TPxStream &, int, const uint8_t *, size_t, TPxProgressRec &) {
        ++calls;
        return false;
    };
    bool ab = false;
    WriteGif(src, p, &ab);
    EXPECT_TRUE(ab);
    EXPECT_EQ(calls, 1);
    TIOParams q;
    q.GIFLZWDecoder = [&](TPxStream &, int, uint8_t *, size_t, TPxProgressRec &) {
        ++calls;
        return false;
    };
    TReadResult r = ReadGif(d, 0, &q);
    EXPECT_TRUE(r.Aborted);
    EXPECT_EQ(calls, 2);
    // A fresh parameter set carries the built-in coders.
    TIOParams fresh;
    EXPECT_TRUE(bool(fresh.GIFLZWDecoder));
    EXPECT_TRUE(bool(fresh.GIFLZWEncoder));
}
