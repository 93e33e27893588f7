#include "platform/bitmap/PxBitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

const TPxPixelFormat kAllFormats[] = {px1bit, px8pal, px8gray, px16gray, px24bit, px32f, pxCMYK, pxRGB48};

std::string Name(TPxPixelFormat f)
{
    switch (f) {
    case px1bit: return "1bit";
    case px8pal: return "8pal";
    case px8gray: return "8gray";
    case px16gray: return "16gray";
    case px24bit: return "24bit";
    case px32f: return "32f";
    case pxCMYK: return "CMYK";
    case pxRGB48: return "RGB48";
    default: return "none";
    }
}

// The raw bits of one pixel, whatever the format, for exact geometry checks.
uint64_t Raw(const TPxBitmap &b, int x, int y)
{
    const uint8_t *row = b.Scanline(y);
    if (b.PixelFormat() == px1bit)
        return (row[x / 8] >> (7 - x % 8)) & 1;
    const size_t n = size_t(b.BitCount() / 8);
    uint64_t v = 0;
    std::memcpy(&v, row + size_t(x) * n, n);
    return v;
}

void SetRaw(TPxBitmap &b, int x, int y, uint64_t v)
{
    uint8_t *row = b.Scanline(y);
    if (b.PixelFormat() == px1bit) {
        const uint8_t m = uint8_t(0x80 >> (x % 8));
        row[x / 8] = (v & 1) ? (row[x / 8] | m) : (row[x / 8] & ~m);
        return;
    }
    const size_t n = size_t(b.BitCount() / 8);
    std::memcpy(row + size_t(x) * n, &v, n);
}

// Every pixel distinct (bar 1-bit, which gets an irregular pattern); the mask likewise.
TPxBitmap Pattern(int w, int h, TPxPixelFormat f, bool alpha)
{
    TPxBitmap b(w, h, f);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint64_t id = uint64_t(y * w + x + 1);
            SetRaw(b, x, y, f == px1bit ? ((x * 7 + y * 3 + x * y) % 5 < 2) : id * 0x0101010101ull);
        }
    if (alpha) {
        TPxMask &m = b.AlphaChannel();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                m.At(x, y) = uint8_t(y * w + x);
    }
    return b;
}

template <typename Map> void ExpectMapped(const TPxBitmap &src, const TPxBitmap &dst, Map map)
{
    for (int y = 0; y < dst.Height(); ++y)
        for (int x = 0; x < dst.Width(); ++x) {
            const auto [sx, sy] = map(x, y);
            ASSERT_EQ(Raw(dst, x, y), Raw(src, sx, sy)) << "at " << x << "," << y;
            if (src.HasAlphaChannel()) {
                ASSERT_TRUE(dst.HasAlphaChannel());
                ASSERT_EQ(dst.AlphaChannelPtr()->At(x, y), src.AlphaChannelPtr()->At(sx, sy))
                    << "alpha at " << x << "," << y;
            }
        }
}

} // namespace

