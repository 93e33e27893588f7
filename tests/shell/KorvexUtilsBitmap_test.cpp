#include "shell/KorvexUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(KorvexUtilsBitmap, AlphaBlendChannelEnds)
{
    const struct {
        int P, C, A, Want;
    } cases[] = {
        {200, 10, 255, 200}, {0, 255, 255, 0},     // opaque: the pixel, exactly
        {200, 10, 0, 10},    {255, 0, 0, 0},       // transparent: the background, exactly
        {255, 0, 128, 128},  {0, 255, 128, 127},   // half way, rounded to nearest
        {100, 100, 77, 100}, {1, 0, 127, 0},       {1, 0, 128, 1},
        {0, 255, 1, 254},    {255, 0, 254, 254},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AlphaBlendChannel(c.P, c.C, c.A), c.Want) << c.P << " " << c.C << " " << c.A;
    // Every value of every alpha stays within the two ends.
    for (int a = 0; a <= 255; ++a)
        for (int p : {0, 37, 255})
            for (int c : {0, 200, 255}) {
                const int v = AlphaBlendChannel(p, c, a);
                EXPECT_GE(v, std::min(p, c));
                EXPECT_LE(v, std::max(p, c));
            }
}

TEST(KorvexUtilsBitmap, FlattenAlphaChannelOver24Bit)
{
    TPxBitmap bmp(4, 1, px24bit);
    const TRGB px[4] = {PxRGB(10, 20, 30), PxRGB(250, 128, 1), PxRGB(255, 255, 255), PxRGB(0, 0, 0)};
    const uint8_t alpha[4] = {255, 0, 128, 64};
    for (int x = 0; x < 4; ++x)
        bmp.Row24(0)[x] = px[x];
    TPxMask &m = bmp.AlphaChannel(255);
    for (int x = 0; x < 4; ++x)
        m.At(x, 0) = alpha[x];
    m.SyncFull();

    const TRGB bg = PxRGB(100, 50, 200);
    FlattenAlphaChannel(bmp, bg);
    EXPECT_FALSE(bmp.HasAlphaChannel());
    EXPECT_EQ(bmp.PixelFormat(), px24bit);
    EXPECT_EQ(bmp.Row24(0)[0], px[0]);                  // opaque kept exactly
    EXPECT_EQ(bmp.Row24(0)[1], bg);                     // transparent: the background
    EXPECT_EQ(bmp.Row24(0)[2], PxRGB(178, 153, 228));   // half over
    EXPECT_EQ(bmp.Row24(0)[3], PxRGB(75, 37, 150));     // a quarter of black over
}

TEST(KorvexUtilsBitmap, FlattenLeavesOtherImagesAlone)
{
    TPxBitmap plain(2, 2, px24bit);
    plain.Fill(PxRGB(1, 2, 3));
    FlattenAlphaChannel(plain, PxRGB(255, 255, 255));
    EXPECT_EQ(plain.GetPixel(1, 1), PxRGB(1, 2, 3));
    EXPECT_FALSE(plain.HasAlphaChannel());

    TPxBitmap gray(2, 1, px8gray);
    gray.Scanline(0)[0] = 40;
    gray.Scanline(0)[1] = 90;
    gray.AlphaChannel(0);
    FlattenAlphaChannel(gray, PxRGB(255, 255, 255));
    EXPECT_FALSE(gray.HasAlphaChannel());           // the channel goes
    EXPECT_EQ(gray.Scanline(0)[0], 40);             // the grey values stay
    EXPECT_EQ(gray.Scanline(0)[1], 90);

    TPxBitmap empty;
    FlattenAlphaChannel(empty, PxRGB(0, 0, 0));
    EXPECT_TRUE(empty.Empty());
}

TEST(KorvexUtilsBitmap, MakeCornerColorTransparent)
{
    // The bottom-right colour, wherever it occurs, becomes transparent.
    TPxBitmap bmp(3, 2, px24bit);
    const TRGB key = PxRGB(0, 255, 0), other = PxRGB(0, 254, 0);
    const TRGB px[2][3] = {{key, other, PxRGB(9, 9, 9)}, {PxRGB(1, 2, 3), key, key}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            bmp.Row24(y)[x] = px[y][x];
    MakeCornerColorTransparent(bmp);
    ASSERT_TRUE(bmp.HasAlphaChannel());
    const uint8_t want[2][3] = {{0, 255, 255}, {255, 0, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(bmp.AlphaChannelPtr()->At(x, y), want[y][x]) << x << "," << y;
            EXPECT_EQ(bmp.Row24(y)[x], px[y][x]); // colours untouched
        }
}

TEST(KorvexUtilsBitmap, MakeCornerColorTransparentSkips)
{
    TPxBitmap withAlpha(2, 2, px24bit);
    withAlpha.AlphaChannel(200);
    MakeCornerColorTransparent(withAlpha);
    EXPECT_EQ(withAlpha.AlphaChannelPtr()->At(0, 0), 200);
    EXPECT_EQ(withAlpha.AlphaChannelPtr()->At(1, 1), 200);

    TPxBitmap empty;
    MakeCornerColorTransparent(empty);
    EXPECT_FALSE(empty.HasAlphaChannel());

    TPxBitmap gray(2, 1, px8gray); // read as colour
    gray.Scanline(0)[0] = 7;
    gray.Scanline(0)[1] = 8;
    MakeCornerColorTransparent(gray);
    ASSERT_TRUE(gray.HasAlphaChannel());
    EXPECT_EQ(gray.AlphaChannelPtr()->At(0, 0), 255);
    EXPECT_EQ(gray.AlphaChannelPtr()->At(1, 0), 0);
}

} // namespace

namespace {

TEST(KorvexUtilsBitmap, FlattenOverASettingsColour)
{
    TPxBitmap bmp(2, 1, px24bit);
    bmp.Fill(PxRGB(9, 9, 9));
    bmp.AlphaChannel(0).At(1, 0) = 255;
    FlattenAlphaChannel(bmp, TColor(0x00C0B0A0)); // red A0, green B0, blue C0
    EXPECT_EQ(bmp.Row24(0)[0], PxRGB(0xA0, 0xB0, 0xC0));
    EXPECT_EQ(bmp.Row24(0)[1], PxRGB(9, 9, 9));
}

} // namespace
