// The colour adjustment dialog offscreen: debounce, gamma, settings, the worker, OK, Cancel.

#include "EditorFixture.h"

#include "editor/EnhanceColors.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MyProgressBar.h"
#include "shell/MySpinEdit.h"
#include "shell/WindowUtils.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <cstring>

namespace {

TPxBitmap Noise(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    uint32_t s = 7;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            b.Row24(y)[x] = PxRGB(uint8_t(s >> 24), uint8_t(x), uint8_t(y));
        }
    return b;
}

bool Same(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
        return false;
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Scanline(y), b.Scanline(y), size_t(a.Width()) * 3) != 0)
            return false;
    return true;
}

// Sent to the preview, as the desktop sends a key to the control that has the focus.
void KeyTo(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &e);
}

void WheelOn(TPicView *v, bool up)
{
    const QPointF at(v->viewport()->width() / 2.0, v->viewport()->height() / 2.0);
    QWheelEvent e(at, v->viewport()->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &e);
}

void MouseOn(TPicView *v, QEvent::Type type, Qt::MouseButtons held)
{
    const QPointF at(20, 20);
    QMouseEvent e(type, at, v->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(v->viewport(), &e);
}

// Pixels of `a` and `b` that differ inside and outside the inclusive rectangle `r`.
std::pair<int, int> DiffersInOut(const TPxBitmap &a, const TPxBitmap &b, const QRect &r)
{
    int in = 0, out = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (!(a.Row24(y)[x] == b.Row24(y)[x]))
                ++(r.contains(x, y) ? in : out);
    return {in, out};
}

// The visible part, then the worker over the rest, then its rows taken in; false when the
// worker did not finish within 20 s.
bool Settle(TEnhanceColors &d)
{
    d.ComputeVisible();
    d.WholeTimer->stop(); // the worker is started here, not by the timer
    d.StartWorker();
    QElapsedTimer t;
    t.start();
    while (!d.NeedsRepaint() && t.elapsed() < 20000)
        QThread::msleep(5);
    if (!d.NeedsRepaint())
        return false;
    d.UpdatePicTimerTimer();
    return true;
}

class Colors : public EditorFixture {
protected:
    std::unique_ptr<TEnhanceColors> Open(int mode = 0)
    {
        auto d = std::make_unique<TEnhanceColors>(*Frame, Settings);
        d->Mode = mode;
        d->show();
        return d;
    }
};

TEST_F(Colors, DebounceGammaAndNeutralOk)
{
    Frame->Pic->SetBitmap(Noise(200, 100));
    Settings.BCGKeepSettings = true;
    auto d = Open();
    EXPECT_FALSE(d->ChkKeepSettings->isChecked());
    d->B.Slider->setValue(20);
    EXPECT_TRUE(d->SliderTimer->isActive());
    EXPECT_EQ(d->SliderTimer->interval(), 10);
    EXPECT_TRUE(d->B.Reset->isVisibleTo(d.get()));
    d->GSlider->setValue(900);
    EXPECT_EQ(d->GEdit->text(), QStringLiteral("1.00"));
    d->GSlider->setValue(1800);
    EXPECT_EQ(d->GEdit->text(), QStringLiteral("10.00"));
    d->GUD->UpButton->click();
    EXPECT_EQ(d->GEdit->text(), QStringLiteral("10.00"));
    d->GSlider->setValue(0);
    d->GUD->DownButton->click();
    EXPECT_EQ(d->GEdit->text(), QStringLiteral("0.00"));
    d->ResetAll();
    EXPECT_TRUE(d->AllNeutral());
    d->BntOKClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
}

TEST_F(Colors, KeptValuesWhenThePropertyIsOffAndDefaultsWhenTheBoxIsCleared)
{
    Frame->Pic->SetBitmap(Noise(100, 60));
    Settings.BCGKeepSettings = false; // the box is ticked
    Settings.LastBrightness = 12;
    Settings.LastGamma = 2500;
    Settings.LastHue = -40;
    {
        auto d = Open();
        EXPECT_TRUE(d->ChkKeepSettings->isChecked());
        EXPECT_EQ(d->B.Slider->value(), 12);
        EXPECT_EQ(d->GEdit->text(), QStringLiteral("2.50"));
        EXPECT_EQ(d->H.Slider->value(), -40);
        d->ChkKeepSettings->setChecked(false);
        d->reject();
    }
    EXPECT_TRUE(Settings.BCGKeepSettings);
    EXPECT_EQ(Settings.LastBrightness, 0);
    EXPECT_EQ(Settings.LastHue, 0);
    EXPECT_EQ(Settings.LastGamma, 1000);
}

TEST_F(Colors, OpensMaximisedOnTheEditorsMonitor)
{
    Frame->Pic->SetBitmap(Noise(100, 60));
    auto d = Open();
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(d->size(), avail.size());
    EXPECT_TRUE(avail.contains(d->geometry().center()));
}

TEST_F(Colors, AWorkerHeldAtARowStopsAfterItAndTheSettledPreviewIsAFullRun)
{
    ShowAt(800, 600);
    const TPxBitmap pic = Noise(1600, 1400);
    Frame->Pic->SetBitmap(pic);
    Settings.LastZoomSize = 1; // actual size: the preview is larger than the view
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto d = Open(mode);
        d->C.Slider->setValue(40);
        d->S.Slider->setValue(-30);
        d->B.Slider->setValue(mode == 1 ? 70 : 10);
        d->ComputeVisible();
        ASSERT_TRUE(d->WholeTimer->isActive());
        // The test holds the worker after its first row until a slider change has come.
        std::atomic<int> rows{0};
        std::atomic<bool> release{false};
        d->WorkerRowHook = [&] {
            if (rows.fetch_add(1) == 0)
                while (!release.load())
                    QThread::msleep(1);
        };
        d->StartWorker();
        while (rows.load() == 0)
            QThread::msleep(1);
        d->RestartPreviewTimer();
        release.store(true);
        d->StopWorker();
        EXPECT_EQ(rows.load(), 1); // it stopped after the row it was held at
        EXPECT_FALSE(d->WorkerRunning());
        EXPECT_FALSE(d->NeedsRepaint());
        // Settled: the visible part, then the worker, then the rows taken in.
        d->WorkerRowHook = nullptr;
        ASSERT_TRUE(Settle(*d));
        TPxBitmap want(pic.Width(), pic.Height(), px24bit);
        if (mode == 0) {
            ApplyColorAdjustment(d->PreviewSource(), want, d->CurrentParams(), 0, 0, pic.Width() - 1, pic.Height() - 1);
        } else {
            ASSERT_TRUE(d->TargetLayers().Built);
            BlendShadowsHighlights(d->PreviewSource(), want, &d->TargetLayers().Coarse, &d->TargetLayers().Fine,
                                   d->CurrentLighting(), 0, 0, pic.Width() - 1, pic.Height() - 1);
        }
        EXPECT_TRUE(Same(d->Pic->Bitmap(), want));
        // The editor's picture is still as it was.
        EXPECT_TRUE(Same(Frame->Pic->Bitmap(), pic));
        d->reject();
    }
}

