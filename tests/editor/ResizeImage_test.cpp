// The resize dialog: the proportions kept while typing, standard sizes, OK.

#include "EditorFixture.h"
#include "ImageCompare.h"

#include "editor/ResizeImage.h"

#include <QComboBox>

namespace {

class Resize : public EditorFixture {
protected:
    std::unique_ptr<TResizeImage> Open(int w, int h)
    {
        Frame->Pic->SetBitmap(Picture(w, h));
        auto d = std::make_unique<TResizeImage>(Win.get(), *Frame);
        d->show();
        return d;
    }
    void Choose(TResizeImage &d, const QString &item)
    {
        d.StandardSize->setCurrentIndex(d.StandardSize->findText(item));
        d.StandardSizeChange();
    }
};

TEST_F(Resize, FitKeepsTheProportionsAndNeverGivesAZeroSide)
{
    struct Case {
        int W, H, W0, H0, WantW, WantH;
    };
    const Case cases[] = {
        {800, 600, 1000, 500, 800, 400},
        {120, 90, 100, 100, 90, 90},
        {400, 400, 1000, 500, 400, 200},
        {10, 5, 1000, 10, 10, 1}, // the height works out to 0.1
        {5, 1, 2, 1000, 1, 1},    // the width to 0.002
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitToAspect(c.W, c.H, c.W0, c.H0), QSize(c.WantW, c.WantH)) << c.W << "x" << c.H;
}

TEST_F(Resize, StandardSizesFitThePicture)
{
    struct Case {
        int W0, H0;
        const char *Item;
        int WantW, WantH;
    };
    const Case cases[] = {
        {1000, 500, "800 x 600", 800, 400},
        {100, 100, "120 x 90", 90, 90},
        {1000, 10, "120 x 90", 120, 5}, // at least 5
        {3, 200, "50%", 2, 100},        // the height decides, the width follows it
        {3, 200, "200%", 6, 400},
        {640, 480, "1600 x 1200", 1600, 1200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Item);
        auto d = Open(c.W0, c.H0);
        EXPECT_EQ(d->PixelWidth->text(), QString::number(c.W0));
        Choose(*d, QString::fromUtf8(c.Item));
        EXPECT_EQ(d->PixelWidth->text(), QString::number(c.WantW));
        EXPECT_EQ(d->PixelHeight->text(), QString::number(c.WantH));
        EXPECT_EQ(d->StandardSize->currentIndex(), 0);
    }
}

TEST_F(Resize, TypingOneSideSetsTheOther)
{
    auto d = Open(1000, 500);
    d->PixelWidth->setText(QStringLiteral("301"));
    EXPECT_EQ(d->PixelHeight->text(), QStringLiteral("150")); // 150.5 to even
    d->PixelHeight->setText(QStringLiteral("7"));
    EXPECT_EQ(d->PixelWidth->text(), QStringLiteral("14"));
}

TEST_F(Resize, BadSizesAreRefused)
{
    auto d = Open(100, 50);
    struct Case {
        const char *W, *H, *Message;
    };
    const Case cases[] = {{"abc", "10", "宽度无效！"}, {"0", "10", "宽度无效！"}, {"20001", "10", "宽度无效！"},
                          {"10", "", "高度无效！"}};
    for (const Case &c : cases) {
        Asked.clear();
        d->PixelWidth->blockSignals(true);
        d->PixelHeight->blockSignals(true);
        d->PixelWidth->setText(QString::fromUtf8(c.W));
        d->PixelHeight->setText(QString::fromUtf8(c.H));
        d->PixelWidth->blockSignals(false);
        d->PixelHeight->blockSignals(false);
        d->Button1Click();
        ASSERT_EQ(Asked.size(), 1u) << c.W;
        EXPECT_EQ(Asked[0].Text, QString::fromUtf8(c.Message));
        EXPECT_TRUE(d->isVisible());
    }
    EXPECT_EQ(Frame->Pic->ImageWidth(), 100);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
}

TEST_F(Resize, OkResamplesWithOneCaptionedStepAndMatchesImageMagick)
{
    ShowAt(800, 600);
    TPxBitmap pic(240, 160, px24bit);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 240; ++x)
            pic.Row24(y)[x] = PxRGB(uint8_t((x * 7) ^ (y * 3)), uint8_t(x + y), uint8_t(((x / 12 + y / 12) % 2) * 255));
    auto d = std::make_unique<TResizeImage>(Win.get(), *Frame);
    Frame->Pic->SetBitmap(pic);
    Frame->Pic->SetZoom(300);
    d->show();
    // Another ratio is corrected before resampling.
    d->PixelWidth->blockSignals(true);
    d->PixelWidth->setText(QStringLiteral("150"));
    d->PixelWidth->blockSignals(false);
    d->PixelHeight->blockSignals(true);
    d->PixelHeight->setText(QStringLiteral("500"));
    d->PixelHeight->blockSignals(false);
    d->Button1Click();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 150);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 100);
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("Resample 150,100")});
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 100);
    const QImage want = RunConvert(pic, {QStringLiteral("-filter"), QStringLiteral("Lanczos"), QStringLiteral("-resize"),
                                         QStringLiteral("150x100!")});
    ASSERT_FALSE(want.isNull());
    EXPECT_GT(Psnr(PxToQImage(Frame->Pic->Bitmap()), want), 30.0);
}

} // namespace