TEST(PxBitmap, RowStrideIsPaddedToFourBytes)
{
    struct Case {
        int width;
        TPxPixelFormat f;
        size_t stride;
    } cases[] = {
        {1, px1bit, 4},   {13, px1bit, 4},  {32, px1bit, 4},   {33, px1bit, 8},  {1, px8gray, 4},
        {5, px8pal, 8},   {3, px16gray, 8}, {1, px24bit, 4},   {5, px24bit, 16}, {4, px24bit, 12},
        {3, px32f, 12},   {3, pxCMYK, 12},  {1, pxRGB48, 8},   {3, pxRGB48, 20}, {0, px24bit, 0},
        {-1, px24bit, 0}, {7, pxNone, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PxRowStride(c.width, c.f), c.stride) << Name(c.f) << " width " << c.width;
    // The largest width still fits a 64-bit size.
    EXPECT_EQ(PxRowStride(INT_MAX, pxRGB48), ((size_t(INT_MAX) * 48 + 31) / 32) * 4);
}

TEST(PxBitmap, AllocateRefusesBadSizesAndStaysEmpty)
{
    struct Case {
        int w, h;
        TPxPixelFormat f;
    } cases[] = {
        {-1, 10, px24bit},    {10, -1, px24bit},     {INT_MIN, INT_MIN, px8gray},
        {65536, 32769, px1bit}, {INT_MAX, INT_MAX, px24bit}, {INT_MAX, 2, pxRGB48},
        {10, 10, TPxPixelFormat(99)},
    };
    for (const auto &c : cases) {
        TPxBitmap b(4, 4, px24bit);
        b.AlphaChannel();
        EXPECT_FALSE(b.Allocate(c.w, c.h, c.f)) << c.w << "x" << c.h;
        EXPECT_TRUE(b.Empty());
        EXPECT_EQ(b.Bits(), nullptr);
        EXPECT_FALSE(b.HasAlphaChannel());
    }
    TPxMask m;
    EXPECT_FALSE(m.Allocate(-3, 2));
    EXPECT_FALSE(m.Allocate(65536, 32769));
    EXPECT_TRUE(m.Empty());
}

TEST(PxBitmap, AllocateZeroesAndZeroSizeFrees)
{
    TPxBitmap b;
    ASSERT_TRUE(b.Allocate(7, 3, px24bit));
    EXPECT_EQ(b.RowLen(), 24u);
    EXPECT_EQ(b.SizeInBytes(), 72u);
    for (size_t i = 0; i < b.SizeInBytes(); ++i)
        ASSERT_EQ(b.Bits()[i], 0);
    EXPECT_EQ(b.Scanline(2) - b.Scanline(0), 48);
    EXPECT_TRUE(b.Allocate(0, 5, px24bit));
    EXPECT_TRUE(b.Empty());
    EXPECT_TRUE(b.Allocate(5, 5, pxNone));
    EXPECT_TRUE(b.Empty());
}

TEST(PxBitmap, PixelRoundTripPerFormat)
{
    const TRGB colours[] = {PxRGB(0, 0, 0),     PxRGB(255, 255, 255), PxRGB(10, 200, 30),
                            PxRGB(250, 5, 128), PxRGB(127, 128, 129), PxRGB(1, 2, 3)};
    auto grey = [](TRGB c) {
        const uint8_t l = PxLuminance(c);
        return PxRGB(l, l, l);
    };
    struct Case {
        TPxPixelFormat f;
        TRGB (*expect)(TRGB);
    };
    const Case cases[] = {
        {px24bit, [](TRGB c) { return c; }},
        {pxCMYK, [](TRGB c) { return c; }},
        {pxRGB48, [](TRGB c) { return c; }},
        {px8gray, grey},
        {px16gray, grey},
        {px32f, grey},
        {px1bit, [](TRGB c) { return PxLuminance(c) >= 128 ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0); }},
    };
    for (const auto &c : cases) {
        TPxBitmap b(3, 2, c.f);
        const TRGB blank = b.GetPixel(0, 0);
        for (TRGB col : colours) {
            b.SetPixel(2, 1, col);
            EXPECT_EQ(b.GetPixel(2, 1), c.expect(col))
                << Name(c.f) << " " << int(col.r) << "," << int(col.g) << "," << int(col.b);
            // Neighbours are untouched.
            EXPECT_EQ(b.GetPixel(1, 1), blank) << Name(c.f);
            EXPECT_EQ(b.GetPixel(2, 0), blank) << Name(c.f);
        }
    }
}

