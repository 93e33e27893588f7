// Deflated picture copies: every format, palette and alpha comes back exactly, across
// the band boundaries of a large picture, and a copy takes far less than the picture.
#include <gtest/gtest.h>

#include "view/PackedBitmap.h"

#include <cstring>
#include <random>

namespace {

TPxBitmap Pattern(int w, int h, TPxPixelFormat f, bool alpha, unsigned seed)
{
    TPxBitmap b(w, h, f);
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y) {
        uint8_t *row = b.Scanline(y);
        const size_t used = (size_t(w) * size_t(PxBitsPerPixel(f)) + 7) / 8;
        for (size_t i = 0; i < used; ++i)
            row[i] = uint8_t((y % 7 == 0) ? rng() : (i * 3 + size_t(y)) & 0xFF);
    }
    if (f == px8pal)
        for (int i = 0; i < 256; ++i)
            b.Palette.push_back(PxRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i / 2)));
    if (alpha) {
        TPxMask &a = b.AlphaChannel();
        for (size_t i = 0; i < a.Data.size(); ++i)
            a.Data[i] = uint8_t(i % 251);
        a.SyncFull();
    }
    return b;
}

bool Same(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat() ||
        a.Palette != b.Palette || a.HasAlphaChannel() != b.HasAlphaChannel())
        return false;
    if (a.SizeInBytes() != b.SizeInBytes() || (a.Bits() && std::memcmp(a.Bits(), b.Bits(), a.SizeInBytes()) != 0))
        return false;
    return !a.HasAlphaChannel() || a.AlphaChannelPtr()->Data == b.AlphaChannelPtr()->Data;
}

} // namespace

TEST(PackedBitmap, RoundTripsEveryShape)
{
    struct Case {
        int w, h;
        TPxPixelFormat f;
        bool alpha;
    };
    const Case cases[] = {
        {37, 11, px24bit, false}, {37, 11, px24bit, true}, {13, 9, px1bit, false},
        {29, 5, px8pal, false},   {31, 7, px8gray, true},  {9, 9, px16gray, false},
        {5, 4, pxCMYK, false},    {3, 3, pxRGB48, false},  {2, 2, px32f, false},
        // Several bands, an uneven last one.
        {1301, 977, px24bit, false}, {1301, 977, px24bit, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " format " << int(c.f) << " alpha " << c.alpha);
        const TPxBitmap src = Pattern(c.w, c.h, c.f, c.alpha, unsigned(c.w));
        auto packed = TPackedBitmap::From(src);
        ASSERT_TRUE(packed);
        TPxBitmap out;
        ASSERT_TRUE(packed->Unpack(out));
        EXPECT_TRUE(Same(out, src));
    }
}

TEST(PackedBitmap, EmptyPictureStaysEmpty)
{
    auto packed = TPackedBitmap::From(TPxBitmap());
    ASSERT_TRUE(packed);
    TPxBitmap out(4, 4);
    ASSERT_TRUE(packed->Unpack(out));
    EXPECT_TRUE(out.Empty());
}

TEST(PackedBitmap, AFlatCaptureTakesLittle)
{
    TPxBitmap b(1920, 1080, px24bit);
    b.Fill(PxRGB(240, 240, 240));
    auto packed = TPackedBitmap::From(b);
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->MemoryBytes(), b.SizeInBytes() / 50);
}

TEST(PackedBitmap, ADifferenceToANearCopy)
{
    struct Case {
        const char *name;
        TPxPixelFormat f;
        bool alpha;
        bool nearGiven;   // a near copy is offered
        int changedRows;  // rows of the picture changed against the near copy
        bool sameLayout;
        bool expectDiff;
    };
    const Case cases[] = {
        {"a small change", px24bit, false, true, 3, true, true},
        {"with alpha", px24bit, true, true, 3, true, true},
        {"palette", px8pal, false, true, 3, true, true},
        {"everything changed", px24bit, false, true, 1000, true, false},
        {"another size", px24bit, false, true, 3, false, false},
        {"no near copy", px24bit, false, false, 3, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TPxBitmap base = Pattern(640, 400, c.f, c.alpha, 5);
        TPxBitmap changed = c.sameLayout ? base : Pattern(641, 400, c.f, c.alpha, 5);
        std::mt19937 rng(9);
        for (int y = 0; y < std::min(c.changedRows, changed.Height()); ++y)
            for (size_t i = 0; i < changed.RowLen(); ++i)
                changed.Scanline(y * changed.Height() / std::min(c.changedRows, changed.Height()))[i] = uint8_t(rng());
        auto near = TPackedBitmap::From(base);
        ASSERT_TRUE(near);
        const TPackedBitmap *nearest = near.get();
        if (!c.nearGiven)
            nearest = nullptr;
        auto packed = TPackedBitmap::FromNear(changed, nearest);
        ASSERT_TRUE(packed);
        EXPECT_EQ(!packed->IsWhole(), c.expectDiff);
        if (c.expectDiff) {
            EXPECT_EQ(packed->WholeBytes(), near->WholeBytes());
            EXPECT_LT(packed->MemoryBytes(), near->MemoryBytes() / 4);
        }
        near.reset(); // the shared bytes outlive the copy they came from
        TPxBitmap out;
        ASSERT_TRUE(packed->Unpack(out));
        EXPECT_TRUE(Same(out, changed));
    }
}
