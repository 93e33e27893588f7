// The capture commands on the test desktop (monitor A 1920x1080+0+0, monitor B
// 1280x1024+1920+0, openbox): full screen, the pointer, the active window with and
// without frame, a shaped window and the repeat of the last capture, against windows
// of another client with known pixels.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"

#include "capture/CaptureTestEditor.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"
#include "editor/ImgFrame.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "editor/MainWin.h"
#include "shell/MainPanel.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QAction>

#include <gtest/gtest.h>

namespace {

using x11::RectFromSize;
using x11::TRect;
using x11test::CountPatternMismatches;
using x11test::WaitFor;

const TRGB kWhite = PxRGB(255, 255, 255);

class PanelCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
        ASSERT_EQ(mons.size(), 2u) << "the test desktop has two monitors";
        ASSERT_EQ(mons[0].Bounds, RectFromSize(0, 0, 1920, 1080));
        ASSERT_EQ(mons[1].Bounds, RectFromSize(1920, 0, 1280, 1024));
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        Panel = std::make_unique<TMainPanel>();
        Panel->CaptureEditorReady = true;
        Panel->MakeCaptureEditor = [this]() -> std::unique_ptr<TCaptureEditor> {
            return std::make_unique<TCaptureTestEditor>(Rec);
        };
        Panel->CaptureMessageHook = [this](const QString &t) { Messages << t; };
        Panel->Settings()->AudioNotification = false;
        Panel->Settings()->CaptureDestination = 0;
        Panel->hide();
        Pump(100);
    }
    void TearDown() override
    {
        Panel.reset();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    }
    static void Pump(int ms)
    {
        for (int t = 0; t < ms; t += 10) {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        }
    }
    void Settle()
    {
        Other.Sync();
        Pump(200);
    }
    xcb_window_t Override(const TRect &r, int seed)
    {
        xcb_window_t w = Other.Create(r, seed, true);
        Other.Map(w);
        EXPECT_TRUE(WaitFor([&] { return Other.Viewable(w); }));
        Settle();
        return w;
    }
    // A window of the manager, made active; `frame` false asks for no decorations.
    xcb_window_t Managed(const TRect &r, int seed, bool frame, const std::vector<xcb_rectangle_t> &shape = {})
    {
        xcb_window_t w = Other.Create(r, seed, false);
        if (!frame) {
            const uint32_t hints[5] = {2, 0, 0, 0, 0}; // decorations given: none
            const xcb_atom_t a = Other.Atom("_MOTIF_WM_HINTS");
            xcb_change_property(Other.Conn, XCB_PROP_MODE_REPLACE, w, a, a, 32, 5, hints);
        }
        if (!shape.empty())
            Other.Shape(w, shape);
        Other.Map(w);
        EXPECT_TRUE(WaitFor([&] { return Other.Managed(w); })) << "not managed";
        EXPECT_TRUE(x11::ActivateWindow(w));
        EXPECT_TRUE(WaitFor([&] { return x11::GetForegroundWindow() == w; })) << "not active";
        Settle();
        return w;
    }
    // The pointer away from the test windows.
    static void PointerAt(int x, int y)
    {
        ASSERT_TRUE(x11::SetCursorPos({x, y}));
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    QStringList Messages;
};