TEST(PxBitmap, PaletteFormatsPickTheNearestEntry)
{
    TPxBitmap pal(2, 1, px8pal);
    pal.Palette = {PxRGB(0, 0, 0), PxRGB(255, 0, 0), PxRGB(0, 0, 255), PxRGB(255, 255, 255)};
    pal.SetPixel(0, 0, PxRGB(200, 30, 20));
    EXPECT_EQ(pal.Scanline(0)[0], 1);
    EXPECT_EQ(pal.GetPixel(0, 0), PxRGB(255, 0, 0));
    pal.SetPixel(1, 0, PxRGB(10, 10, 180));
    EXPECT_EQ(pal.GetPixel(1, 0), PxRGB(0, 0, 255));
    // An index past the palette must not read out of bounds.
    pal.Scanline(0)[0] = 200;
    EXPECT_EQ(pal.GetPixel(0, 0), PxRGB(200, 200, 200));

    TPxBitmap mono(9, 1, px1bit);
    mono.Palette = {PxRGB(0, 0, 128), PxRGB(255, 255, 0)};
    mono.SetPixel(8, 0, PxRGB(250, 240, 10));
    EXPECT_EQ(mono.Scanline(0)[1], 0x80);
    EXPECT_EQ(mono.GetPixel(8, 0), PxRGB(255, 255, 0));
    EXPECT_EQ(mono.GetPixel(0, 0), PxRGB(0, 0, 128));
}

TEST(PxBitmap, RawLayoutOfEachFormat)
{
    TPxBitmap mono(10, 1, px1bit);
    mono.SetPixel(0, 0, PxRGB(255, 255, 255));
    mono.SetPixel(9, 0, PxRGB(255, 255, 255));
    EXPECT_EQ(mono.Scanline(0)[0], 0x80);
    EXPECT_EQ(mono.Scanline(0)[1], 0x40);

    TPxBitmap rgb(1, 1, px24bit);
    rgb.SetPixel(0, 0, PxRGB(1, 2, 3));
    EXPECT_EQ(rgb.Scanline(0)[0], 3); // blue first
    EXPECT_EQ(rgb.Scanline(0)[2], 1);

    TPxBitmap cmyk(1, 1, pxCMYK);
    const uint8_t c[4] = {10, 20, 30, 100};
    std::memcpy(cmyk.Scanline(0), c, 4);
    // (255 - c)(255 - k) / 255, rounded: 148.9, 142.8, 136.8
    EXPECT_EQ(cmyk.GetPixel(0, 0), PxRGB(149, 143, 137));
    const uint8_t heavy[4] = {200, 0, 0, 100};
    std::memcpy(cmyk.Scanline(0), heavy, 4);
    EXPECT_EQ(cmyk.GetPixel(0, 0), PxRGB(33, 155, 155));

    TPxBitmap g16(1, 1, px16gray);
    const uint16_t v = 0x12FF;
    std::memcpy(g16.Scanline(0), &v, 2);
    // 16-bit values are rounded to the nearest 8-bit level (v / 257): 4863 is 18.9.
    EXPECT_EQ(g16.GetPixel(0, 0), PxRGB(19, 19, 19));

    TPxBitmap r48(1, 1, pxRGB48);
    const TRGB48 p{0xABCD, 0x00FF, 0xFF00};
    std::memcpy(r48.Scanline(0), &p, 6);
    // 171.1, 0.99 and 254.0: the high bytes alone would read 0xAB, 0x00 and 0xFF.
    EXPECT_EQ(r48.GetPixel(0, 0), PxRGB(171, 1, 254));

    TPxBitmap f(3, 1, px32f);
    const float fv[3] = {0.5f, -1.f, 7.f};
    std::memcpy(f.Scanline(0), fv, sizeof fv);
    EXPECT_EQ(f.GetPixel(0, 0), PxRGB(128, 128, 128));
    EXPECT_EQ(f.GetPixel(1, 0), PxRGB(0, 0, 0));
    EXPECT_EQ(f.GetPixel(2, 0), PxRGB(255, 255, 255));
}

