// The screen magnifier on the test desktop, started as the panel's button starts it, over
// windows of another client with known pixels, driven by xdotool.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/ColorPicker.h"
#include "capture/ScreenMagnifier.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/HotKeyText.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <xcb/xtest.h>

#include <gtest/gtest.h>

namespace {

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::Until;
using overlaytest::XDoTool;
using x11::RectFromSize;
using x11::TPoint;
using x11test::PatternAt;
using x11test::WaitFor;

const x11::TRect kWinA = RectFromSize(500, 200, 600, 500);
const x11::TRect kMonB = RectFromSize(1920, 0, 1280, 1024);

class ScreenMagnifierX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        overlaytest::ReleaseButtons();
        Panel = std::make_unique<TMainPanel>();
        TProgramSettings &s = *Panel->Settings();
        s.MagnifierRatio = 1; // 2x
        s.MagnifierSize = 1;  // 200
        s.MagnifierShape = 0;
        s.SmoothMagnifier = false;
        s.MagnifierCrossHair = false;
        s.MagnifierBorder = false;
        s.NegativeMagnifier = false;
        s.SelectMagArea = false;
        WinA = Other.Create(kWinA, 61, true);
        WinB = Other.Create(kMonB, 7, true);
        Other.Map(WinA);
        Other.Map(WinB);
        ASSERT_TRUE(WaitFor([&] { return Other.Viewable(WinA) && Other.Viewable(WinB); }));
        Other.Sync();
        Pump(200);
        Panel->ShowPanel();
        Pump(100);
    }
    void TearDown() override
    {
        overlaytest::ReleaseButtons();
        Panel.reset();
        Other.Destroy(WinA);
        Other.Destroy(WinB);
    }
    bool Run(const std::function<void(TScreenMagnifier &)> &script)
    {
        EXPECT_TRUE(Panel->BntMagnifier->isEnabled());
        return overlaytest::RunOverlay<TScreenMagnifier>([&] { Panel->BntMagnifier->click(); }, script);
    }
    // The screen's pixel at a point (screen, not snapshot: what the user sees).
    static TPxBitmap Screen(const x11::TRect &r)
    {
        TPxBitmap b;
        EXPECT_TRUE(x11::GrabScreenRect(r, b));
        return b;
    }

    void Nudge(int dx, int dy)
    {
        xcb_test_fake_input(Other.Conn, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, int16_t(dx), int16_t(dy), 0);
        Other.Sync();
        Pump(50);
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    xcb_window_t WinA = 0, WinB = 0;
};

// Ratio 2, size 200, rectangle, no smoothing: every snapshot pixel round the cursor is
// repeated 2 x 2 in the lens. Esc closes and lets go of everything.
TEST_F(ScreenMagnifierX11, LensRepeatsEachPixelTwice)
{
    long bad = -1;
    EXPECT_TRUE(Run([&](TScreenMagnifier &m) {
        ASSERT_TRUE(MovePointer(800, 450));
        XDoTool({"click", "1"});
        ASSERT_TRUE(Until([&] { return m.LensActive(); }));
        Pump(200);
        EXPECT_EQ(m.PaintPanel->geometry(), QRect(700, 350, 200, 200));
        const TPxBitmap lens = Screen(RectFromSize(700, 350, 200, 200));
        bad = 0;
        for (int j = 0; j < 200; ++j)
            for (int i = 0; i < 200; ++i)
                bad += !(lens.Row24(j)[i] == PatternAt(750 + i / 2 - 500, 400 + j / 2 - 200, 61));
        XDoTool({"key", "Escape"});
    }));
    EXPECT_EQ(bad, 0);
    EXPECT_FALSE(Panel->Busy);
    EXPECT_TRUE(Panel->MagnifierWin.isNull());
    EXPECT_TRUE(overlaytest::GrabsReleased(Other));
}

