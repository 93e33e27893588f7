#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <unordered_map>

#include "formats/Quantizer.h"
#include "io_tools.h"

using namespace iotest;

namespace {

uint32_t Key(TRGB c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }

TEST(Quantizer, ExactColoursInFirstSeenOrder)
{
    TPxBitmap b(20, 10);
    std::vector<TRGB> order;
    for (int i = 0; i < 200; ++i) {
        TRGB c = PxRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
        b.Row24(i / 20)[i % 20] = c;
        order.push_back(c);
    }
    std::vector<TRGB> pal(256, PxRGB(1, 1, 1));
    TPxQuantizer q(b, pal.data(), 256, 256);
    ASSERT_TRUE(q.HasExactPalette());
    EXPECT_FALSE(q.IsGray());
    EXPECT_EQ(q.ExactCount(), 200);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(pal[size_t(i)], order[size_t(i)]);
        EXPECT_EQ(q.ColorToIndex(order[size_t(i)]), i);
    }
    EXPECT_EQ(pal[200], PxRGB(1, 1, 1)); // past the colours found: untouched
    EXPECT_EQ(q.ColorToIndex(PxRGB(3, 3, 4)), -1);
}

TEST(Quantizer, GreyRamp)
{
    TPxBitmap b = Picture(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 30), uint8_t(x * 30), uint8_t(x * 30));
    std::vector<TRGB> pal(16);
    TPxQuantizer q(b, pal.data(), 16, 16);
    EXPECT_TRUE(q.IsGray());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pal[size_t(i)], PxRGB(uint8_t(i * 16), uint8_t(i * 16), uint8_t(i * 16)));
    EXPECT_EQ(q.ColorToIndex(PxRGB(200, 200, 200)), 12);
}

TEST(Quantizer, PaletteBitmapKeepsItsPalette)
{
    TPxBitmap b(4, 4, px8pal);
    b.Palette = {PxRGB(10, 0, 0), PxRGB(0, 20, 0), PxRGB(0, 0, 30)};
    std::vector<TRGB> pal(256);
    TPxQuantizer q(b, pal.data(), 256, 256);
    EXPECT_EQ(pal[1], PxRGB(0, 20, 0));
    EXPECT_EQ(q.ColorToIndex(PxRGB(0, 0, 30)), 2);
    EXPECT_EQ(q.ColorToIndex(PxRGB(9, 9, 9)), 3);
}

TEST(Quantizer, OneBoxIsTheMeanOfAllPixels)
{
    TPxBitmap b(10, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            b.Row24(y)[x] = x < 5 ? PxRGB(200, 0, 10) : PxRGB(0, 100, 30);
    std::vector<TRGB> pal(1);
    TPxQuantizer q(b, pal.data(), 1, 1);
    EXPECT_FALSE(q.HasExactPalette());
    EXPECT_EQ(pal[0], PxRGB(100, 50, 20));
    EXPECT_EQ(q.ColorToIndex(PxRGB(200, 0, 10)), 0);
}

TEST(Quantizer, PhotoGetsMeanColouredBoxes)
{
    // Photo-like: smooth colour fields with some texture.
    TPxBitmap b(120, 90);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 2 + (y % 7)), uint8_t(y * 2 + (x * y) % 11), uint8_t(255 - x - y + (x % 5)));
    std::vector<TRGB> pal(256);
    TPxQuantizer q(b, pal.data(), 256, 256);
    ASSERT_FALSE(q.HasExactPalette());
    // Every entry used is the rounded mean of the pixels mapped to it.
    std::unordered_map<int, std::array<uint64_t, 4>> sums;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            TRGB c = b.Row24(y)[x];
            int i = q.ColorToIndex(c);
            ASSERT_GE(i, 0);
            ASSERT_LT(i, 256);
            auto &s = sums[i];
            s[0] += c.r;
            s[1] += c.g;
            s[2] += c.b;
            ++s[3];
        }
    EXPECT_GT(sums.size(), 100u);
    for (auto &[i, s] : sums) {
        EXPECT_NEAR(pal[size_t(i)].r, double(s[0]) / double(s[3]), 0.51) << i;
        EXPECT_NEAR(pal[size_t(i)].g, double(s[1]) / double(s[3]), 0.51) << i;
        EXPECT_NEAR(pal[size_t(i)].b, double(s[2]) / double(s[3]), 0.51) << i;
    }
    // Better than a fixed 6 x 7 x 6 colour cube of nearly the same size.
    double err = 0, cube = 0;
    auto level = [](int v, int n) { return uint8_t(std::lround(std::lround(v * (n - 1) / 255.0) * 255.0 / (n - 1))); };
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            TRGB c = b.Row24(y)[x], p = pal[size_t(q.ColorToIndex(c))];
            err += std::abs(c.r - p.r) + std::abs(c.g - p.g) + std::abs(c.b - p.b);
            cube += std::abs(c.r - level(c.r, 6)) + std::abs(c.g - level(c.g, 7)) + std::abs(c.b - level(c.b, 6));
        }
    EXPECT_LT(err, cube);
}

TEST(Quantizer, SmoothPictureMayGetFewerBoxes)
{
    // Three colours within one histogram cell: no box has an error, nothing is split.
    TPxBitmap b(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(64 + x % 3), 64, 64);
    std::vector<TRGB> pal(256);
    auto h = BuildHistogramQuantizer(b, pal.data(), 256);
    EXPECT_EQ(HistogramBoxCount(*h), 1);
    EXPECT_EQ(pal[0], PxRGB(65, 64, 64));
}

TEST(Quantizer, ExactSearchAgreesWithALinearOne)
{
    TPxBitmap b = Picture(64, 64, 180, 21);
    std::vector<TRGB> colours;
    std::unordered_map<uint32_t, int> index;
    ASSERT_TRUE(BuildExactPalette(b, 256, colours, index));
    std::vector<TRGB> linear;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (std::find(linear.begin(), linear.end(), b.Row24(y)[x]) == linear.end())
                linear.push_back(b.Row24(y)[x]);
    EXPECT_EQ(colours, linear);
    for (size_t i = 0; i < linear.size(); ++i)
        EXPECT_EQ(index.at(Key(linear[i])), int(i));
    EXPECT_FALSE(BuildExactPalette(b, int(linear.size()) - 1, colours, index));
}

} // namespace