TEST(PxBitmap, FillSetsEveryPixelOfEveryFormat)
{
    for (TPxPixelFormat f : kAllFormats) {
        TPxBitmap b(13, 3, f);
        if (f == px8pal)
            b.Palette = {PxRGB(0, 0, 0), PxRGB(9, 200, 9)};
        const TRGB col = PxRGB(9, 200, 9);
        b.Fill(col);
        TPxBitmap one(1, 1, f);
        one.Palette = b.Palette;
        one.SetPixel(0, 0, col);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(b.GetPixel(x, y), one.GetPixel(0, 0)) << Name(f) << " " << x << "," << y;
    }
}

TEST(PxBitmap, CopyAndMoveAreDeep)
{
    TPxBitmap a = Pattern(5, 4, px8pal, true);
    a.Palette = {PxRGB(1, 2, 3), PxRGB(4, 5, 6)};
    TPxBitmap b(a);
    ASSERT_NE(b.Bits(), a.Bits());
    ASSERT_NE(b.AlphaChannelPtr(), a.AlphaChannelPtr());
    EXPECT_EQ(b.Palette, a.Palette);
    EXPECT_EQ(0, std::memcmp(a.Bits(), b.Bits(), a.SizeInBytes()));
    b.Scanline(0)[0] = 77;
    b.AlphaChannel().At(0, 0) = 1;
    b.Palette[0] = PxRGB(9, 9, 9);
    EXPECT_NE(a.Scanline(0)[0], 77);
    EXPECT_NE(a.AlphaChannelPtr()->At(0, 0), 1);
    EXPECT_EQ(a.Palette[0], PxRGB(1, 2, 3));

    TPxBitmap c;
    c.Assign(a);
    EXPECT_EQ(c.AlphaChannelPtr()->Data, a.AlphaChannelPtr()->Data);
    c = c; // self-assignment keeps the pixels
    EXPECT_EQ(c.Width(), 5);
    EXPECT_EQ(0, std::memcmp(c.Bits(), a.Bits(), a.SizeInBytes()));

    TPxBitmap d(std::move(c));
    EXPECT_TRUE(c.Empty());
    EXPECT_FALSE(c.HasAlphaChannel());
    EXPECT_EQ(d.Width(), 5);
    EXPECT_TRUE(d.HasAlphaChannel());
    TPxBitmap e;
    e = std::move(d);
    EXPECT_EQ(e.PixelFormat(), px8pal);
    EXPECT_EQ(0, std::memcmp(e.Bits(), a.Bits(), a.SizeInBytes()));
}

TEST(PxBitmap, ConvertTo24BitFromEveryFormat)
{
    for (TPxPixelFormat f : kAllFormats) {
        TPxBitmap b = Pattern(13, 3, f, true);
        if (f == px8pal)
            for (int i = 0; i < 256; ++i)
                b.Palette.push_back(PxRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)));
        if (f == px1bit)
            b.Palette = {PxRGB(200, 0, 0), PxRGB(0, 0, 90)};
        const TPxBitmap before = b;
        ASSERT_TRUE(b.ConvertTo24Bit()) << Name(f);
        EXPECT_EQ(b.PixelFormat(), px24bit);
        EXPECT_EQ(b.Width(), 13);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 13; ++x)
                ASSERT_EQ(b.GetPixel(x, y), before.GetPixel(x, y)) << Name(f) << " " << x << "," << y;
        if (f == px1bit) {
            EXPECT_EQ(b.GetPixel(0, 0), PxRGB(0, 0, 90)); // the pattern's first bit is set
        }
        ASSERT_TRUE(b.HasAlphaChannel()) << Name(f);
        EXPECT_EQ(b.AlphaChannelPtr()->Data, before.AlphaChannelPtr()->Data);
    }
    TPxBitmap empty;
    EXPECT_FALSE(empty.ConvertTo24Bit());
}

