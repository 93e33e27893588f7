// Rotation by any angle: the angle text, the crop rule, the background and OK.

#include "EditorFixture.h"
#include "ImageCompare.h"

#include "editor/RotateAnyDegree.h"
#include "shell/KorvexTrackBar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

class Rotate : public EditorFixture {
protected:
    void TearDown() override
    {
        TimgFrame::DialogHook = nullptr;
        TimgFrame::ColorDialogHook = nullptr;
        EditorFixture::TearDown();
    }
    std::unique_ptr<TRotateAnyDegree> Open(const TPxBitmap &pic)
    {
        Frame->Pic->SetBitmap(pic);
        auto d = std::make_unique<TRotateAnyDegree>(Win.get(), *Frame, Settings);
        d->show();
        return d;
    }
    static TPxBitmap Solid(int w, int h, TRGB c)
    {
        TPxBitmap b(w, h, px24bit);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b.Row24(y)[x] = c;
        return b;
    }
};

TEST_F(Rotate, AngleTextIsReadToOneDecimalHalfToEven)
{
    struct Case {
        const char *Text;
        double Want;
    };
    const Case cases[] = {{"12.25", 12.2}, {"12.75", 12.8}, {"-0.05", 0}, {"abc", 0}, {"", 0}, {"90", 90}, {"-33.333", -33.3}};
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(RotateAngleOfText(QString::fromUtf8(c.Text)), c.Want) << c.Text;
}

TEST_F(Rotate, TextAndSliderFollowEachOther)
{
    ShowAt(800, 600);
    auto d = Open(Picture(80, 60));
    d->BrightEdit->setText(QStringLiteral("500"));
    EXPECT_EQ(d->BrightEdit->text(), QStringLiteral("180.0"));
    EXPECT_EQ(d->BrightSlide->value(), 180);
    d->BrightSlide->setValue(-45);
    EXPECT_EQ(d->BrightEdit->text(), QStringLiteral("-45.0"));
    EXPECT_TRUE(d->BntReset->isVisibleTo(d.get()));
    d->StepAngle(1);
    EXPECT_EQ(d->BrightEdit->text(), QStringLiteral("-44.9"));
    EXPECT_EQ(d->BrightSlide->value(), -45);
    d->BrightEdit->setText(QStringLiteral("179.95"));
    d->StepAngle(1);
    EXPECT_EQ(d->BrightEdit->text(), QStringLiteral("180.0"));
    d->BntReset->click();
    EXPECT_EQ(d->BrightEdit->text(), QStringLiteral("0.0"));
    EXPECT_FALSE(d->BntReset->isVisibleTo(d.get()));
}

TEST_F(Rotate, TheCropRule)
{
    struct Case {
        int W, H;
        double Angle;
        bool Attempted, Cropped;
    };
    const Case cases[] = {
        {800, 600, 90, false, false}, {800, 600, -180, false, false}, {800, 600, 180, false, false},
        {800, 600, 40, true, false},  {800, 600, 30, true, true},     {800, 600, -12.2, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Angle);
        TPxBitmap b = Picture(c.W, c.H);
        const TRotateOutcome o = RotatePicture(b, c.Angle, true, PxRGB(255, 255, 255), false);
        EXPECT_TRUE(o.Ok);
        EXPECT_EQ(o.CropAttempted, c.Attempted);
        EXPECT_EQ(o.Cropped, c.Cropped);
        if (c.Angle == 90) {
            EXPECT_EQ(b.Width(), c.H);
            EXPECT_EQ(b.Height(), c.W);
        }
        if (c.Cropped) {
            EXPECT_LT(b.Width(), c.W);
            // No background shows in a cropped picture's corners.
            EXPECT_NE(b.Row24(0)[0], PxRGB(255, 255, 255));
        }
    }
}

TEST_F(Rotate, TheBackgroundSelectorShowsWhenBackgroundWillShow)
{
    ShowAt(800, 600);
    Settings.RotateCrop = true;
    auto d = Open(Picture(800, 600));
    EXPECT_FALSE(d->ColorSelector->isVisibleTo(d.get()));
    d->BrightEdit->setText(QStringLiteral("40"));
    EXPECT_TRUE(d->ColorSelector->isVisibleTo(d.get()));
    d->BrightEdit->setText(QStringLiteral("30"));
    EXPECT_FALSE(d->ColorSelector->isVisibleTo(d.get()));
    d->BrightEdit->setText(QStringLiteral("90"));
    EXPECT_FALSE(d->ColorSelector->isVisibleTo(d.get()));
    d->ChkAutoCrop->click();
    EXPECT_TRUE(d->ColorSelector->isVisibleTo(d.get()));
    d->reject();
    EXPECT_FALSE(Settings.RotateCrop);
}

