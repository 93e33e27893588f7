// The effect dialogs on the test desktop: a slider dragged with the real mouse, OK by a
// click, the full-screen preview over the dialog's monitor, and the colour and lighting
// dialog kept inside its monitor's work area.

#include "TestToolRun.h"
#include "editor/x11/DesktopDrag.h"
#include "editor/EnhanceColors.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "editor/SharpBlurFullScreen.h"
#include "editor/Sharp_Blur.h"
#include "editor/effects/SharpBlur.h"
#include "view/PicView.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MyProgressBar.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QRadioButton>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

namespace {

using desktoptest::Pump;

void Xdo(const QStringList &args)
{
    testtool::XDoTool(args);
    Pump(150);
}

TPxBitmap Picture(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = ((x / 20 + y / 20) % 2) ? PxRGB(250, 240, 10) : PxRGB(20, 30, 200);
    return b;
}

class EffectDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings.Maximized = false;
        Settings.SBKeepSettings = false;
        Win = std::make_unique<TMainWin>(Settings);
        F = Win->EditorFrame;
        F->Pic->SetBitmap(Picture(400, 300));
        Win->setGeometry(100, 100, 900, 700);
        Win->show();
        Pump(400);
    }
    void TearDown() override
    {
        F->Pic->Proc().ClearAllUndo();
        Win.reset();
    }
    TProgramSettings Settings;
    std::unique_ptr<TMainWin> Win;
    TimgFrame *F = nullptr;
};