TEST_F(PanelCapture, FullScreenIsEachMonitorOrTheWholeDesktop)
{
    Override(RectFromSize(100, 120, 300, 200), 21);
    Override(RectFromSize(2000, 900, 300, 100), 22);
    TProgramSettings &s = *Panel->Settings();
    s.DisplayMouseCursor = false;
    std::string first;

    struct {
        x11::TPoint Pointer;
        bool All;
        int W, H;
        TRect Memo;
    } cases[] = {
        {{900, 700}, false, 1920, 1080, {0, 0, 1919, 1079}},
        {{2500, 500}, false, 1280, 1024, {1920, 0, 3199, 1023}},
        {{2500, 500}, true, 3200, 1080, {0, 0, 3199, 1079}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer " << c.Pointer.X << " all " << c.All);
        PointerAt(c.Pointer.X, c.Pointer.Y);
        s.CaptureMultiScreens = c.All;
        // The capture is the screen: a fresh grab of the same area, pixel for pixel. Other
        // programs share the test desktop, so a picture that changed in between is taken again.
        const TRect area{c.Memo.Left, c.Memo.Top, c.Memo.Right + 1, c.Memo.Bottom + 1};
        long differ = -1;
        std::string where;
        for (int attempt = 0; attempt < 3 && differ != 0; ++attempt) {
            Rec->Picture.Free();
            Panel->CaptureFullScreen();
            ASSERT_TRUE(Panel->CaptureEditor);
            const TPxBitmap &p = Rec->Picture;
            ASSERT_EQ(p.Width(), c.W);
            ASSERT_EQ(p.Height(), c.H);
            TPxBitmap screen;
            if (c.All)
                ASSERT_TRUE(x11::GrabDesktopBitmap(screen));
            else
                ASSERT_TRUE(x11::GrabScreenRect(area, screen));
            differ = 0;
            for (int y = 0; y < p.Height(); ++y)
                for (int x = 0; x < p.Width(); ++x)
                    if (!(p.Row24(y)[x] == screen.Row24(y)[x]) && differ++ == 0)
                        where = std::to_string(x) + "," + std::to_string(y);
        }
        EXPECT_EQ(differ, 0) << "first at " << where;
        const TPxBitmap &p = Rec->Picture;
        EXPECT_EQ(Panel->LastCaptureInfo.Kind, 2);
        EXPECT_EQ(Panel->LastCaptureInfo.Rect, c.Memo);
        EXPECT_EQ(Panel->EffectKeyColor, kEffectKeyColor);
        if (c.Memo.Left == 0) {
            EXPECT_EQ(CountPatternMismatches(p, 100, 120, 300, 200, 21, 0, 0, &first), 0) << first;
        }
        if (c.Memo.Right == 3199) {
            EXPECT_EQ(CountPatternMismatches(p, 2000 - c.Memo.Left, 900, 300, 100, 22, 0, 0, &first), 0) << first;
        }
        if (c.All) {
            EXPECT_EQ(p.Row24(1050)[2500], kWhite) << "below the shorter monitor";
            EXPECT_EQ(p.Row24(1079)[3199], kWhite);
        }
        Panel->CaptureEditor.reset();
    }
}

TEST_F(PanelCapture, PointerDrawnInWhenAsked)
{
    Override(RectFromSize(100, 100, 300, 200), 31);
    TProgramSettings &s = *Panel->Settings();
    s.CaptureMultiScreens = false;
    PointerAt(2150, 140); // on monitor B, desktop offset (1920, 0)
    Override(RectFromSize(2050, 50, 300, 200), 32);
    x11::TCursorImage cursor;
    ASSERT_TRUE(x11::GetCursorImage(cursor));

    s.DisplayMouseCursor = false;
    Panel->CursorDrawnAt = {-5, -5};
    Panel->CaptureFullScreen();
    ASSERT_EQ(Rec->Picture.Width(), 1280);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 130, 50, 300, 200, 32, 0, 0, &first), 0)
        << "no pointer in the picture " << first;
    EXPECT_EQ(Panel->CursorDrawnAt, (x11::TPoint{-5, -5}));

    s.DisplayMouseCursor = true;
    Panel->CaptureFullScreen();
    const x11::TPoint at{2150 - 1920 - cursor.HotSpot.X, 140 - cursor.HotSpot.Y};
    EXPECT_EQ(Panel->CursorDrawnAt, at);
    int opaque = 0;
    for (int y = 0; y < cursor.Height; ++y)
        for (int x = 0; x < cursor.Width; ++x) {
            const uint32_t px = cursor.Pixels[size_t(y) * size_t(cursor.Width) + size_t(x)];
            const TRGB got = Rec->Picture.Row24(at.Y + y)[at.X + x];
            if (px >> 24 == 255) {
                ++opaque;
                EXPECT_EQ(got, PxRGB(uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)));
            } else if (px >> 24 == 0) {
                EXPECT_EQ(got, x11test::PatternAt(at.X + x - 130, at.Y + y - 50, 32));
            }
        }
    EXPECT_GT(opaque, 0);
}