TEST_F(Rotate, TransparencyIsLaidOverTheChosenColour)
{
    ShowAt(800, 600);
    TPxBitmap pic = Solid(120, 90, PxRGB(0, 200, 0));
    TPxMask &a = pic.AlphaChannel(255);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 60; ++x)
            a.At(x, y) = 0;
    a.SyncFull();
    Settings.RotateBKColor = TColor(0x0000FF); // red
    auto d = Open(pic);
    EXPECT_TRUE(d->HasTransparency);
    EXPECT_EQ(d->Pic1->Bitmap().Row24(10)[5], PxRGB(255, 0, 0));
    TimgFrame::ColorDialogHook = [](QColor &c) {
        c = QColor(0, 0, 255);
        return true;
    };
    d->ColorSelectorClick();
    EXPECT_EQ(d->Pic1->Bitmap().Row24(10)[5], PxRGB(0, 0, 255));
    d->BrightEdit->setText(QStringLiteral("90"));
    d->BntOKClick();
    ASSERT_EQ(Frame->Pic->ImageWidth(), 90);
    // The transparent left half is now the top, in the chosen colour.
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(10)[45], PxRGB(0, 0, 255));
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(100)[45], PxRGB(0, 200, 0));
    EXPECT_EQ(Settings.RotateBKColor, TColor(0xFF0000));
}

TEST_F(Rotate, OkAtZeroStoresNothingAndOtherwiseOneStep)
{
    ShowAt(800, 600);
    auto d = Open(Picture(100, 60));
    d->BntOKClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 100);

    auto d2 = Open(Picture(100, 60));
    d2->BrightEdit->setText(QStringLiteral("30"));
    d2->BntOKClick();
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
    EXPECT_GT(Frame->Pic->ImageWidth(), 100);
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), Frame->GetFitZoom());
    EXPECT_TRUE(Frame->Pic->Proc().AutoUndo());
    Frame->MenuUndoClick();
    EXPECT_EQ(Frame->Pic->ImageWidth(), 100);
}

TEST_F(Rotate, ClockwiseWithTheFillOfImageMagick)
{
    TPxBitmap pic(120, 80, px24bit);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            pic.Row24(y)[x] = (x < 40 && y < 30) ? PxRGB(250, 250, 0) : PxRGB(uint8_t(x * 2), uint8_t(y * 3), 90);
    for (double angle : {30.0, -12.2}) {
        SCOPED_TRACE(angle);
        TPxBitmap ours = pic;
        ASSERT_TRUE(RotatePicture(ours, angle, false, PxRGB(0, 0, 255), true).Ok);
        const QImage want = RunConvert(pic, {QStringLiteral("-background"), QStringLiteral("rgb(0,0,255)"),
                                             QStringLiteral("-rotate"), QString::number(angle)});
        ASSERT_FALSE(want.isNull());
        EXPECT_LE(std::abs(want.width() - ours.Width()), 4);
        EXPECT_LE(std::abs(want.height() - ours.Height()), 4);
        const int w = std::min(want.width(), ours.Width()) - 2, h = std::min(want.height(), ours.Height()) - 2;
        const double psnr = Psnr(Centre(PxToQImage(ours), w, h), Centre(want, w, h));
        EXPECT_GT(psnr, 20.0);
        // Turned the other way the two are far apart.
        TPxBitmap wrong = pic;
        RotatePicture(wrong, -angle, false, PxRGB(0, 0, 255), true);
        EXPECT_LT(Psnr(Centre(PxToQImage(wrong), w, h), Centre(want, w, h)), psnr - 5);
    }
}

TEST_F(Rotate, TheMenuCommandRunsTheDialogWithTheFlagUp)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(100, 60));
    bool flag = false;
    TimgFrame::DialogHook = [&](QDialog &dlg) {
        flag = Win->ModalDialogUp;
        auto *d = qobject_cast<TRotateAnyDegree *>(&dlg);
        if (!d)
            return int(QDialog::Rejected);
        d->BrightEdit->setText(QStringLiteral("-90"));
        d->BntOKClick();
        return d->result();
    };
    Frame->MenuRotateClick();
    EXPECT_TRUE(flag);
    EXPECT_FALSE(Win->ModalDialogUp);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 60);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 100);
    // Cancel leaves everything.
    TimgFrame::DialogHook = [](QDialog &dlg) {
        if (auto *d = qobject_cast<TRotateAnyDegree *>(&dlg))
            d->BrightEdit->setText(QStringLiteral("45"));
        return int(QDialog::Rejected);
    };
    Frame->MenuRotateClick();
    EXPECT_EQ(Frame->Pic->ImageWidth(), 60);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

TEST_F(Rotate, TheFullScreenPreviewCoversTheDialogsMonitor)
{
    ShowAt(800, 600);
    auto d = Open(Picture(200, 100));
    d->BrightEdit->setText(QStringLiteral("90"));
    QRect geometry;
    QSize shown;
    TimgFrame::DialogHook = [&](QDialog &dlg) {
        geometry = dlg.geometry();
        if (auto *v = dlg.findChild<TPicView *>(QStringLiteral("FullView")))
            shown = QSize(v->ImageWidth(), v->ImageHeight());
        return int(QDialog::Rejected);
    };
    d->BntFullPreviewClick();
    EXPECT_EQ(geometry, d->screen()->geometry());
    EXPECT_EQ(shown, QSize(100, 200));
    EXPECT_EQ(Frame->Pic->ImageWidth(), 200);
}

} // namespace
