// The PDF page setup offscreen: loading and storing the options, the page-size text and
// control states, the paged preview that is the composer's own page, Reset and Cancel.

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "formats/dialogs/PDFOptionsWin.h"
#include "output/PageTools.h"
#include "output/PdfPageLayout.h"
#include "view/PicView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

TPxBitmap Gradient(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 7), uint8_t(y * 3), uint8_t((x + y) & 0xFF));
    return b;
}

class PDFOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { TallestMonitorHeightHook = [] { return 1080; }; }
    void TearDown() override
    {
        Win.reset();
        TallestMonitorHeightHook = nullptr;
    }

    // The dialog over the parameters of a view holding `bmp`, or over free-standing ones.
    void Open(const TPxBitmap *bmp)
    {
        if (bmp) {
            View = std::make_unique<TPicView>();
            View->SetBitmap(*bmp);
            Params = &View->GetIO().Params;
        } else {
            Free = std::make_unique<TIOParams>();
            Params = Free.get();
        }
        Setup(*Params);
        Win = std::make_unique<TPDFOptionsWin>();
        Win->Params = Params;
        Win->show();
        QApplication::processEvents();
        Win->RefreshPreview();
    }

    std::function<void(TIOParams &)> Setup = [](TIOParams &) {};
    std::unique_ptr<TPicView> View;
    std::unique_ptr<TIOParams> Free;
    TIOParams *Params = nullptr;
    std::unique_ptr<TPDFOptionsWin> Win;
};

} // namespace

TEST_F(PDFOptionsTest, OptionsLoadAndStore)
{
    Setup = [](TIOParams &p) {
        p.PDFMarginTop = 300;
        p.PDFQuality = 7;
        p.PDFPageSize = 5;
    };
    Open(nullptr);
    EXPECT_EQ(Win->Edit1->text(), QStringLiteral("0.30"));
    EXPECT_EQ(Win->QualityList->currentIndex(), 0);
    EXPECT_EQ(Win->PageSizeList->currentIndex(), 0);
    EXPECT_EQ(Params->PDFQuality, 7) << "corrected in the controls only";
    Win->Edit2->setText(QStringLiteral("0,25"));
    Win->Edit3->setText(QStringLiteral("wide"));
    Win->PageSizeList->setCurrentIndex(1);
    Win->PDF_Portrait->setChecked(true);
    Win->ChkShowTime->setChecked(true);
    Win->BntOKClick();
    EXPECT_TRUE(Win->Accepted);
    EXPECT_EQ(Params->PDFMarginLeft, 250);
    EXPECT_EQ(Params->PDFMarginRight, 0);
    EXPECT_EQ(Params->PDFQuality, 0);
    EXPECT_EQ(Params->PDFPageSize, 1);
    EXPECT_FALSE(Params->PDFLandscape);
    EXPECT_TRUE(Params->PDFShowTime);

    Setup = [](TIOParams &p) { p.PDFPageSize = -1; };
    Open(nullptr);
    EXPECT_EQ(Win->PageSizeList->currentIndex(), 0);
}

TEST_F(PDFOptionsTest, PageSizeTextAndControlStates)
{
    const TPxBitmap img = Gradient(960, 480);
    Setup = [](TIOParams &p) {
        p.PDFPageSize = 1;
        p.PDFLandscape = false;
    };
    Open(&img);
    EXPECT_EQ(Win->PageSizeTxt->text(), QStringLiteral("8.3 x 11.7 英寸"));
    Win->PDF_Landscape->setChecked(true);
    EXPECT_EQ(Win->PageSizeTxt->text(), QStringLiteral("11.7 x 8.3 英寸"));
    Win->PDF_Portrait->setChecked(true);
    Win->PageSizeList->setCurrentIndex(2);
    EXPECT_EQ(Win->PageSizeTxt->text(), QStringLiteral("8.5 x 11.0 英寸"));
    EXPECT_TRUE(Win->Edit1->isEnabled());
    Win->PageSizeList->setCurrentIndex(0);
    EXPECT_EQ(Win->PageSizeTxt->text(), QStringLiteral("10.0 x 5.0 英寸"));
    for (QWidget *w : std::initializer_list<QWidget *>{Win->Edit1, Win->Edit4, Win->PosCentered, Win->ChkShowPageN,
                                                       Win->ChkShowDate, Win->PDF_Portrait, Win->PDF_Landscape})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(Win->QualityList->isEnabled());
    EXPECT_TRUE(Win->ImgGray->isEnabled());
}

TEST_F(PDFOptionsTest, LongPicturePagesWithThePageNumberMark)
{
    const TPxBitmap img = Gradient(1000, 4000);
    Setup = [](TIOParams &p) {
        p.PDFPageSize = 1;
        p.PDFLandscape = false;
        p.PDFShowPageNumber = true;
    };
    Open(&img);
    ASSERT_EQ(Win->PageCount, 3);
    EXPECT_EQ(Win->PageSN->text(), QStringLiteral("页码：1 / 3"));
    EXPECT_FALSE(Win->PageList->isHidden());
    QApplication::processEvents();
    Win->Pic->repaint();
    EXPECT_EQ(Win->LastMockTexts, QStringList{QStringLiteral("1/3")});

    // The preview page is the composer's page, before the footer, pixel for pixel.
    const TPdfPageOptions o = Win->ReadOptions();
    const TPdfSheet s = PdfSheet(o);
    const TPdfTiling t = PdfTiling(s, 1000, 4000, 1080);
    for (int n : {1, 2}) {
        if (n == 2) {
            Win->GoToPage(2);
            EXPECT_EQ(Win->PageSN->text(), QStringLiteral("页码：2 / 3"));
        }
        const TPxBitmap want = ComposePdfTilePage(img, s, o, t, n);
        const TPxBitmap &got = Win->Pic->Bitmap();
        ASSERT_EQ(got.Width(), want.Width());
        ASSERT_EQ(got.Height(), want.Height());
        for (int y = 0; y < want.Height(); ++y)
            ASSERT_EQ(std::memcmp(got.Scanline(y), want.Scanline(y), size_t(want.Width()) * 3), 0) << n << " row " << y;
    }
}