TEST_F(PanelCapture, ActiveWindowWithAndWithoutFrame)
{
    PointerAt(3100, 1000);
    Panel->Settings()->DisplayMouseCursor = false;
    for (bool frame : {true, false}) {
        SCOPED_TRACE(frame ? "framed" : "undecorated");
        const int seed = frame ? 41 : 42;
        xcb_window_t w = Managed(RectFromSize(frame ? 300 : 900, 200, 400, 300), seed, frame);
        TRect outer, inner;
        ASSERT_TRUE(x11::GetWindowRect(w, outer));
        ASSERT_TRUE(x11::GetWindowRectNoFrame(w, inner));
        if (frame)
            EXPECT_NE(outer, inner) << "the manager's frame";
        else
            EXPECT_EQ(outer, inner);
        // The frame as the screen shows it; the manager may still be repainting it on a
        // busy desktop, so a picture that changed in between is taken again.
        long differ = -1;
        for (int attempt = 0; attempt < 3 && differ != 0; ++attempt) {
            if (attempt)
                Settle();
            Panel->CaptureEditor.reset();
            Panel->CaptureActiveWindow();
            ASSERT_TRUE(Panel->CaptureEditor);
            const TPxBitmap &p = Rec->Picture;
            ASSERT_EQ(p.Width(), outer.Width());
            ASSERT_EQ(p.Height(), outer.Height());
            TPxBitmap screen;
            ASSERT_TRUE(x11::GrabScreenRect(outer, screen));
            differ = 0;
            for (int y = 0; y < p.Height(); ++y)
                for (int x = 0; x < p.Width(); ++x)
                    differ += !(p.Row24(y)[x] == screen.Row24(y)[x]);
        }
        EXPECT_EQ(differ, 0);
        const TPxBitmap &p = Rec->Picture;
        std::string first;
        EXPECT_EQ(CountPatternMismatches(p, inner.Left - outer.Left, inner.Top - outer.Top, 400, 300, seed, 0, 0, &first),
                  0)
            << first;
        EXPECT_EQ(Panel->LastCaptureInfo.Kind, 1);
        EXPECT_EQ(Panel->LastCaptureInfo.Window.Handle, w);
        EXPECT_TRUE(Panel->ClipRegions.Matches(p.Width(), p.Height()));
        Panel->CaptureEditor.reset();
        Other.Destroy(w);
        Settle();
    }
}

TEST_F(PanelCapture, ShapedWindowKeepsItsRegion)
{
    PointerAt(3100, 1000);
    TProgramSettings &s = *Panel->Settings();
    s.DisplayMouseCursor = false;
    // An L: the top band and the left column of a 300 x 200 window.
    const std::vector<xcb_rectangle_t> shape = {{0, 0, 300, 60}, {0, 60, 100, 140}};
    xcb_window_t w = Managed(RectFromSize(500, 300, 300, 200), 51, false, shape);
    TRect inner;
    ASSERT_TRUE(x11::GetWindowRectNoFrame(w, inner));
    for (bool effects : {false, true}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        s.UseEffects = effects;
        s.UseDropShadow = true;
        Panel->CaptureActiveWindow();
        ASSERT_TRUE(Panel->CaptureEditor);
        const TPxBitmap &p = Rec->Picture;
        // The drop shadow grows the picture by its margin (2 x 3 + 5 x 3), the L centred.
        const int grow = effects ? 21 : 0, o = grow / 2;
        ASSERT_EQ(p.Width(), 300 + grow);
        ASSERT_EQ(p.Height(), 200 + grow);
        const TRGB fill = effects ? kEffectKeyColor : kWhite;
        EXPECT_EQ(Panel->EffectKeyColor, fill);
        std::string first;
        EXPECT_EQ(CountPatternMismatches(p, o, o, 300, 60, 51, 0, 0, &first), 0) << first;
        EXPECT_EQ(CountPatternMismatches(p, o, 60 + o, 100, 140, 51, 0, 60, &first), 0) << first;
        long outside = 0;
        for (int y = 60; y < 200; ++y)
            for (int x = 100; x < 300; ++x) {
                const TRGB got = p.Row24(y + o)[x + o];
                // Filled with the key colour, the outside comes out transparent: never the key.
                outside += effects ? got == kEffectKeyColor : !(got == fill);
            }
        EXPECT_EQ(outside, 0) << "outside the shape";
        ASSERT_EQ(Panel->ClipRegions.Count(), 1);
        EXPECT_TRUE(Panel->ClipRegions.Matches(300, 200));
        EXPECT_TRUE(Panel->ClipRegions.Regions()[0].Contains(50, 150));
        EXPECT_FALSE(Panel->ClipRegions.Regions()[0].Contains(150, 150));
        Panel->CaptureEditor.reset();
    }
}

