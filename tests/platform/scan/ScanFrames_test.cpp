#include "platform/scan/ScanFrames.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace scan;

namespace {

TFrame Frame(TFrameKind kind, int depth, int ppl, int bpl, int lines, std::vector<uint8_t> data)
{
    TFrame f;
    f.Params = {kind, true, bpl, ppl, lines, depth};
    f.Data = std::move(data);
    return f;
}

} // namespace

TEST(ScanFrames, OneBitGreyIsInvertedAndStaysOneBit)
{
    // SANE: 1 = black. 10 pixels: black, white, black ... in two bytes a line, 2 lines.
    TFrame f = Frame(fkGray, 1, 10, 2, 2, {0xAA, 0x80, 0xFF, 0xC0});
    TPxBitmap b;
    ASSERT_TRUE(FramesToBitmap({f}, b));
    ASSERT_EQ(b.PixelFormat(), px1bit);
    ASSERT_EQ(b.Width(), 10);
    EXPECT_EQ(b.GetPixel(0, 0), PxRGB(0, 0, 0));
    EXPECT_EQ(b.GetPixel(1, 0), PxRGB(255, 255, 255));
    EXPECT_EQ(b.GetPixel(8, 0), PxRGB(0, 0, 0));
    EXPECT_EQ(b.GetPixel(9, 0), PxRGB(255, 255, 255));
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(b.GetPixel(x, 1), PxRGB(0, 0, 0)) << x;
}

TEST(ScanFrames, GreyAndColourDepthsBecome24Bit)
{
    struct Case {
        const char *name;
        TFrame frame;
        TRGB first, second;
    };
    uint16_t g16[2] = {0x1234, 0xFF00};
    std::vector<uint8_t> d16(4);
    std::memcpy(d16.data(), g16, 4);
    uint16_t c16[6] = {0x0100, 0x0200, 0x0300, 0xFFFF, 0x8000, 0x7FFF};
    std::vector<uint8_t> dc16(12);
    std::memcpy(dc16.data(), c16, 12);
    const Case cases[] = {
        {"grey 8", Frame(fkGray, 8, 2, 2, 1, {10, 200}), PxRGB(10, 10, 10), PxRGB(200, 200, 200)},
        {"grey 16 keeps the high byte", Frame(fkGray, 16, 2, 4, 1, d16), PxRGB(0x12, 0x12, 0x12), PxRGB(255, 255, 255)},
        {"rgb 8", Frame(fkRGB, 8, 2, 6, 1, {1, 2, 3, 4, 5, 6}), PxRGB(1, 2, 3), PxRGB(4, 5, 6)},
        {"rgb 16", Frame(fkRGB, 16, 2, 12, 1, dc16), PxRGB(1, 2, 3), PxRGB(255, 128, 127)},
        {"padded lines", Frame(fkGray, 8, 2, 8, 1, {7, 9, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}), PxRGB(7, 7, 7),
         PxRGB(9, 9, 9)},
    };
    for (const Case &c : cases) {
        TPxBitmap b;
        ASSERT_TRUE(FramesToBitmap({c.frame}, b)) << c.name;
        EXPECT_EQ(b.PixelFormat(), px24bit) << c.name;
        EXPECT_EQ(b.Width(), 2) << c.name;
        EXPECT_EQ(b.GetPixel(0, 0), c.first) << c.name;
        EXPECT_EQ(b.GetPixel(1, 0), c.second) << c.name;
    }
}

TEST(ScanFrames, UnknownHeightIsTakenFromTheDataAndAPartialLineDropped)
{
    std::vector<uint8_t> data(3 * 4 + 2, 50);
    TPxBitmap b;
    ASSERT_TRUE(FramesToBitmap({Frame(fkGray, 8, 4, 4, -1, data)}, b));
    EXPECT_EQ(b.Height(), 3);
}

TEST(ScanFrames, ThreePassFramesAreJoinedInAnyOrder)
{
    TFrame g = Frame(fkGreen, 8, 2, 2, 1, {20, 21});
    TFrame bl = Frame(fkBlue, 8, 2, 2, 1, {30, 31});
    TFrame r = Frame(fkRed, 8, 2, 2, 1, {10, 11});
    TPxBitmap b;
    ASSERT_TRUE(FramesToBitmap({g, bl, r}, b));
    EXPECT_EQ(b.GetPixel(0, 0), PxRGB(10, 20, 30));
    EXPECT_EQ(b.GetPixel(1, 0), PxRGB(11, 21, 31));
    // A channel missing, or twice: no page.
    EXPECT_FALSE(FramesToBitmap({g, bl}, b));
    EXPECT_FALSE(FramesToBitmap({g, g, r}, b));
}

TEST(ScanFrames, BrokenDescriptionsGiveNoPage)
{
    TPxBitmap b;
    EXPECT_FALSE(FramesToBitmap({}, b));
    EXPECT_FALSE(FramesToBitmap({Frame(fkGray, 8, 4, 3, 1, {1, 2, 3})}, b)) << "line shorter than its pixels";
    EXPECT_FALSE(FramesToBitmap({Frame(fkGray, 12, 4, 8, 1, std::vector<uint8_t>(8))}, b)) << "depth";
    EXPECT_FALSE(FramesToBitmap({Frame(fkGray, 8, 4, 4, 2, {1, 2})}, b)) << "no whole line";
    EXPECT_TRUE(b.Empty());
}
