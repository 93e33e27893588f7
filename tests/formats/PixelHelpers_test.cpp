#include <gtest/gtest.h>

#include "formats/PixelHelpers.h"
#include "formats/ProgressRec.h"
#include "platform/bitmap/PxStream.h"

namespace {

TEST(PixelHelpers, CmykHook)
{
    struct {
        std::vector<uint8_t> In;
        uint8_t From, To;
        std::vector<uint8_t> Out;
    } cases[] = {
        {{255, 255, 255}, pxlBGR, pxlInvCMYK, {255, 255, 255, 255}},
        {{0, 0, 0}, pxlBGR, pxlInvCMYK, {255, 255, 255, 0}}, // black ink only
        {{0, 0, 200}, pxlBGR, pxlInvCMYK, {255, 0, 0, 200}}, // pure red, 200
        {{255, 255, 255, 255}, pxlInvCMYK, pxlBGR, {255, 255, 255}},
        {{255, 0, 0, 128}, pxlInvCMYK, pxlBGR, {0, 0, 128}},
        // rounded: 200 x 201 / 255 is 157.6, 100 x 201 / 255 is 78.8
        {{200, 100, 50, 201}, pxlInvCMYK, pxlBGR, {39, 79, 158}},
        // rounded: 130 x 255 / 250 is 132.6
        {{10, 130, 250}, pxlBGR, pxlInvCMYK, {255, 133, 10, 250}},
        {{1, 2, 3}, pxlRGB, pxlBGR, {3, 2, 1}},
        {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, pxlRGB48LE, pxlBGR, {0xBC, 0x78, 0x34}},
        {{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC}, pxlRGB48BE, pxlBGR, {0x9A, 0x56, 0x12}},
        {{100, 100, 100}, pxlBGR, pxlGray, {100}},
    };
    for (const auto &c : cases) {
        std::vector<uint8_t> out(c.Out.size(), 0xEE);
        PxConvertColors(c.In.data(), c.From, out.data(), nullptr, 1, c.To);
        EXPECT_EQ(out, c.Out) << int(c.From) << "->" << int(c.To);
    }
    // Pairs not handled leave the destination untouched.
    uint8_t src[3] = {1, 2, 3}, dst[3] = {7, 7, 7};
    PxConvertColors(src, pxlGray, dst, nullptr, 1, pxlLab);
    EXPECT_EQ(dst[0], 7);
}

TEST(PixelHelpers, LabRoundTripAndWhite)
{
    uint8_t white[3] = {255, 0, 0};
    TRGB w = LabToRGB(white);
    EXPECT_GT(w.r, 200);
    EXPECT_GT(w.g, 200);
    EXPECT_GT(w.b, 200);
    // L grows with the grey level.
    int lastL = -1;
    for (int g : {0, 60, 128, 200, 255}) {
        uint8_t lab[3];
        RGBToLab(lab, PxRGB(uint8_t(g), uint8_t(g), uint8_t(g)));
        EXPECT_GT(int(lab[0]), lastL) << g;
        lastL = lab[0];
    }
    uint8_t black[3] = {0, 0, 0};
    TRGB k = LabToRGB(black);
    EXPECT_LT(k.r + k.g + k.b, 30);
}

TEST(PixelHelpers, TransparencyCheckedOnEveryThirdRow)
{
    TPxBitmap b(4, 7);
    b.AlphaChannel(255).At(2, 1) = 0;
    EXPECT_FALSE(HasTransparentPixels(b));
    b.AlphaChannel().At(2, 3) = 254;
    EXPECT_TRUE(HasTransparentPixels(b));
    TPxBitmap g(4, 7, px8gray);
    g.AlphaChannel(0);
    EXPECT_FALSE(HasTransparentPixels(g));
}

TEST(PixelHelpers, BlendAlpha)
{
    TPxBitmap b(3, 1);
    b.Row24(0)[0] = PxRGB(200, 100, 0);
    b.Row24(0)[1] = PxRGB(200, 100, 0);
    b.Row24(0)[2] = PxRGB(200, 100, 0);
    TPxMask &a = b.AlphaChannel(255);
    a.At(0, 0) = 0;
    a.At(1, 0) = 255;
    a.At(2, 0) = 128;
    BlendAlphaOntoColor(b, PxRGB(0, 0, 255));
    EXPECT_FALSE(b.HasAlphaChannel());
    EXPECT_EQ(b.Row24(0)[0], PxRGB(0, 0, 255));
    EXPECT_EQ(b.Row24(0)[1], PxRGB(200, 100, 0));
    EXPECT_EQ(b.Row24(0)[2], PxRGB(100, 50, 127)); // 255 + floor(-255*128/256)
}

TEST(PixelHelpers, TwoColourPictures)
{
    TPxBitmap b(10, 3);
    b.Fill(PxRGB(0, 0, 0));
    b.Row24(0)[0] = PxRGB(255, 255, 255);
    b.Row24(2)[9] = PxRGB(255, 255, 255);
    TRGB c0, c1;
    auto one = TwoColorTo1BitBitmap(b, c0, c1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(c0, PxRGB(0, 0, 0));
    EXPECT_EQ(c1, PxRGB(255, 255, 255));
    EXPECT_EQ(one->Scanline(0)[0], 0x80);
    EXPECT_EQ(one->Scanline(1)[0], 0x00);
    EXPECT_EQ(one->Scanline(2)[1], 0x40);
    EXPECT_EQ(one->Scanline(2)[0], 0x00);

    TPxBitmap flat(5, 5);
    flat.Fill(PxRGB(9, 9, 9));
    EXPECT_EQ(TwoColorTo1BitBitmap(flat, c0, c1), nullptr);
    flat.Row24(4)[4] = PxRGB(1, 1, 1);
    flat.Row24(4)[3] = PxRGB(2, 2, 2);
    EXPECT_EQ(TwoColorTo1BitBitmap(flat, c0, c1), nullptr);
}

TEST(PixelHelpers, NearestPaletteFirstOfEquals)
{
    const TRGB pal[3] = {PxRGB(0, 0, 0), PxRGB(10, 10, 10), PxRGB(10, 10, 10)};
    EXPECT_EQ(NearestPaletteIndex(pal, 3, PxRGB(9, 9, 9)), 1);
    EXPECT_EQ(NearestPaletteIndex(pal, 3, PxRGB(2, 0, 0)), 0);
    EXPECT_EQ(NearestPaletteIndex(pal, 0, PxRGB(2, 0, 0)), 0);
}

TEST(PixelHelpers, ShortWriteRaisesTheAbortFlag)
{
    TPxMemoryStream s;
    s.SetLimit(5);
    bool aborting = false;
    uint8_t buf[8] = {};
    EXPECT_TRUE(StreamWriteChecked(s, aborting, buf, 4));
    EXPECT_FALSE(aborting);
    EXPECT_FALSE(StreamWriteChecked(s, aborting, buf, 4));
    EXPECT_TRUE(aborting);
    bool flag = false;
    TPxProgressRec p = PxSilentProgress(&flag);
    EXPECT_FALSE(StreamWriteChecked(s, p, buf, 2));
    EXPECT_TRUE(flag);
}

// Counts around the four-pixel blocks, copied and in place; a byte past the end stays.
TEST(PixelHelpers, CopySwapRedBlueSwapsEveryPixelAndNoMore)
{
    for (size_t count : {0u, 1u, 3u, 4u, 5u, 7u, 8u, 9u, 13u, 20u, 21u, 22u, 26u, 41u, 2560u}) {
        SCOPED_TRACE(count);
        std::vector<uint8_t> src(count * 3 + 1), want(count * 3 + 1, 0xEE);
        for (size_t i = 0; i < src.size(); ++i)
            src[i] = uint8_t(i * 7 + 1);
        for (size_t p = 0; p < count; ++p)
            for (size_t k = 0; k < 3; ++k)
                want[p * 3 + k] = src[p * 3 + 2 - k];
        std::vector<uint8_t> dst(count * 3 + 1, 0xEE);
        CopySwapRedBlue(dst.data(), src.data(), count);
        EXPECT_EQ(dst, want);
        std::vector<uint8_t> inPlace = src;
        want.back() = src.back();
        CopySwapRedBlue(inPlace.data(), inPlace.data(), count);
        EXPECT_EQ(inPlace, want);
        inPlace = src;
        SwapRedBlue(inPlace.data(), count);
        EXPECT_EQ(inPlace, want);
    }
}

} // namespace
