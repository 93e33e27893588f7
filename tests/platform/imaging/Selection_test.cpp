#include "platform/imaging/Selection.h"

#include "platform/imaging/ColorOps.h"

#include "ImagingTestUtil.h"

using namespace imgtest;

namespace {

TEST(Selection, WritesBackThroughTheMask)
{
    TPxBitmap pic(10, 10, px24bit);
    pic.Fill(PxRGB(100, 100, 100));
    TPxMask shape(4, 3, 0);
    shape.At(0, 0) = 255;
    shape.At(1, 0) = 128;
    shape.At(3, 2) = 255;
    ASSERT_TRUE(PxProcessSelection(pic, {2, 2, 6, 5}, &shape, [](TPxBitmap &b) {
        EXPECT_EQ(b.Width(), 4);
        EXPECT_EQ(b.Height(), 3);
        PxNegative(b);
    }));
    EXPECT_EQ(pic.Row24(2)[2], PxRGB(155, 155, 155));
    EXPECT_EQ(pic.Row24(2)[3], PxRGB(127, 127, 127)); // 100 + 55 x 128 / 255
    EXPECT_EQ(pic.Row24(2)[4], PxRGB(100, 100, 100));
    EXPECT_EQ(pic.Row24(4)[5], PxRGB(155, 155, 155));
    EXPECT_EQ(pic.Row24(1)[2], PxRGB(100, 100, 100));
}

TEST(Selection, RectangleWholePictureAndMismatch)
{
    TPxBitmap pic(6, 6, px24bit);
    ASSERT_TRUE(PxProcessSelection(pic, {4, 4, 9, 9}, nullptr, [](TPxBitmap &b) { PxNegative(b); }));
    EXPECT_EQ(pic.Row24(5)[5], PxRGB(255, 255, 255));
    EXPECT_EQ(pic.Row24(3)[5], PxRGB(0, 0, 0));

    ASSERT_TRUE(PxProcessSelection(pic, {}, nullptr, [](TPxBitmap &b) { PxNegative(b); }));
    EXPECT_EQ(pic.Row24(0)[0], PxRGB(255, 255, 255));
    EXPECT_EQ(pic.Row24(5)[5], PxRGB(0, 0, 0));

    // A piece that changed size cannot go back into the selection.
    TPxBitmap wrong(3, 3, px24bit);
    wrong.Fill(PxRGB(1, 1, 1));
    EXPECT_FALSE(PxEndProcessing(pic, wrong, {0, 0, 2, 2}, nullptr));
    EXPECT_EQ(pic.Row24(0)[0], PxRGB(255, 255, 255));
}

TEST(Selection, AlphaOfThePieceGoesBack)
{
    TPxBitmap pic(4, 4, px24bit);
    TPxBitmap piece = PxBeginProcessing(pic, {1, 1, 3, 3});
    piece.AlphaChannel(255).At(0, 0) = 0;
    ASSERT_TRUE(PxEndProcessing(pic, piece, {1, 1, 3, 3}, nullptr));
    ASSERT_TRUE(pic.HasAlphaChannel());
    EXPECT_EQ(pic.AlphaChannelPtr()->At(1, 1), 0);
    EXPECT_EQ(pic.AlphaChannelPtr()->At(2, 2), 255);
    EXPECT_EQ(pic.AlphaChannelPtr()->At(0, 0), 255);
}

} // namespace