TEST(PxBitmap, ConvertTo1BitByLuminanceThreshold)
{
    TPxBitmap b(4, 1, px24bit);
    b.SetPixel(0, 0, PxRGB(255, 255, 255));
    b.SetPixel(1, 0, PxRGB(0, 180, 0)); // luminance 127
    b.SetPixel(2, 0, PxRGB(0, 182, 0)); // luminance 129
    b.SetPixel(3, 0, PxRGB(255, 0, 255)); // luminance 73
    TPxBitmap t = b;
    ASSERT_TRUE(t.ConvertTo1Bit());
    EXPECT_EQ(t.PixelFormat(), px1bit);
    EXPECT_EQ(t.Scanline(0)[0] & 0xF0, 0xA0);
    t = b;
    ASSERT_TRUE(t.ConvertTo1Bit(100));
    EXPECT_EQ(t.Scanline(0)[0] & 0xF0, 0xE0);
    t = b;
    ASSERT_TRUE(t.ConvertTo1Bit(130));
    EXPECT_EQ(t.Scanline(0)[0] & 0xF0, 0x80);
    t = b;
    ASSERT_TRUE(t.ConvertTo(px1bit));
    EXPECT_EQ(t.Scanline(0)[0] & 0xF0, 0xA0);
}

TEST(PxBitmap, ConvertToGreyAndBack)
{
    TPxBitmap b(2, 1, px24bit);
    b.SetPixel(0, 0, PxRGB(100, 150, 200));
    b.SetPixel(1, 0, PxRGB(255, 0, 0));
    b.AlphaChannel(40);
    ASSERT_TRUE(b.ConvertTo(px8gray));
    EXPECT_EQ(b.PixelFormat(), px8gray);
    EXPECT_EQ(b.Scanline(0)[0], PxLuminance(PxRGB(100, 150, 200)));
    EXPECT_EQ(b.Scanline(0)[1], 53);
    EXPECT_TRUE(b.HasAlphaChannel());
    ASSERT_TRUE(b.ConvertTo(px24bit));
    EXPECT_EQ(b.GetPixel(1, 0), PxRGB(53, 53, 53));
    EXPECT_EQ(b.AlphaChannelPtr()->At(1, 0), 40);
    EXPECT_FALSE(b.ConvertTo(px8pal));
    EXPECT_EQ(b.PixelFormat(), px24bit);
}

TEST(PxBitmap, ConvertToEachTargetMatchesSetPixel)
{
    const TRGB colours[] = {PxRGB(10, 200, 30), PxRGB(255, 255, 255), PxRGB(0, 0, 0), PxRGB(90, 10, 250)};
    for (TPxPixelFormat target : {px8gray, px16gray, px32f, pxCMYK, pxRGB48, px1bit, px24bit}) {
        TPxBitmap b(4, 1, px24bit);
        for (int x = 0; x < 4; ++x)
            b.SetPixel(x, 0, colours[x]);
        ASSERT_TRUE(b.ConvertTo(target)) << Name(target);
        EXPECT_EQ(b.PixelFormat(), target);
        TPxBitmap one(1, 1, target);
        for (int x = 0; x < 4; ++x) {
            one.SetPixel(0, 0, colours[x]);
            EXPECT_EQ(b.GetPixel(x, 0), one.GetPixel(0, 0)) << Name(target) << " pixel " << x;
        }
    }
}

TEST(PxBitmap, AlphaChannelLifecycle)
{
    TPxBitmap b(3, 2, px24bit);
    EXPECT_FALSE(b.HasAlphaChannel());
    EXPECT_TRUE(b.IsAlphaFull());
    TPxMask &m = b.AlphaChannel(255);
    EXPECT_EQ(m.Width, 3);
    EXPECT_EQ(m.Height, 2);
    EXPECT_TRUE(b.IsAlphaFull());
    m.At(2, 1) = 254;
    EXPECT_FALSE(b.IsAlphaFull());
    EXPECT_FALSE(m.SyncFull());
    EXPECT_EQ(&b.AlphaChannel(0), &m); // an existing channel is kept as it is
    EXPECT_EQ(m.At(0, 0), 255);

    TPxMask wrong(2, 2, 10);
    EXPECT_FALSE(b.CopyAlphaFrom(wrong));
    EXPECT_EQ(b.AlphaChannelPtr()->At(2, 1), 254);
    TPxMask right(3, 2, 10);
    EXPECT_FALSE(right.Full);
    ASSERT_TRUE(b.CopyAlphaFrom(right));
    EXPECT_EQ(b.AlphaChannelPtr()->At(2, 1), 10);
    right.Fill(255);
    EXPECT_TRUE(right.Full);
    EXPECT_EQ(b.AlphaChannelPtr()->At(0, 0), 10); // a copy, not shared
    b.RemoveAlphaChannel();
    EXPECT_FALSE(b.HasAlphaChannel());
    EXPECT_TRUE(b.IsAlphaFull());
    EXPECT_TRUE(b.Allocate(3, 2, px24bit));
    b.AlphaChannel();
    b.Allocate(3, 2, px24bit);
    EXPECT_FALSE(b.HasAlphaChannel());
}