TEST_F(Colors, LightingModeRowsSettingsAndDebounce)
{
    Frame->Pic->SetBitmap(Noise(200, 100));
    Settings.FLKeepSettings = false; // the box is ticked
    Settings.LastFillLight = 35;
    Settings.LastFLHi = -80;
    Settings.LastFLCon = 12;
    Settings.LastFLSat = -7;
    Settings.LastBrightness = 99; // the colour mode's values are not read
    {
        auto d = Open(1);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("调整光线"));
        EXPECT_EQ(d->B.Label->text(), QStringLiteral("阴影："));
        EXPECT_EQ(d->H.Label->text(), QStringLiteral("高光："));
        for (QWidget *w : {static_cast<QWidget *>(d->GSlider), static_cast<QWidget *>(d->Red.Slider),
                           static_cast<QWidget *>(d->Blue.Slider), static_cast<QWidget *>(d->TipLabel)})
            EXPECT_FALSE(w->isVisibleTo(d.get()));
        EXPECT_EQ(d->H.Slider->minimum(), -100);
        EXPECT_EQ(d->H.Slider->maximum(), 100);
        EXPECT_TRUE(d->ChkKeepSettings->isChecked());
        EXPECT_EQ(d->B.Slider->value(), 35);
        EXPECT_EQ(d->H.Slider->value(), -80);
        EXPECT_EQ(d->C.Slider->value(), 12);
        EXPECT_EQ(d->S.Slider->value(), -7);
        d->S.Slider->setValue(20);
        EXPECT_EQ(d->SliderTimer->interval(), 250);
        d->B.Slider->setValue(50);
        d->reject();
    }
    EXPECT_FALSE(Settings.FLKeepSettings);
    EXPECT_EQ(Settings.LastFillLight, 50);
    EXPECT_EQ(Settings.LastFLSat, 20);
    EXPECT_EQ(Settings.LastBrightness, 99);
    {
        auto d = Open(1);
        d->ChkKeepSettings->setChecked(false);
        d->reject();
    }
    EXPECT_TRUE(Settings.FLKeepSettings);
    for (int v : {Settings.LastFillLight, Settings.LastFLHi, Settings.LastFLCon, Settings.LastFLSat})
        EXPECT_EQ(v, 0);
}