TEST_F(EffectDesktop, ADraggedBlurSliderShowsTheRoutinesPixelsAndOkStoresOneStep)
{
    TSharp_Blur d(*F, Settings, 0);
    d.show();
    Pump(500);
    d.ChkBlur->setChecked(true);
    // Drag the amount slider from its left end to the right.
    const QPoint a = d.ASlider->mapToGlobal(QPoint(4, d.ASlider->height() / 2));
    const QPoint b = d.ASlider->mapToGlobal(QPoint(d.ASlider->width() * 2 / 3, d.ASlider->height() / 2));
    Xdo({QStringLiteral("mousemove"), QString::number(a.x()), QString::number(a.y())});
    Xdo({QStringLiteral("mousedown"), QStringLiteral("1")});
    Xdo({QStringLiteral("mousemove"), QString::number(b.x()), QString::number(b.y())});
    Xdo({QStringLiteral("mouseup"), QStringLiteral("1")});
    Pump(300);
    const int amount = d.Amount();
    ASSERT_GT(amount, 20);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("/tmp/edit-blur-drag.png")});
    const QRect r = d.PreviewRegion();
    TPxBitmap want = d.Source();
    GaussianBlurRect(want, r.left(), r.top(), r.right(), r.bottom(), BlurRadiusOfAmount(amount));
    EXPECT_EQ(d.Pic->Bitmap().Row24(20)[20], want.Row24(20)[20]);
    EXPECT_FALSE(d.Pic->Bitmap().Row24(20)[20] == d.Source().Row24(20)[20]);
    const QPoint ok = d.BntOK->mapToGlobal(d.BntOK->rect().center());
    Xdo({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
    Pump(500);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(F->UndoCaptions(), QStringList{QStringLiteral("SB")});
}

TEST_F(EffectDesktop, TheColourDialogCoversTheEditorsMonitorWorkArea)
{
    TEnhanceColors d(*F, Settings);
    d.show();
    Pump(900);
    QScreen *s = QGuiApplication::screenAt(Win->frameGeometry().center());
    ASSERT_NE(s, nullptr);
    const QRect avail = s->availableGeometry();
    EXPECT_TRUE(avail.contains(d.frameGeometry().adjusted(1, 1, -1, -1))) << "frame inside the work area";
    EXPECT_GT(d.width(), avail.width() - 20);
    EXPECT_TRUE(d.BntOK->isVisible());
    EXPECT_TRUE(avail.contains(d.BntOK->mapToGlobal(d.BntOK->rect().bottomRight())));
    d.reject();
}

TEST_F(EffectDesktop, TheColourPreviewTakesTheKeyboardsZoomKeysAndTheWheel)
{
    F->Pic->SetBitmap(Picture(2400, 1800));
    Settings.LastZoomSize = 2;
    TEnhanceColors d(*F, Settings);
    d.show();
    Pump(900);
    d.activateWindow();
    Pump(200);
    const QPoint mid = d.Pic->viewport()->mapToGlobal(d.Pic->viewport()->rect().center());
    Xdo({QStringLiteral("mousemove"), QString::number(mid.x()), QString::number(mid.y())});
    Pump(200);
    Xdo({QStringLiteral("key"), QStringLiteral("2")});
    EXPECT_EQ(d.Layout, 1);
    EXPECT_EQ(d.Pic->Zoom(), 200);
    Xdo({QStringLiteral("key"), QStringLiteral("KP_Subtract")});
    EXPECT_EQ(d.Pic->Zoom(), 100);
    Xdo({QStringLiteral("click"), QStringLiteral("4")});
    EXPECT_EQ(d.Pic->Zoom(), 150);
    const int y = d.Pic->ViewY();
    Xdo({QStringLiteral("key"), QStringLiteral("Next")});
    EXPECT_EQ(d.Pic->ViewY(), y + d.Pic->ClientHeight() / 2);
    Xdo({QStringLiteral("key"), QStringLiteral("0")});
    EXPECT_EQ(d.Layout, 2);
    d.reject();
}

TEST_F(EffectDesktop, TheFullScreenPreviewCoversExactlyTheDialogsMonitor)
{
    // The editor on monitor B (1920, 0, 1280 x 1024): the preview goes there, not over the desktop.
    Win->setGeometry(2100, 80, 900, 700);
    Pump(400);
    F->Pic->SetBitmap(Picture(1600, 1200));
    TSharp_Blur d(*F, Settings, 0);
    d.show();
    Pump(500);
    d.SetAmount(40);
    const QPoint fs = d.BntFullSreen->mapToGlobal(d.BntFullSreen->rect().center());
    Xdo({QStringLiteral("mousemove"), QString::number(fs.x()), QString::number(fs.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
    Pump(300);
    ASSERT_NE(d.FullScreen, nullptr);
    TSharpBlurFullScreen *w = d.FullScreen;
    QElapsedTimer t;
    t.start();
    while ((d.FullRunning() || !d.FullKey().Valid) && t.elapsed() < 20000)
        Pump(50);
    Pump(300);
    QScreen *s = QGuiApplication::screenAt(d.frameGeometry().center());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->geometry(), QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(w->frameGeometry(), s->geometry());
    EXPECT_EQ(w->View->mapToGlobal(QPoint(0, 0)), s->geometry().topLeft());
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("/tmp/edit-fullscreen.png")});
    // Keys from the keyboard: "3" zooms to 300 %, "3" again fits, Esc closes.
    Xdo({QStringLiteral("key"), QStringLiteral("3")});
    EXPECT_EQ(w->Zoom(), 300);
    Xdo({QStringLiteral("key"), QStringLiteral("3")});
    EXPECT_TRUE(w->Fitted());
    Xdo({QStringLiteral("key"), QStringLiteral("Escape")});
    Pump(300);
    EXPECT_EQ(d.FullScreen, nullptr);
    EXPECT_TRUE(d.isVisible());
    d.reject();
    EXPECT_EQ(F->Pic->Proc().UndoCount(), 0);
}

TEST_F(EffectDesktop, TheLightingDialogShowsItsFourRowsAndAppliesOnOk)
{
    TEnhanceColors d(*F, Settings);
    d.Mode = 1;
    d.show();
    Pump(900);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("调整光线"));
    EXPECT_FALSE(d.GSlider->isVisible());
    EXPECT_TRUE(d.S.Slider->isVisible());
    d.B.Slider->setValue(80);
    d.C.Slider->setValue(30);
    Pump(800);
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("/tmp/edit-lighting.png")});
    const QPoint ok = d.BntOK->mapToGlobal(d.BntOK->rect().center());
    Xdo({QStringLiteral("mousemove"), QString::number(ok.x()), QString::number(ok.y())});
    Xdo({QStringLiteral("click"), QStringLiteral("1")});
    Pump(500);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(F->UndoCaptions(), QStringList{QStringLiteral("EnhanceColor")});
}

} // namespace