TEST_F(ScreenMagnifierX11, EllipseLensHasAnEllipticWindowShape)
{
    Panel->Settings()->MagnifierShape = 2;
    std::vector<x11::TRect> shape;
    EXPECT_TRUE(Run([&](TScreenMagnifier &m) {
        ASSERT_TRUE(MovePointer(800, 450));
        XDoTool({"click", "1"});
        ASSERT_TRUE(Until([&] { return m.LensActive(); }));
        Pump(100);
        x11::GetWindowShape(x11::TWindowHandle(m.PaintPanel->winId()), shape);
        XDoTool({"key", "a"}); // any other key closes
    }));
    ASSERT_FALSE(shape.empty());
    auto covered = [&](int x, int y) {
        return std::any_of(shape.begin(), shape.end(), [&](const x11::TRect &r) { return r.Contains({x, y}); });
    };
    EXPECT_TRUE(covered(800, 450));
    EXPECT_TRUE(covered(701, 450)) << "left end of the middle row";
    EXPECT_TRUE(covered(800, 351)) << "top of the middle column";
    EXPECT_FALSE(covered(702, 352)) << "corner";
    EXPECT_FALSE(covered(897, 547)) << "corner";
}

// A whole-monitor lens on B keeps the point under the cursor and shows only B; the
// pointer stays on B while it is up and may leave afterwards.
TEST_F(ScreenMagnifierX11, WholeMonitorLensStaysOnItsMonitor)
{
    Panel->Settings()->MagnifierSize = 9;
    long bad = -1;
    TPoint confined{-1, -1};
    EXPECT_TRUE(Run([&](TScreenMagnifier &m) {
        ASSERT_TRUE(MovePointer(2400, 500));
        XDoTool({"click", "1"});
        ASSERT_TRUE(Until([&] { return m.LensActive(); }));
        Pump(200);
        EXPECT_EQ(m.PaintPanel->geometry(), x11::ToQRect(kMonB));
        const TLensPlan p = PlanLens(2, TLensKind::WholeMonitor, kMonB, {2400, 500}, 1280, 1024);
        const TPxBitmap lens = Screen(kMonB);
        bad = 0;
        for (int j = 0; j < 1024; j += 3)
            for (int i = 0; i < 1280; i += 3)
                bad += !(lens.Row24(j)[i] == PatternAt((p.SrcLeft + i) / 2, (p.SrcTop + j) / 2, 7));
        // The screen point under the cursor is still under it.
        EXPECT_EQ(lens.Row24(500)[480], PatternAt(480, 500, 7));
        // Relative moves towards monitor A, as a mouse gives them, stop at B's left edge.
        Nudge(-900, 0);
        Nudge(-900, 20);
        x11::GetCursorPos(confined);
        XDoTool({"key", "Escape"});
    }));
    EXPECT_EQ(bad, 0);
    EXPECT_GE(confined.X, 1920) << "left monitor B";
    Nudge(-900, 0);
    TPoint free;
    ASSERT_TRUE(x11::GetCursorPos(free));
    EXPECT_LT(free.X, 1920) << "still held after the magnifier closed";
}

// A quick click leaves the lens open; a press held longer than 300 ms closes on release.
TEST_F(ScreenMagnifierX11, QuickClickKeepsTheLensHoldCloses)
{
    bool openAfterClick = false, closedAfterHold = false;
    EXPECT_TRUE(Run([&](TScreenMagnifier &m) {
        ASSERT_TRUE(MovePointer(800, 450));
        XDoTool({"click", "1"});
        Pump(400);
        openAfterClick = m.LensActive() && m.isVisible();
        // Keys that move: the arrows by 50 pixels; Ctrl does nothing.
        TPoint before, after;
        x11::GetCursorPos(before);
        XDoTool({"key", "Right"});
        Pump(100);
        x11::GetCursorPos(after);
        EXPECT_EQ(after.X - before.X, 50);
        XDoTool({"key", "ctrl"});
        Pump(50);
        EXPECT_TRUE(m.isVisible()) << "Ctrl closed it";
        // Next press closes the form; start over with a held press.
        XDoTool({"click", "1"});
    }));
    EXPECT_TRUE(openAfterClick);
    EXPECT_TRUE(Run([&](TScreenMagnifier &m) {
        ASSERT_TRUE(MovePointer(800, 450));
        XDoTool({"mousedown", "1"});
        ASSERT_TRUE(Until([&] { return m.LensActive(); }));
        Pump(450);
        XDoTool({"mouseup", "1"});
        closedAfterHold = Until([&] { return !m.isVisible(); }, 2000);
    }));
    EXPECT_TRUE(closedAfterHold);
}

