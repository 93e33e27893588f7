// The editor's one-step colour and effect commands.

#include "EditorFixture.h"
#include "ImageCompare.h"

#include "platform/imaging/ColorOps.h"

namespace {

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = c;
    return b;
}

class ColorCommands : public EditorFixture {};

TEST_F(ColorCommands, SepiaCoversTheSelectionsBoundingRectangleInOneStep)
{
    Frame->Pic->SetBitmap(Solid(60, 40, PxRGB(255, 255, 255)));
    Frame->Pic->SelectEllipse(10, 10, 30, 30);
    Frame->MenuSpeiaClick();
    const TPxBitmap &b = Frame->Pic->Bitmap();
    EXPECT_EQ(b.Row24(10)[10], PxRGB(107, 94, 67)); // a corner outside the ellipse too
    EXPECT_EQ(b.Row24(29)[29], PxRGB(107, 94, 67));
    EXPECT_EQ(b.Row24(30)[30], PxRGB(255, 255, 255));
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("Speia")});
    Frame->Pic->Deselect();
    Frame->Pic->SetBitmap(Solid(60, 40, PxRGB(0, 0, 0)));
    Frame->MenuSpeiaClick();
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(39)[59], PxRGB(8, 8, 8));
}

TEST_F(ColorCommands, GreyAndNegativeOfTheSelectionOrTheWholePicture)
{
    TPxBitmap pic = Picture(50, 40);
    Frame->Pic->SetBitmap(pic);
    Frame->Pic->Select(0, 0, 10, 10);
    Frame->MenuGrayClick();
    const TRGB g = Frame->Pic->Bitmap().Row24(5)[5];
    EXPECT_TRUE(g.r == g.g && g.g == g.b);
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(20)[20], pic.Row24(20)[20]);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);

    Frame->Pic->Deselect();
    Frame->Pic->SetBitmap(pic);
    Frame->MenuNegativeClick();
    const QImage want = RunConvert(pic, {QStringLiteral("-negate")});
    ASSERT_FALSE(want.isNull());
    EXPECT_EQ(Psnr(PxToQImage(Frame->Pic->Bitmap()), want), std::numeric_limits<double>::infinity());
}

TEST_F(ColorCommands, ColourCountIsTold)
{
    TPxBitmap b = Solid(10, 10, PxRGB(1, 2, 3));
    b.Row24(0)[0] = PxRGB(9, 9, 9);
    b.Row24(5)[5] = PxRGB(0, 0, 0);
    Frame->Pic->SetBitmap(b);
    Frame->TbItem7Click();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("图像中不同颜色数量为：3"));
}

TEST_F(ColorCommands, ReduceColours)
{
    TPxBitmap pic(96, 64, px24bit);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x)
            pic.Row24(y)[x] = PxRGB(uint8_t(x * 2), uint8_t(y * 4), uint8_t(x + y));
    for (int n : {2, 4, 16, 256}) {
        SCOPED_TRACE(n);
        Frame->Pic->Proc().ClearAllUndo();
        Frame->Pic->SetBitmap(pic);
        Frame->ReduceColors(n);
        const TPxBitmap &b = Frame->Pic->Bitmap();
        EXPECT_LE(PxCountColors(b), n);
        EXPECT_GE(PxCountColors(b), 2);
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
        if (n == 2) {
            for (int y = 0; y < b.Height(); y += 7)
                for (int x = 0; x < b.Width(); x += 5) {
                    const TRGB c = b.GetPixel(x, y);
                    EXPECT_TRUE(c == PxRGB(0, 0, 0) || c == PxRGB(255, 255, 255));
                }
        }
    }
}

TEST_F(ColorCommands, BlurNeedsASelectionAndStaysInsideIt)
{
    TPxBitmap pic = Solid(60, 60, PxRGB(0, 0, 0));
    for (int y = 0; y < 60; ++y)
        for (int x = 30; x < 60; ++x)
            pic.Row24(y)[x] = PxRGB(255, 255, 255);
    Frame->Pic->SetBitmap(pic);
    Frame->MenuBlurSelectionClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("请先在图像中选择一定区域！"));
    Frame->Pic->Select(20, 0, 40, 30);
    Frame->MenuBlurSelectionClick();
    const TPxBitmap &b = Frame->Pic->Bitmap();
    EXPECT_GT(b.Row24(10)[29].r, 0);
    EXPECT_LT(b.Row24(10)[30].r, 255);
    EXPECT_EQ(b.Row24(40)[29], PxRGB(0, 0, 0)); // below the selection
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

TEST_F(ColorCommands, TransparentBackgroundTakesTheTopLeftColourWhereverItLies)
{
    TPxBitmap pic = Solid(30, 20, PxRGB(5, 6, 7));
    for (int x = 10; x < 20; ++x)
        pic.Row24(10)[x] = PxRGB(200, 0, 0);
    pic.Row24(19)[29] = PxRGB(5, 6, 8);
    Frame->Pic->SetBitmap(pic);
    Frame->MenuTBClick();
    const TPxMask *a = Frame->Pic->Bitmap().AlphaChannelPtr();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->At(0, 0), 0);
    EXPECT_EQ(a->At(25, 3), 0);
    EXPECT_EQ(a->At(15, 10), 255);
    EXPECT_EQ(a->At(29, 19), 255); // one step off the key colour
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("Transparent")});
    EXPECT_TRUE(Frame->Pic->Proc().AutoUndo());
    Frame->MenuUndoClick();
    EXPECT_FALSE(Frame->Pic->Bitmap().HasAlphaChannel());
}

} // namespace
