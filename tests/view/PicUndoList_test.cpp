#include "view/PicUndoList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A picture that differs with the seed; `dot` changes one small square only.
TPxBitmap Picture(int w, int h, int seed, int dot = -1)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x + seed), uint8_t(y * 3 + seed), uint8_t((x ^ y) + seed));
    if (dot >= 0)
        for (int y = dot; y < std::min(h, dot + 4); ++y)
            for (int x = dot; x < std::min(w, dot + 4); ++x)
                b.Row24(y)[x] = PxRGB(255, 0, 255);
    return b;
}

bool SamePixels(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), size_t(a.Width()) * size_t(a.BitCount() / 8)) != 0)
            return false;
    if (a.HasAlphaChannel() != b.HasAlphaChannel())
        return false;
    return !a.HasAlphaChannel() || a.AlphaChannelPtr()->Data == b.AlphaChannelPtr()->Data;
}

TEST(PicUndoList, EveryStepRestoresExactlyWhateverItsNeighbours)
{
    // Same-size neighbours are held as differences; sizes and alpha change in between.
    TPicUndoList list;
    std::vector<TPxBitmap> pics;
    pics.push_back(Picture(300, 200, 1));
    pics.push_back(Picture(300, 200, 1, 10));
    pics.push_back(Picture(300, 200, 1, 50));
    pics.push_back(Picture(120, 90, 7));
    pics.push_back(Picture(120, 90, 7, 3));
    TPxBitmap withAlpha = Picture(120, 90, 7, 20);
    withAlpha.AlphaChannel(255).At(5, 5) = 0;
    pics.push_back(withAlpha);
    pics.push_back(Picture(120, 90, 9));
    for (size_t i = 0; i < pics.size(); ++i)
        ASSERT_TRUE(list.Push(pics[i], "step" + std::to_string(i)));
    ASSERT_EQ(list.Count(), int(pics.size()));
    for (int i = 0; i < list.Count(); ++i) {
        TPxBitmap got;
        ASSERT_TRUE(list.Get(i, got));
        const size_t src = pics.size() - 1 - size_t(i);
        EXPECT_TRUE(SamePixels(got, pics[src])) << "step " << i;
        EXPECT_EQ(list.Caption(i), "step" + std::to_string(src));
    }
    // Taking the newest out keeps the rest whole.
    for (size_t k = pics.size(); k-- > 0;) {
        TPxBitmap got;
        std::string caption;
        ASSERT_TRUE(list.Pop(got, &caption));
        EXPECT_TRUE(SamePixels(got, pics[k])) << "pop " << k;
        EXPECT_EQ(caption, "step" + std::to_string(k));
    }
    EXPECT_TRUE(list.Empty());
    TPxBitmap none;
    EXPECT_FALSE(list.Pop(none));
}

TEST(PicUndoList, LimitDropsTheOldest)
{
    TPicUndoList list;
    list.SetLimit(3);
    for (int i = 0; i < 5; ++i)
        list.Push(Picture(64, 64, 0, i * 8), "s" + std::to_string(i));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Caption(0), "s4");
    EXPECT_EQ(list.Caption(2), "s2");
    EXPECT_EQ(list.Caption(3), "");
    TPxBitmap oldest;
    ASSERT_TRUE(list.Get(2, oldest));
    EXPECT_TRUE(SamePixels(oldest, Picture(64, 64, 0, 16)));

    list.SetLimit(1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Caption(0), "s4");

    list.SetLimit(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Push(Picture(8, 8, 0), "x"));
    EXPECT_EQ(list.Count(), 0);
}

TEST(PicUndoList, SmallEditsOfALargePictureCostLittle)
{
    TPicUndoList list;
    const TPxBitmap base = Picture(1024, 768, 3);
    for (int i = 0; i < 10; ++i)
        list.Push(Picture(1024, 768, 3, 100 + i * 20), "e");
    // The newest step is held as it is; the nine older ones together take less than a
    // tenth of one raw picture.
    EXPECT_LT(list.MemoryBytes(), base.SizeInBytes() + base.SizeInBytes() / 10);
    TPxBitmap got;
    ASSERT_TRUE(list.Get(9, got));
    EXPECT_TRUE(SamePixels(got, Picture(1024, 768, 3, 100)));
}

TEST(PicUndoList, KeepsPaletteAndOtherFormats)
{
    TPxBitmap grey(33, 7, px8gray);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 33; ++x)
            grey.Scanline(y)[x] = uint8_t(x * 7 + y);
    TPxBitmap pal(5, 5, px8pal);
    pal.Palette = {PxRGB(1, 2, 3), PxRGB(4, 5, 6)};
    pal.Scanline(2)[3] = 1;
    TPicUndoList list;
    list.Push(grey, "g");
    list.Push(pal, "p");
    TPxBitmap a, b;
    ASSERT_TRUE(list.Get(0, a));
    ASSERT_TRUE(list.Get(1, b));
    EXPECT_TRUE(SamePixels(a, pal));
    EXPECT_EQ(a.Palette, pal.Palette);
    EXPECT_TRUE(SamePixels(b, grey));
}

} // namespace