// Started by hot key with SelectMagArea off the lens opens at once without a cursor; with
// it on the frozen screen waits for a click.
TEST_F(ScreenMagnifierX11, HotKeyStartOpensAtOnceUnlessSelectingTheArea)
{
    ASSERT_TRUE(MovePointer(800, 450));
    bool atOnce = false, blank = false, waited = false, openedByClick = false;
    Panel->ByHotKey = true;
    EXPECT_TRUE(overlaytest::RunOverlay<TScreenMagnifier>([&] { Panel->MagnifierMenuClick(Panel->CaptureTimer); },
                                                          [&](TScreenMagnifier &m) {
                                                              atOnce = Until([&] { return m.LensActive(); }, 1000);
                                                              blank = m.cursor().shape() == Qt::BlankCursor;
                                                              XDoTool({"key", "Escape"});
                                                          }));
    Panel->Settings()->SelectMagArea = true;
    Panel->ByHotKey = true;
    EXPECT_TRUE(overlaytest::RunOverlay<TScreenMagnifier>([&] { Panel->MagnifierMenuClick(Panel->CaptureTimer); },
                                                          [&](TScreenMagnifier &m) {
                                                              Pump(300);
                                                              waited = !m.LensActive();
                                                              XDoTool({"click", "1"});
                                                              openedByClick =
                                                                  Until([&] { return m.LensActive(); }, 1000);
                                                              XDoTool({"key", "Escape"});
                                                          }));
    Panel->ByHotKey = false;
    EXPECT_TRUE(atOnce);
    EXPECT_TRUE(blank);
    EXPECT_TRUE(waited);
    EXPECT_TRUE(openedByClick);
}

} // namespace

namespace {

// The three tools' hot keys (slots 7, 8 and 9), pressed as the user presses them.
TEST_F(ScreenMagnifierX11, HotKeysOfTheScreenTools)
{
    TProgramSettings &s = *Panel->Settings();
    s.HotkeyCtrl7 = s.HotkeyCtrl8 = s.HotkeyCtrl9 = kHotKeyCtrl | kHotKeyAlt;
    s.HotkeyCode7 = 'M';
    s.HotkeyCode8 = 'K';
    s.HotkeyCode9 = 'J';
    Panel->RegisterHotKeys(false);
    for (int slot : {7, 8, 9})
        ASSERT_TRUE(Panel->HotKeyRegistered(slot)) << slot;
    ASSERT_TRUE(MovePointer(800, 450));
    // The tools run inside the key's handling: the scripts run from the overlays' own loops.
    // Slot 7: the lens opens at once (SelectMagArea is off); Esc closes.
    bool lens = false, done = false;
    EXPECT_TRUE(overlaytest::RunOverlay<TScreenMagnifier>(
        [&] {
            XDoTool({"key", "ctrl+alt+m"});
            Until([&] { return done; }, 8000);
        },
        [&](TScreenMagnifier &m) {
            lens = Until([&] { return m.LensActive(); });
            XDoTool({"key", "Escape"});
            done = true;
        }));
    EXPECT_TRUE(lens);
    // Slot 8: the picker; Esc closes it.
    done = false;
    EXPECT_TRUE(overlaytest::RunOverlay<TColorPicker>(
        [&] {
            XDoTool({"key", "ctrl+alt+k"});
            Until([&] { return done; }, 8000);
        },
        [&](TColorPicker &) {
            XDoTool({"key", "Escape"});
            done = true;
        }));
    // Slot 9: the ruler, kept in RulerWin while it is up.
    bool ruler = false;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (Panel->RulerWin && Panel->RulerWin->isVisible()) {
            ruler = true;
            Panel->RulerWin->close();
        }
    });
    poll.start();
    XDoTool({"key", "ctrl+alt+j"});
    EXPECT_TRUE(Until([&] { return ruler && Panel->RulerWin.isNull() && !Panel->Busy; }));
    EXPECT_TRUE(ruler);
    EXPECT_TRUE(overlaytest::GrabsReleased(Other));
}

} // namespace
