// The colour adjustment dialog offscreen: debounce, gamma, settings, the worker, OK, Cancel.

#include "EditorFixture.h"

#include "editor/EnhanceColors.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MyProgressBar.h"
#include "shell/MySpinEdit.h"

#include <QCheckBox>
#include <QElapsedTimer>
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
        d->ComputeVisible();
        d->StartWorker();
        QElapsedTimer t;
        t.start();
        while (!d->NeedsRepaint() && t.elapsed() < 20000)
            QThread::msleep(10);
        ASSERT_TRUE(d->NeedsRepaint());
        d->UpdatePicTimerTimer();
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

} // namespace
