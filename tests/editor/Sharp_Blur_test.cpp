// The sharpen / blur, oil and sketch dialog offscreen: layout, settings, preview region,
// debounce, zoom steps, OK and Cancel.

#include "EditorFixture.h"

#include "editor/SharpBlurFullScreen.h"
#include "editor/Sharp_Blur.h"
#include "editor/effects/SharpBlur.h"
#include "shell/KorvexTrackBar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QThread>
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

// Waits until the dialog's whole-picture worker has ended and its result is taken in.
void Settle(TSharp_Blur &d)
{
    QElapsedTimer t;
    t.start();
    while (d.FullRunning() && t.elapsed() < 30000) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
}

void Key(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier), release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QCoreApplication::sendEvent(w, &release);
}

class SharpBlur : public EditorFixture {
protected:
    // A small desktop, so that the full-screen window stays small.
    void SmallMonitors()
    {
        TMainWin::ScreensHook = [] {
            TEditorScreens s;
            s.Monitors = {QRect(0, 0, 800, 600), QRect(800, 0, 640, 480)};
            s.VirtualDesktop = QRect(0, 0, 1440, 600);
            s.PanelMonitor = s.Monitors[0];
            s.PrimaryWidth = 800;
            return s;
        };
    }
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
    // It opens centred on the picture.
    EXPECT_NEAR(d->Pic->XScr2BmpF(d->Pic->ClientWidth() / 2.0), 1000, 1);
    EXPECT_NEAR(d->Pic->YScr2BmpF(d->Pic->ClientHeight() / 2.0), 750, 1);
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

TEST(SharpBlurSteps, FullScreenZoomSteps)
{
    struct Case {
        double from, in, out;
    } cases[] = {{100, 200, 100}, {200, 300, 100}, {1900, 2000, 1800}, {2000, 2000, 1900}, {150, 250, 100}};
    for (const Case &c : cases) {
        EXPECT_EQ(FullScreenZoomIn(c.from), c.in) << c.from;
        EXPECT_EQ(FullScreenZoomOut(c.from), c.out) << c.from;
    }
}

TEST_F(SharpBlur, FullScreenOpensAtThePreviewsZoomOnTheSamePointOverTheMonitor)
{
    SmallMonitors();
    const TPxBitmap pic = Noise(1200, 800);
    Frame->Pic->SetBitmap(pic);
    Settings.SBKeepSettings = false;
    auto d = Open(0);
    d->SetAmount(30);
    d->ZoomPreview(200);
    d->Pic->SetViewXY(500, 300);
    const double px = d->Pic->XScr2BmpF(d->Pic->ClientWidth() / 2.0), py = d->Pic->YScr2BmpF(d->Pic->ClientHeight() / 2.0);
    d->BntFullSreenClick();
    ASSERT_NE(d->FullScreen, nullptr);
    TSharpBlurFullScreen *w = d->FullScreen;
    EXPECT_EQ(w->geometry(), QRect(0, 0, 800, 600)); // the dialog's monitor, not the desktop
    EXPECT_FALSE(w->Fitted());
    EXPECT_EQ(w->Zoom(), 200);
    double cx = 0, cy = 0;
    w->ViewCentre(cx, cy);
    EXPECT_NEAR(cx, px, 1);
    EXPECT_NEAR(cy, py, 1);
    // The amount controls are lent to the window, and a change there waits 1000 ms.
    EXPECT_TRUE(w->ControlPanel->isAncestorOf(d->ASlider));
    Settle(*d);
    TPxBitmap want = pic;
    SharpenRect(pic, want, 0, 0, 1199, 799, 4, 30);
    EXPECT_TRUE(Same(w->View->Bitmap(), want));
    EXPECT_TRUE(Same(d->FullResult(), want));
    EXPECT_EQ(d->FitResult().Width(), 800); // 1200 x 800 fitted into 800 x 600
    // "3" goes to 300 %, "3" again back to the fitted picture; zoom in from there is 100 %.
    Key(w, Qt::Key_3);
    EXPECT_EQ(w->Zoom(), 300);
    EXPECT_EQ(w->ZoomLabel->text(), QStringLiteral("300%"));
    Key(w, Qt::Key_3);
    EXPECT_TRUE(w->Fitted());
    EXPECT_EQ(w->ZoomLabel->text(), QStringLiteral("67%"));
    EXPECT_EQ(w->View->ImageWidth(), 800);
    w->ZoomIn();
    EXPECT_FALSE(w->Fitted());
    EXPECT_EQ(w->Zoom(), 100);
    w->ZoomOut(); // at 100 %: the fitted picture
    EXPECT_TRUE(w->Fitted());
    // The original while the view is pressed, the result again on release.
    w->ShowOriginal();
    EXPECT_TRUE(Same(w->View->Bitmap(), d->FitOriginal()));
    w->ShowResult();
    EXPECT_TRUE(Same(w->View->Bitmap(), d->FitResult()));
    d->SetAmount(31);
    EXPECT_EQ(d->SliderTimer->interval(), 1000);
    // Esc closes it; the controls go back; the editor's picture is untouched.
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(d->FullScreen, nullptr);
    EXPECT_FALSE(d->FullScreenActive);
    EXPECT_TRUE(d->PAN1->isAncestorOf(d->ASlider));
    EXPECT_TRUE(Same(Frame->Pic->Bitmap(), pic));
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
}

TEST_F(SharpBlur, OilFullScreenOpensFittedThenWhereItWasLeftAndAmountZeroIsThePicture)
{
    SmallMonitors();
    const TPxBitmap pic = Noise(1000, 700);
    Frame->Pic->SetBitmap(pic);
    Settings.OilKeepSettings = false;
    auto d = Open(1);
    d->BntFullSreenClick();
    ASSERT_NE(d->FullScreen, nullptr);
    EXPECT_TRUE(d->FullScreen->Fitted());
    Settle(*d);
    const TFullScreenKey key = d->FullKey();
    EXPECT_TRUE(key.Valid);
    EXPECT_EQ(key.Amount, 4);
    Key(d->FullScreen, Qt::Key_3);
    EXPECT_EQ(d->FullScreen->Zoom(), 300);
    d->FullScreen->BntClose->click();
    EXPECT_EQ(d->LastZoom, 300);
    EXPECT_EQ(d->Pic->Zoom(), 300); // the dialog's preview follows
    d->BntFullSreenClick();
    ASSERT_NE(d->FullScreen, nullptr);
    EXPECT_FALSE(d->FullScreen->Fitted());
    EXPECT_EQ(d->FullScreen->Zoom(), 300);
    EXPECT_FALSE(d->FullRunning()); // the same values: the cached result
    d->SetAmount(0);
    d->SliderTimer->stop();
    d->StartFullComputation();
    Settle(*d);
    EXPECT_TRUE(Same(d->FullResult(), pic));
    EXPECT_TRUE(Same(d->FullScreen->View->Bitmap(), pic));
    d->FullScreen->reject();
    d->reject();
    EXPECT_TRUE(Same(Frame->Pic->Bitmap(), pic));
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
}

TEST_F(SharpBlur, OkReusesTheFullScreenResultOnlyForTheSameKey)
{
    SmallMonitors();
    const TPxBitmap pic = Noise(300, 200);
    Settings.SBKeepSettings = false;
    const TRGB poison = PxRGB(1, 2, 3);
    auto computeAndPoison = [&](TSharp_Blur &d) {
        d.BntFullSreenClick();
        Settle(d);
        d.FullScreen->reject();
        ASSERT_TRUE(d.FullKey().Valid);
        d.FullResultCache().Row24(0)[0] = poison;
    };
    {
        // Sharpen 22: the same key, so OK takes the cached result as it is.
        Frame->Pic->SetBitmap(pic);
        auto d = Open(0);
        d->ChkSharpen->setChecked(true);
        d->SetAmount(22);
        computeAndPoison(*d);
        d->BntOKClick();
        EXPECT_EQ(Frame->Pic->Bitmap().Row24(0)[0], poison);
        EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("SB")});
    }
    // Blur 2 computed, then sharpen 22 (one number in a combined key): recomputed.
    Frame->Pic->SetBitmap(pic);
    auto d = Open(0);
    d->ChkBlur->setChecked(true);
    d->SetAmount(2);
    computeAndPoison(*d);
    d->ChkSharpen->setChecked(true);
    d->SetAmount(22);
    d->BntOKClick();
    TPxBitmap want = pic;
    SharpenRect(pic, want, 0, 0, 299, 199, 4, 22);
    EXPECT_TRUE(Same(Frame->Pic->Bitmap(), want));
}

} // namespace