TEST_F(Colors, LightingOkIsTheBlendInOneStepAndNeutralOrCancelNothing)
{
    const TPxBitmap pic = Noise(300, 200);
    Frame->Pic->SetBitmap(pic);
    {
        auto d = Open(1);
        d->B.Slider->setValue(60);
        d->ComputeVisible();
        d->reject();
        EXPECT_TRUE(Same(Frame->Pic->Bitmap(), pic));
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    }
    {
        auto d = Open(1);
        d->BntOKClick(); // all four at 0
        EXPECT_EQ(d->result(), QDialog::Accepted);
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    }
    auto d = Open(1);
    d->B.Slider->setValue(80);
    d->H.Slider->setValue(-30);
    d->C.Slider->setValue(25);
    const TLightingParams p = d->CurrentLighting();
    d->BntOKClick();
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("EnhanceColor")});
    TPxBitmap coarse, fine;
    ASSERT_TRUE(BuildLightingLayers(pic, coarse, fine));
    TPxBitmap want(300, 200, px24bit);
    BlendShadowsHighlights(pic, want, &coarse, &fine, p, 0, 0, 299, 199);
    EXPECT_TRUE(Same(Frame->Pic->Bitmap(), want));
    EXPECT_EQ(d->PBar->Position(), 100);
}

TEST_F(Colors, OkChangesOnlyTheSelectionInOneStepAndCancelNothing)
{
    const TPxBitmap pic = Noise(120, 90);
    Frame->Pic->SetBitmap(pic);
    {
        auto d = Open();
        d->B.Slider->setValue(30);
        d->ComputeVisible();
        d->reject();
        EXPECT_TRUE(Same(Frame->Pic->Bitmap(), pic));
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    }
    Frame->Pic->SelectEllipse(20, 10, 100, 80);
    auto d = Open();
    d->B.Slider->setValue(-50);
    d->BntOKClick();
    EXPECT_EQ(Frame->UndoCaptions(), QStringList{QStringLiteral("EnhanceColor")});
    int inside = 0;
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const bool differs = !(Frame->Pic->Bitmap().Row24(y)[x] == pic.Row24(y)[x]);
            if (!Frame->Pic->IsPointInsideSelection(x, y))
                ASSERT_FALSE(differs) << x << "," << y;
            else
                inside += differs;
        }
    EXPECT_GT(inside, 1000);
}

