// The sharpen / blur, oil and sketch dialog offscreen: layout, settings, preview region,
// debounce, zoom steps, OK and Cancel.

#include "EditorFixture.h"

#include "editor/Sharp_Blur.h"
#include "editor/effects/SharpBlur.h"
#include "shell/KorvexTrackBar.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstring>

namespace {

TPxBitmap Noise(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    uint32_t s = 99;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            b.Row24(y)[x] = PxRGB(uint8_t(s >> 24), uint8_t(x * 3), uint8_t(y * 5));
        }
    return b;
}

bool Same(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), size_t(a.Width()) * (a.BitCount() / 8)) != 0)
            return false;
    return true;
}

class SharpBlur : public EditorFixture {
protected:
    std::unique_ptr<TSharp_Blur> Open(int mode)
    {
        auto d = std::make_unique<TSharp_Blur>(*Frame, Settings, mode);
        d->show();
        return d;
    }
};

TEST(SharpBlurSteps, ZoomLadderAndDebounce)
{
    struct Case {
        double From, In, Out;
    };
    const Case cases[] = {{100, 200, 100}, {300, 400, 200}, {900, 1000, 800}, {1000, 1500, 900},
                          {1500, 2000, 1000}, {2000, 2000, 1500}, {250, 350, 150}, {1950, 2000, 1850}};
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(SharpBlurZoomIn(c.From), c.In) << c.From;
        EXPECT_DOUBLE_EQ(SharpBlurZoomOut(c.From), c.Out) << c.From;
    }
    EXPECT_EQ(SharpBlurDebounce(0, false), 10);
    EXPECT_EQ(SharpBlurDebounce(1, false), 500);
    EXPECT_EQ(SharpBlurDebounce(2, false), 500);
    EXPECT_EQ(SharpBlurDebounce(0, true), 1000);
}

TEST_F(SharpBlur, LayoutFollowsTheEditorsMonitor)
{
    for (int width : {1001, 1000}) {
        TMainWin::ScreensHook = [width] {
            TEditorScreens s;
            s.Monitors = {QRect(0, 0, width, 800)};
            s.VirtualDesktop = s.PanelMonitor = s.Monitors[0];
            s.PrimaryWidth = width;
            return s;
        };
        Frame->Pic->SetBitmap(Noise(300, 200));
        auto d = Open(0);
        EXPECT_EQ(d->size(), width > 1000 ? QSize(960, 536) : QSize(760, 450)) << width;
        EXPECT_EQ(d->PAN1->geometry().right() + 1, width > 1000 ? 952 : 755);
    }
}

TEST_F(SharpBlur, KeptSettingsAreClampedAndAClearedBoxWritesTheDefaults)
{
    Frame->Pic->SetBitmap(Noise(200, 150));
    Settings.LastSharpFun = 1;
    Settings.SBKeepSettings = true;
    Settings.LastSharpBlur = 300;
    Settings.LastUnSharpAmt = 0;
    {
        auto d = Open(0);
        EXPECT_TRUE(d->ChkSharpen->isChecked());
        EXPECT_EQ(Settings.LastSharpFun, 0);
        EXPECT_EQ(Settings.LastSharpBlur, 100);
        EXPECT_EQ(Settings.LastUnSharpAmt, 1);
        EXPECT_EQ(d->Amount(), 100);
        d->ChkBlur->setChecked(true);
        d->ChkKeepSettings->setChecked(false);
        d->reject();
    }
    EXPECT_EQ(Settings.LastSharpFun, 2);
    EXPECT_FALSE(Settings.SBKeepSettings);
    EXPECT_EQ(Settings.LastSharpBlur, 0);
    EXPECT_EQ(Settings.LastUnSharpAmt, 10);
    // Oil: kept amount clamped to 0..10; without the box 4.
    Settings.OilKeepSettings = true;
    Settings.LastOilifyAmount = 25;
    {
        auto d = Open(1);
        EXPECT_EQ(d->Amount(), 10);
        EXPECT_EQ(Settings.LastOilifyAmount, 10);
        d->ChkKeepSettings->setChecked(false);
        d->reject();
    }
    EXPECT_EQ(Settings.LastOilifyAmount, 4);
    auto d = Open(1);
    EXPECT_EQ(d->Amount(), 4);
}

TEST_F(SharpBlur, ThePreviewWorksOnTheVisiblePartPlusTenAndDebounces)
{
    Frame->Pic->SetBitmap(Noise(2000, 1500));
    Settings.SBKeepSettings = false;
    auto d = Open(0);
    d->Pic->SetZoom(100);
    d->Pic->SetViewXY(500, 400);
    const QRect r = d->PreviewRegion();
    EXPECT_EQ(r.left(), 490);
    EXPECT_EQ(r.top(), 390);
    EXPECT_EQ(r.width(), d->Pic->ClientWidth() + 20);
    d->Pic->SetViewXY(0, 0);
    EXPECT_EQ(d->PreviewRegion().topLeft(), QPoint(0, 0));
    // A slider change restarts the timer with the mode's interval.
    d->ASlider->setValue(30);
    EXPECT_TRUE(d->SliderTimer->isActive());
    EXPECT_EQ(d->SliderTimer->interval(), 10);
    d->ComputePreview();
    const QRect v = d->PreviewRegion();
    // Inside: sharpened; outside the region: the source.
    TPxBitmap want = d->Source();
    SharpenRect(d->Source(), want, v.left(), v.top(), v.right(), v.bottom(), 4, 30);
    EXPECT_EQ(d->Pic->Bitmap().Row24(5)[5], want.Row24(5)[5]);
    EXPECT_EQ(d->Pic->Bitmap().Row24(1400)[1900], d->Source().Row24(1400)[1900]);
    // The editor's picture is untouched by previews.
    EXPECT_TRUE(Same(Frame->Pic->Bitmap(), Noise(2000, 1500)));
    auto oil = Open(1);
    oil->ASlider->setValue(3);
    EXPECT_EQ(oil->SliderTimer->interval(), 500);
}