TEST_F(PanelCapture, RepeatGrabsTheSameAreaAgain)
{
    TProgramSettings &s = *Panel->Settings();
    s.DisplayMouseCursor = false;
    s.CaptureMultiScreens = false;
    Override(RectFromSize(2000, 900, 300, 100), 61);
    // The whole road from the command: monitor B, as the pointer is there.
    PointerAt(2500, 500);
    Panel->ShowPanel();
    Pump(100);
    Panel->BntFullScreenClick(nullptr);
    EXPECT_EQ(Rec->Shown, 1);
    EXPECT_FALSE(Panel->Busy);
    EXPECT_TRUE(Panel->PanelShown());
    ASSERT_EQ(Rec->Picture.Width(), 1280);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 80, 900, 300, 100, 61, 0, 0, &first), 0) << first;

    // Repeated with the pointer on monitor A: still monitor B.
    PointerAt(900, 700);
    Rec->Picture.Free();
    Panel->LastCapture1Click(nullptr);
    EXPECT_EQ(Rec->Shown, 2);
    ASSERT_EQ(Rec->Picture.Width(), 1280);
    ASSERT_EQ(Rec->Picture.Height(), 1024);
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 80, 900, 300, 100, 61, 0, 0, &first), 0) << first;
    EXPECT_FALSE(Panel->Busy);

    // A window: grabbed again where it is now, until it is gone or another window took its id.
    Panel->hide();
    PointerAt(3100, 1000);
    xcb_window_t w = Managed(RectFromSize(300, 300, 200, 150), 62, false);
    Panel->CaptureActiveWindow();
    Panel->CaptureEditor.reset();
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, 1);
    const int32_t to[2] = {700, 400};
    xcb_configure_window(Other.Conn, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, to);
    Settle();
    Rec->Picture.Free();
    Panel->LastCapture1Click(nullptr);
    EXPECT_EQ(Rec->Shown, 3);
    ASSERT_EQ(Rec->Picture.Width(), 200);
    ASSERT_EQ(Rec->Picture.Height(), 150);
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 0, 0, 200, 150, 62, 0, 0, &first), 0) << first;

    Other.SetPid(w, uint32_t(getpid()) + 11);
    Panel->LastCapture1Click(nullptr);
    EXPECT_EQ(Rec->Shown, 3) << "not the same window any more";
    Other.Destroy(w);
    Panel->LastCapture1Click(nullptr);
    EXPECT_EQ(Rec->Shown, 3) << "the window is gone";
    EXPECT_FALSE(Panel->Busy);
}