TEST_F(Colors, ZoomKeysAndWheelStepBetweenTheLayouts)
{
    // A picture larger than the preview: best fit shows a reduced copy.
    Frame->Pic->SetBitmap(Noise(1600, 1400));
    Settings.LastZoomSize = 2;
    auto d = Open();
    ASSERT_EQ(d->Layout, 2);
    TPicView *v = d->Pic;
    struct Step {
        const char *What;
        std::function<void()> Act;
        int Layout;
        double Zoom;
    };
    auto key = [v](int k, Qt::KeyboardModifiers m = Qt::NoModifier) { return [v, k, m] { KeyTo(v, k, m); }; };
    const std::vector<Step> steps = {
        {"+ at best fit: actual size", key(Qt::Key_Plus), 1, 100},
        {"+", key(Qt::Key_Plus), 1, 200},
        {"keypad +", key(Qt::Key_Plus, Qt::KeypadModifier), 1, 300},
        {"-", key(Qt::Key_Minus), 1, 200},
        {"- twice", [&] { KeyTo(v, Qt::Key_Minus); KeyTo(v, Qt::Key_Minus); }, 2, 100},
        {"3", key(Qt::Key_3), 1, 300},
        {"3 at 300 %: best fit", key(Qt::Key_3), 2, 100},
        {"keypad 9", key(Qt::Key_9, Qt::KeypadModifier), 1, 900},
        {"0", key(Qt::Key_0), 2, 100},
        {"A", key(Qt::Key_A), 1, 100},
        {"Space", key(Qt::Key_Space), 2, 100},
        {"wheel up at best fit", [&] { WheelOn(v, true); }, 1, 100},
        {"wheel up", [&] { WheelOn(v, true); }, 1, 150},
        {"wheel down twice", [&] { WheelOn(v, false); WheelOn(v, false); }, 2, 100},
        {"side by side", [&] { d->BntSideBySide->click(); }, 3, 100},
        {"+ side by side", key(Qt::Key_Plus), 3, 100},
        {"4 side by side", key(Qt::Key_4), 3, 100},
        {"wheel side by side", [&] { WheelOn(v, true); }, 3, 100},
        {"0 side by side", key(Qt::Key_0), 2, 100},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.What);
        s.Act();
        EXPECT_EQ(d->Layout, s.Layout);
        EXPECT_DOUBLE_EQ(v->Zoom(), s.Zoom);
    }
    KeyTo(v, Qt::Key_3);
    EXPECT_EQ(d->Label9->text(), QStringLiteral("300%"));
    // The hand where the picture can be dragged, the arrow where it is seen whole.
    EXPECT_EQ(v->Cursor(), 1225);
    KeyTo(v, Qt::Key_0);
    EXPECT_EQ(v->Cursor(), 0);
    EXPECT_EQ(d->Label9->text(),
              QString::number(std::lround(v->ImageWidth() * 100.0 / 1600)) + QLatin1Char('%'));
    // The digits of a spin edit stay the edit's.
    d->B.Edit->setFocus();
    ASSERT_TRUE(d->IsEditFocused());
    KeyTo(d.get(), Qt::Key_5);
    EXPECT_EQ(d->Layout, 2);
}

TEST_F(Colors, AStepUpFromAPictureShownWholeGoesOnFromItsActualSize)
{
    Frame->Pic->SetBitmap(Noise(300, 200));
    Settings.LastZoomSize = 2;
    auto d = Open();
    KeyTo(d->Pic, Qt::Key_Plus);
    EXPECT_EQ(d->Layout, 1);
    EXPECT_DOUBLE_EQ(d->Pic->Zoom(), 200);
    // At 100 % a picture smaller than the view gives nothing to drag.
    KeyTo(d->Pic, Qt::Key_1);
    EXPECT_EQ(d->Pic->Cursor(), 0);
}

TEST_F(Colors, ArrowsAndPagesScrollOnlyAtActualSize)
{
    Frame->Pic->SetBitmap(Noise(1600, 1400));
    Settings.LastZoomSize = 1;
    auto d = Open();
    TPicView *v = d->Pic;
    v->SetViewXY(200, 300);
    const int half = v->ClientHeight() / 2;
    struct Case {
        int Key, Dx, Dy;
    };
    for (const Case &c : {Case{Qt::Key_Right, 60, 0}, Case{Qt::Key_Left, -60, 0}, Case{Qt::Key_Down, 0, 60},
                          Case{Qt::Key_Up, 0, -60}, Case{Qt::Key_PageDown, 0, half}, Case{Qt::Key_PageUp, 0, -half}}) {
        SCOPED_TRACE(c.Key);
        const int x = v->ViewX(), y = v->ViewY();
        KeyTo(v, c.Key);
        EXPECT_EQ(v->ViewX(), x + c.Dx);
        EXPECT_EQ(v->ViewY(), y + c.Dy);
    }
    KeyTo(v, Qt::Key_B);
    const int x = v->ViewX(), y = v->ViewY();
    KeyTo(v, Qt::Key_Right);
    KeyTo(v, Qt::Key_PageDown);
    EXPECT_EQ(v->ViewX(), x);
    EXPECT_EQ(v->ViewY(), y);
}