TEST_F(PDFOptionsTest, ZeroMarginsBoxFollowsThePageEdgeOutward)
{
    const TPxBitmap img = Gradient(400, 300);
    Setup = [](TIOParams &p) {
        p.PDFPageSize = 2;
        p.PDFMarginTop = p.PDFMarginBottom = p.PDFMarginLeft = p.PDFMarginRight = 0;
    };
    Open(&img);
    Win->Pic->repaint();
    const int pageRight = Win->Pic->XBmp2Scr(Win->Pic->ImageWidth());
    const int pageBottom = Win->Pic->YBmp2Scr(Win->Pic->ImageHeight());
    EXPECT_GE(Win->LastBox.right() + 1, pageRight);
    EXPECT_GE(Win->LastBox.bottom() + 1, pageBottom);
    EXPECT_EQ(Win->LastBox.left(), Win->Pic->XBmp2Scr(0));

    // With margins the box is the margin box.
    Win->Edit2->setText(QStringLiteral("1.00"));
    Win->RefreshPreview();
    Win->Pic->repaint();
    EXPECT_GT(Win->LastBox.left(), Win->Pic->XBmp2Scr(0));
}

TEST_F(PDFOptionsTest, ResetThenCancelLeavesTheParams)
{
    const TPxBitmap img = Gradient(400, 300);
    Setup = [](TIOParams &p) {
        p.PDFPageSize = 1;
        p.PDFQuality = 2;
        p.PDFGray = true;
        p.PDFMarginTop = 1200;
        p.PDFLandscape = false;
        p.PDFPageCentered = false;
        p.PDFShowDate = true;
    };
    Open(&img);
    Win->BntResetClick();
    EXPECT_EQ(Win->PageSizeList->currentIndex(), 2);
    EXPECT_EQ(Win->QualityList->currentIndex(), 0);
    EXPECT_FALSE(Win->ImgGray->isChecked());
    for (QLineEdit *e : {Win->Edit1, Win->Edit2, Win->Edit3, Win->Edit4})
        EXPECT_EQ(e->text(), QStringLiteral("0.30"));
    EXPECT_TRUE(Win->PDF_Landscape->isChecked());
    EXPECT_TRUE(Win->PosCentered->isChecked());
    EXPECT_FALSE(Win->ChkShowDate->isChecked());
    EXPECT_TRUE(Win->Ready);
    Win->reject();
    EXPECT_FALSE(Win->Accepted);
    EXPECT_EQ(Params->PDFPageSize, 1);
    EXPECT_EQ(Params->PDFQuality, 2);
    EXPECT_TRUE(Params->PDFGray);
    EXPECT_EQ(Params->PDFMarginTop, 1200);
    EXPECT_FALSE(Params->PDFLandscape);
    EXPECT_TRUE(Params->PDFShowDate);
}

TEST_F(PDFOptionsTest, FreeStandingParamsShowNoPreview)
{
    Setup = [](TIOParams &p) { p.PDFPageSize = 0; };
    Open(nullptr);
    EXPECT_FALSE(Win->HasPreview);
    EXPECT_FALSE(Win->NoPreviewTip->isHidden());
    EXPECT_EQ(Win->NoPreviewTip->text(), QStringLiteral("无预览"));
    EXPECT_TRUE(Win->Pic->isHidden());
    EXPECT_TRUE(Win->PageSizeTxt->text().isEmpty()) << "the picture's own size, and no picture";
    Win->PageSizeList->setCurrentIndex(2);
    EXPECT_EQ(Win->PageSizeTxt->text(), QStringLiteral("11.0 x 8.5 英寸"));
    Win->StepMargin(1, +1);
    EXPECT_EQ(Win->Edit1->text(), QStringLiteral("0.31"));
    Win->Edit1->setText(QStringLiteral("0.00"));
    Win->StepMargin(1, -1);
    EXPECT_EQ(Win->Edit1->text(), QStringLiteral("0.00"));
}

TEST_F(PDFOptionsTest, TheComponentsPdfRoadOpensTheDialog)
{
    InstallPDFSetupHook();
    TPxBitmap bmp = Gradient(40, 30);
    TPicIO io(&bmp);
    io.Params.FileType = pxftPDF;
    io.Params.PDFShowOptionsDialog = true;
    io.Params.PDFQuality = 0;
    bool seen = false;
    QTimer::singleShot(100, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TPDFOptionsWin *>(w); d && d->isVisible()) {
                seen = true;
                d->QualityList->setCurrentIndex(3);
                d->BntOKClick();
            }
    });
    io.ShowOptionsDialog(1);
    EXPECT_TRUE(seen);
    EXPECT_EQ(io.Params.PDFQuality, 3);
    PxPDFSetupHook = nullptr;
}
