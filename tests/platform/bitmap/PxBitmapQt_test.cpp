#include "platform/bitmap/qt/PxBitmapQt.h"

#include <gtest/gtest.h>

TEST(PxBitmapQt, OpaqueRoundTripIsExact)
{
    TPxBitmap b(5, 3, px24bit);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            b.SetPixel(x, y, PxRGB(uint8_t(x * 50), uint8_t(y * 100), uint8_t(x * y + 7)));
    const QImage img = PxToQImage(b);
    ASSERT_EQ(img.format(), QImage::Format_BGR888);
    ASSERT_EQ(img.size(), QSize(5, 3));
    EXPECT_EQ(img.pixel(4, 2), qRgb(200, 200, 15));
    const TPxBitmap back = PxFromQImage(img);
    ASSERT_EQ(back.PixelFormat(), px24bit);
    EXPECT_FALSE(back.HasAlphaChannel());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(back.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

TEST(PxBitmapQt, AlphaRoundTripIsExact)
{
    TPxBitmap b(4, 2, px24bit);
    TPxMask &m = b.AlphaChannel();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            b.SetPixel(x, y, PxRGB(uint8_t(60 * x), 33, uint8_t(200 - y)));
            m.At(x, y) = uint8_t(x * 80 + y); // includes 0 and partial values
        }
    const QImage img = PxToQImage(b);
    ASSERT_EQ(img.format(), QImage::Format_ARGB32);
    EXPECT_EQ(img.pixel(3, 1), qRgba(180, 33, 199, 241));
    const TPxBitmap back = PxFromQImage(img);
    ASSERT_TRUE(back.HasAlphaChannel());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            ASSERT_EQ(back.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
            ASSERT_EQ(back.AlphaChannelPtr()->At(x, y), m.At(x, y));
        }
    EXPECT_FALSE(back.AlphaChannelPtr()->Full);
}

TEST(PxBitmapQt, OtherFormatsGoThroughColour)
{
    TPxBitmap g(3, 1, px8gray);
    g.Scanline(0)[1] = 99;
    const QImage img = PxToQImage(g);
    EXPECT_EQ(img.format(), QImage::Format_BGR888);
    EXPECT_EQ(img.pixel(1, 0), qRgb(99, 99, 99));
    TPxBitmap mono(13, 2, px1bit);
    mono.SetPixel(12, 1, PxRGB(255, 255, 255));
    mono.AlphaChannel(128);
    const QImage m = PxToQImage(mono);
    EXPECT_EQ(m.format(), QImage::Format_ARGB32);
    EXPECT_EQ(m.pixel(12, 1), qRgba(255, 255, 255, 128));
    EXPECT_EQ(m.pixel(11, 1), qRgba(0, 0, 0, 128));
    EXPECT_TRUE(PxToQImage(TPxBitmap()).isNull());
    EXPECT_TRUE(PxFromQImage(QImage()).Empty());
}

TEST(PxBitmapQt, MaskOfAnotherSizeIsNotRead)
{
    TPxBitmap b(4, 4, px24bit);
    b.AlphaChannel().Allocate(2, 2, 0); // a caller resized the mask on its own
    const QImage img = PxToQImage(b);
    EXPECT_EQ(img.format(), QImage::Format_BGR888);
    EXPECT_EQ(img.size(), QSize(4, 4));
}

TEST(PxBitmapQt, AnyInputFormatIsAccepted)
{
    struct Case {
        QImage::Format f;
        bool alpha;
    } cases[] = {
        {QImage::Format_RGB32, false},   {QImage::Format_RGB888, false},
        {QImage::Format_RGB16, false},   {QImage::Format_ARGB32, true},
        {QImage::Format_RGBA8888, true}, {QImage::Format_Grayscale8, false},
        {QImage::Format_Indexed8, false}, {QImage::Format_Mono, false},
        {QImage::Format_RGBA64, true},   {QImage::Format_ARGB32_Premultiplied, true},
        {QImage::Format_RGBX8888, false},
    };
    for (const auto &c : cases) {
        QImage src(3, 2, QImage::Format_ARGB32);
        src.fill(qRgba(255, 0, 0, 255));
        src.setPixel(1, 1, qRgba(0, 0, 255, 255));
        const QImage img = (c.alpha ? src : src.convertToFormat(QImage::Format_RGB32)).convertToFormat(c.f);
        const TPxBitmap b = PxFromQImage(img);
        ASSERT_EQ(b.Width(), 3) << c.f;
        EXPECT_EQ(b.HasAlphaChannel(), c.alpha) << c.f;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const QRgb q = img.pixel(x, y);
                ASSERT_EQ(b.GetPixel(x, y), PxRGB(uint8_t(qRed(q)), uint8_t(qGreen(q)), uint8_t(qBlue(q))))
                    << c.f << " at " << x << "," << y;
            }
    }
}

TEST(PxBitmapQt, PremultipliedInputIsUnpremultiplied)
{
    QImage img(2, 1, QImage::Format_ARGB32_Premultiplied);
    // Half-transparent red stored premultiplied as 128/0/0/128.
    reinterpret_cast<QRgb *>(img.scanLine(0))[0] = qRgba(128, 0, 0, 128);
    reinterpret_cast<QRgb *>(img.scanLine(0))[1] = qRgba(0, 0, 0, 0);
    const TPxBitmap b = PxFromQImage(img);
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_EQ(b.AlphaChannelPtr()->At(0, 0), 128);
    EXPECT_EQ(b.GetPixel(0, 0), PxRGB(255, 0, 0));
    EXPECT_EQ(b.AlphaChannelPtr()->At(1, 0), 0);
}