TEST_F(Colors, ThePeekButtonShowsTheOriginalInViewAndPutsTheAdjustmentBack)
{
    const TPxBitmap pic = Noise(1600, 1400);
    Frame->Pic->SetBitmap(pic);
    Settings.LastZoomSize = 1;
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        auto d = Open(mode);
        d->B.Slider->setValue(mode == 1 ? 60 : 40);
        ASSERT_TRUE(Settle(*d));
        const TPxBitmap adjusted = d->Pic->Bitmap();
        d->Pic->SetViewXY(300, 400);
        d->BntPreview->pressed();
        EXPECT_TRUE(d->ShowingOriginal);
        const QRect r = d->PeekRect();
        EXPECT_EQ(r, d->VisibleRegion(5));
        // The original inside the part in view, the adjustment outside it.
        const auto [in, out] = DiffersInOut(d->Pic->Bitmap(), pic, r);
        EXPECT_EQ(in, 0);
        EXPECT_GT(out, 0);
        EXPECT_EQ(DiffersInOut(d->Pic->Bitmap(), adjusted, r).second, 0);
        d->BntPreview->released();
        EXPECT_FALSE(d->ShowingOriginal);
        EXPECT_TRUE(Same(d->Pic->Bitmap(), adjusted));
        // Nothing was pending, so nothing is computed again.
        EXPECT_FALSE(d->SliderTimer->isActive());
        d->reject();
    }
}

TEST_F(Colors, AButtonHeldOnThePreviewShowsTheOriginalUntilItIsLetGo)
{
    const TPxBitmap pic = Noise(1600, 1400);
    Frame->Pic->SetBitmap(pic);
    Settings.LastZoomSize = 1;
    auto d = Open();
    d->B.Slider->setValue(40);
    d->ComputeVisible();
    const QRect r = d->VisibleRegion();
    ASSERT_GT(DiffersInOut(d->Pic->Bitmap(), pic, r).first, 0);
    MouseOn(d->Pic, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_TRUE(d->ShowingOriginal);
    EXPECT_FALSE(d->WholeTimer->isActive());
    EXPECT_TRUE(Same(d->Pic->Bitmap(), pic));
    MouseOn(d->Pic, QEvent::MouseButtonRelease, Qt::NoButton);
    EXPECT_FALSE(d->ShowingOriginal);
    ASSERT_TRUE(d->SliderTimer->isActive());
    d->SliderTimer->stop();
    d->ComputeVisible();
    EXPECT_GT(DiffersInOut(d->Pic->Bitmap(), pic, d->VisibleRegion()).first, 0);
}

TEST_F(Colors, SideBySideCaptionsSayBeforeAndAfter)
{
    // A wide picture leaves background above it, where the captions go.
    Frame->Pic->SetBitmap(Noise(1600, 300));
    Settings.LastZoomSize = 3;
    auto d = Open();
    ASSERT_TRUE(d->Pic0->isVisible());
    const QColor ink = ContrastColor(Frame->Pic->BackgroundColor());
    auto inked = [&](TPicView *v) {
        const QImage img = v->viewport()->grab().toImage();
        int n = 0;
        for (int y = 10; y < 40; ++y)
            for (int x = 2; x < img.width() - 6; ++x)
                n += QColor(img.pixel(x, y)) == ink;
        return n;
    };
    EXPECT_GT(inked(d->Pic0), 20);
    const int after = inked(d->Pic);
    EXPECT_GT(after, 20);
    MouseOn(d->Pic, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_GT(inked(d->Pic), 20); // now "之前"
    MouseOn(d->Pic, QEvent::MouseButtonRelease, Qt::NoButton);
    d->BntBestFit1->click();
    EXPECT_EQ(inked(d->Pic), 0);
}

} // namespace