TEST(PxBitmap, FlipsAreExactForEveryFormat)
{
    for (TPxPixelFormat f : kAllFormats)
        for (int w : {1, 13, 17, 40}) {
            const int h = 5;
            const TPxBitmap src = Pattern(w, h, f, true);
            TPxBitmap hb = src;
            hb.FlipHorizontal();
            SCOPED_TRACE(Name(f) + " width " + std::to_string(w));
            ExpectMapped(src, hb, [&](int x, int y) { return std::pair{w - 1 - x, y}; });
            TPxBitmap vb = src;
            vb.FlipVertical();
            ExpectMapped(src, vb, [&](int x, int y) { return std::pair{x, h - 1 - y}; });
            hb.FlipHorizontal();
            EXPECT_EQ(0, std::memcmp(hb.Bits(), src.Bits(), src.SizeInBytes()));
            if (f == px1bit && w % 8) {
                // Stray padding bits of the source must not slide into the picture.
                TPxBitmap dirty = src;
                for (int y = 0; y < h; ++y)
                    dirty.Scanline(y)[(w - 1) / 8] |= uint8_t(0xFF >> (w % 8));
                dirty.FlipHorizontal();
                ExpectMapped(src, dirty, [&](int x, int y) { return std::pair{w - 1 - x, y}; });
            }
        }
}

TEST(PxBitmap, QuarterTurnsAreExactForEveryFormat)
{
    for (TPxPixelFormat f : kAllFormats)
        for (int w : {1, 13, 70}) {
            const int h = f == px1bit ? 9 : 67; // more than one tile for the blocked path
            const TPxBitmap src = Pattern(w, h, f, true);
            SCOPED_TRACE(Name(f) + " width " + std::to_string(w));
            TPxBitmap cw = src;
            cw.RotateQuarters(1);
            ASSERT_EQ(cw.Width(), h);
            ASSERT_EQ(cw.Height(), w);
            ExpectMapped(src, cw, [&](int x, int y) { return std::pair{y, h - 1 - x}; });
            TPxBitmap ccw = src;
            ccw.RotateQuarters(-1);
            ExpectMapped(src, ccw, [&](int x, int y) { return std::pair{w - 1 - y, x}; });
            TPxBitmap three = src;
            three.RotateQuarters(3);
            EXPECT_EQ(0, std::memcmp(three.Bits(), ccw.Bits(), ccw.SizeInBytes()));
            TPxBitmap half = src;
            half.RotateQuarters(2);
            ExpectMapped(src, half, [&](int x, int y) { return std::pair{w - 1 - x, h - 1 - y}; });
            TPxBitmap full = src;
            full.RotateQuarters(4);
            EXPECT_EQ(0, std::memcmp(full.Bits(), src.Bits(), src.SizeInBytes()));
            for (int i = 0; i < 4; ++i)
                full.RotateQuarters(1);
            ExpectMapped(src, full, [](int x, int y) { return std::pair{x, y}; });
            EXPECT_EQ(full.AlphaChannelPtr()->Data, src.AlphaChannelPtr()->Data);
        }
}