TEST_F(SharpBlur, OkStoresOneStepWithTheRoutinesResultAndAmountZeroNone)
{
    const TPxBitmap pic = Noise(120, 90);
    Frame->Pic->SetBitmap(pic);
    Settings.SBKeepSettings = false;
    {
        auto d = Open(0);
        d->BntOKClick();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    }
    auto d = Open(0);
    d->SetAmount(40);
    d->BntOKClick();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    TPxBitmap want = pic;
    SharpenRect(pic, want, 0, 0, 119, 89, 4, 40);
    EXPECT_TRUE(Same(Frame->Pic->Bitmap(), want));
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("SB")});
    EXPECT_TRUE(Frame->Pic->Proc().AutoUndo());
}

TEST_F(SharpBlur, AnEllipseSelectionChangesOnlyItsPixels)
{
    const TPxBitmap pic = Noise(100, 80);
    Frame->Pic->SetBitmap(pic);
    Frame->Pic->SelectEllipse(20, 10, 80, 70);
    Settings.SBKeepSettings = false;
    auto d = Open(0);
    EXPECT_EQ(d->Source().Width(), 60);
    d->ChkBlur->setChecked(true);
    d->SetAmount(60);
    d->BntOKClick();
    const TPxBitmap &b = Frame->Pic->Bitmap();
    int changedInside = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool differs = !(b.Row24(y)[x] == pic.Row24(y)[x]);
            if (!Frame->Pic->IsPointInsideSelection(x, y))
                ASSERT_FALSE(differs) << x << "," << y;
            else
                changedInside += differs;
        }
    EXPECT_GT(changedInside, 1000);
}

TEST_F(SharpBlur, CancelAfterPreviewsLeavesThePictureAndItsStepsInEveryMode)
{
    const TPxBitmap pic = Noise(300, 200);
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        Frame->Pic->SetBitmap(pic);
        Frame->Pic->Proc().SaveUndo("Del");
        auto d = Open(mode);
        d->SetAmount(mode == 0 ? 50 : 6);
        d->ComputePreview();
        d->reject();
        EXPECT_TRUE(Same(Frame->Pic->Bitmap(), pic));
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
        Frame->Pic->Proc().ClearAllUndo();
    }
}

TEST_F(SharpBlur, OilAndSketchWorkReducedAndComeBackAtFullSize)
{
    Frame->Pic->SetBitmap(Noise(1300, 1000));
    auto d = Open(1);
    EXPECT_EQ(d->WorkingCopy().Width(), 1200);
    EXPECT_EQ(d->WorkingCopy().Height(), 923);
    d->SetAmount(2);
    d->BntOKClick();
    EXPECT_EQ(Frame->Pic->ImageWidth(), 1300);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 1000);
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("SB")});

    // A flat picture sketches to white.
    TPxBitmap flat(200, 100, px24bit);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            flat.Row24(y)[x] = PxRGB(30, 60, 90);
    Frame->Pic->SetBitmap(flat);
    auto s = Open(2);
    EXPECT_EQ(s->WorkingCopy().Width(), 200);
    s->SetAmount(10);
    s->BntOKClick();
    EXPECT_EQ(Frame->Pic->Bitmap().Row24(50)[100], PxRGB(255, 255, 255));
}

TEST_F(SharpBlur, AGreyPictureBecomesColourInsideTheOneStep)
{
    TPxBitmap g(64, 48, px8gray);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            g.Scanline(y)[x] = uint8_t((x * 9) ^ (y * 5));
    Frame->Pic->SetBitmap(g);
    Settings.SBKeepSettings = false;
    auto d = Open(0);
    d->SetAmount(50);
    d->BntOKClick();
    EXPECT_EQ(Frame->Pic->Bitmap().PixelFormat(), px24bit);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
    Frame->MenuUndoClick();
    EXPECT_EQ(Frame->Pic->Bitmap().PixelFormat(), px8gray);
}

TEST_F(SharpBlur, ThePostedEventsOfTheUiThreadAreServedWhileOkRuns)
{
    Frame->Pic->SetBitmap(Noise(1200, 1200));
    auto d = Open(1);
    d->SetAmount(10);
    bool served = false;
    QTimer::singleShot(0, d.get(), [&] { served = true; });
    d->BntOKClick();
    EXPECT_TRUE(served);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

} // namespace