TEST_F(PanelCapture, FullScreenButtonIntoTheEditor)
{
    // The program's own editor window, shown modally until the user closes it.
    Panel->MakeCaptureEditor = MakeEditorForCapture;
    Panel->CaptureEditorReady = CaptureEditorAvailable();
    Panel->UpdateCaptureCommands();
    ASSERT_TRUE(Panel->BntFullScreen->isEnabled());
    EXPECT_TRUE(Panel->BntActiveWindow->isEnabled());
    ASSERT_TRUE(Panel->LastCapture1);
    EXPECT_FALSE(Panel->LastCapture1->isEnabled()) << "nothing to repeat yet";
    TProgramSettings &s = *Panel->Settings();
    s.DisplayMouseCursor = false;
    s.CaptureMultiScreens = false;
    Override(RectFromSize(2100, 300, 300, 200), 71);
    PointerAt(3150, 900);
    Panel->ShowPanel();
    Pump(100);

    TPxBitmap seen;
    bool ranModally = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (MainWin && MainWin->isVisible() && seen.Empty()) {
            seen = MainWin->EditorFrame->Pic->Bitmap();
            // The panel's own modal run: busy and hidden while the editor is up (Qt's
            // modality is not used, so that the notification-area icon still works).
            ranModally = Panel->Busy && !Panel->PanelShown();
            MainWin->close();
        }
    });
    poll.start(50);
    Panel->BntFullScreen->click();
    poll.stop();
    ASSERT_EQ(seen.Width(), 1280);
    ASSERT_EQ(seen.Height(), 1024);
    EXPECT_TRUE(ranModally);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(seen, 180, 300, 300, 200, 71, 0, 0, &first), 0) << first;
    EXPECT_FALSE(Panel->Busy);
    EXPECT_FALSE(Panel->EditorWin);
    EXPECT_TRUE(Panel->PanelShown());
    Panel->UpdateCaptureCommands();
    EXPECT_TRUE(Panel->LastCapture1->isEnabled()) << "the full screen can be repeated";
}

TEST_F(PanelCapture, ClipboardCapturePreviewedInTheEditorLeavesByItsDoneButton)
{
    Panel->MakeCaptureEditor = MakeEditorForCapture;
    Panel->CaptureEditorReady = CaptureEditorAvailable();
    Panel->UpdateCaptureCommands();
    TProgramSettings &s = *Panel->Settings();
    s.DisplayMouseCursor = false;
    s.CaptureMultiScreens = false;
    s.CaptureDestination = 1; // the clipboard
    s.PreviewInEditor = true;
    Override(RectFromSize(2100, 300, 300, 200), 73);
    PointerAt(3150, 900);
    Panel->ShowPanel();
    Pump(100);

    QStringList doneShown;
    int pollsAfterClick = 0, pollsShown = 0;
    QProcess click;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!MainWin || !MainWin->isVisible() || click.state() != QProcess::NotRunning)
            return;
        if (!doneShown.isEmpty()) {
            // The click did not close it: end the run so that the test fails, not hangs.
            if (++pollsAfterClick > 30) {
                QProcess::execute("import", {"-window", "root", "/tmp/blc-clipboard-preview.png"});
                MainWin->close();
            }
            return;
        }
        // Once the window manager has placed it (it may maximise it after the first map).
        if (++pollsShown < 8 || !MainWin->isActiveWindow())
            return;
        TimgFrame *f = MainWin->EditorFrame;
        for (QToolButton *b : {f->BntWord, f->BntPowerPoint, f->BntFTP, f->BntClipboard, f->BntFile, f->BntAutoSave,
                               f->BntPrinter, f->BntToEmail})
            if (b && b->isVisible())
                doneShown << b->text();
        if (!f->BntClipboard->isVisible()) {
            MainWin->close();
            return;
        }
        // The user clicks the done button.
        const QPoint c = f->BntClipboard->mapToGlobal(f->BntClipboard->rect().center());
        click.start("xdotool", {"mousemove", QString::number(c.x()), QString::number(c.y()), "click", "1"});
    });
    poll.start(100);
    Panel->BntFullScreen->click();
    poll.stop();
    click.waitForFinished(3000);
    EXPECT_EQ(doneShown, QStringList{QString::fromUtf8("完成（剪贴板）")});
    EXPECT_EQ(pollsAfterClick, 0) << "the done button closed the editor";
    EXPECT_FALSE(Panel->Busy);

    // Another program reads the picture from the clipboard this program holds.
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
    ASSERT_TRUE(xclip.waitForStarted(3000));
    QByteArray png;
    for (int i = 0; i < 100 && xclip.state() != QProcess::NotRunning; ++i) {
        Pump(30);
        png += xclip.readAllStandardOutput();
    }
    png += xclip.readAllStandardOutput();
    QImage got;
    ASSERT_TRUE(got.loadFromData(png, "PNG")) << png.size() << " bytes";
    EXPECT_EQ(got.size(), QSize(1280, 1024));
    const TPxBitmap seen = PxFromQImage(got);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(seen, 180, 300, 300, 200, 73, 0, 0, &first), 0) << first;
}

} // namespace