TEST(PxBitmap, ClockwiseTurnMovesTopLeftToTopRight)
{
    // 3 wide, 2 high: a b c / d e f turns clockwise into d a / e b / f c.
    TPxBitmap b(3, 2, px24bit);
    const char names[] = "abcdef";
    for (int i = 0; i < 6; ++i)
        b.SetPixel(i % 3, i / 3, PxRGB(uint8_t(names[i]), 0, 0));
    b.RotateQuarters(1);
    std::string got;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x)
            got += char(b.GetPixel(x, y).r);
    EXPECT_EQ(got, "daebfc");
}

TEST(PxBitmap, TurnKeepsPalette)
{
    TPxBitmap b = Pattern(3, 2, px8pal, false);
    b.Palette = {PxRGB(1, 1, 1)};
    b.RotateQuarters(1);
    ASSERT_EQ(b.Palette.size(), 1u);
    EXPECT_EQ(b.Palette[0], PxRGB(1, 1, 1));
}

TEST(PxBitmap, AllocationForWritingClearsOnlyTheRowPadding)
{
    // Rows of 5 x 3 = 15 bytes in strides of 16: the sixteenth byte of every row is zero,
    // whatever the memory held before.
    for (int round = 0; round < 3; ++round) {
        TPxBitmap b;
        ASSERT_TRUE(b.AllocateForWriting(5, 40, px24bit));
        ASSERT_EQ(b.RowLen(), 16u);
        for (int y = 0; y < 40; ++y) {
            EXPECT_EQ(b.Scanline(y)[15], 0) << y;
            std::memset(b.Scanline(y), 0xAB, 16);
        }
    }
    TPxBitmap g;
    EXPECT_TRUE(g.AllocateForWriting(0, 0, px8gray));
    EXPECT_TRUE(g.Empty());
    EXPECT_FALSE(g.AllocateForWriting(-1, 3, px8gray));
}

TEST(PxBitmap, AllocationForWritingAtTheSameSizeKeepsTheMemory)
{
    // The same size and format: the same pixels' memory, its padding cleared again, the
    // alpha channel gone; any other size or format, or a clearing allocation, starts anew.
    TPxBitmap b;
    ASSERT_TRUE(b.AllocateForWriting(5, 40, px24bit));
    b.AlphaChannel(7);
    for (int y = 0; y < 40; ++y)
        std::memset(b.Scanline(y), 0xAB, 16);
    const uint8_t *memory = b.Scanline(0);
    ASSERT_TRUE(b.AllocateForWriting(5, 40, px24bit));
    EXPECT_EQ(b.Scanline(0), memory);
    EXPECT_FALSE(b.HasAlphaChannel());
    for (int y = 0; y < 40; ++y) {
        EXPECT_EQ(b.Scanline(y)[14], 0xAB) << "the old pixels until they are written";
        EXPECT_EQ(b.Scanline(y)[15], 0) << y;
    }
    ASSERT_TRUE(b.Allocate(5, 40, px24bit));
    for (int y = 0; y < 40; ++y)
        for (size_t x = 0; x < 16; ++x)
            ASSERT_EQ(b.Scanline(y)[x], 0) << "a clearing allocation clears";
    struct {
        int W, H;
        TPxPixelFormat Format;
    } others[] = {{6, 40, px24bit}, {5, 41, px24bit}, {5, 40, pxCMYK}};
    for (const auto &o : others) {
        TPxBitmap c;
        ASSERT_TRUE(c.AllocateForWriting(5, 40, px24bit));
        ASSERT_TRUE(c.AllocateForWriting(o.W, o.H, o.Format));
        EXPECT_EQ(c.Width(), o.W);
        EXPECT_EQ(c.Height(), o.H);
        EXPECT_EQ(c.PixelFormat(), o.Format);
        for (int y = 0; y < o.H; ++y)
            std::memset(c.Scanline(y), 1, c.RowLen());
    }
}
