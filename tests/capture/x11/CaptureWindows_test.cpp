// The window-or-object capture on the test desktop (monitor A 1920x1080+0+0, monitor B
// 1280x1024+1920+0, openbox), from the panel's command to the editor, driven by xdotool
// over windows of another client with known pixels: a framed window with two child
// windows, an L-shaped window and two plain ones.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/CaptureTestEditor.h"
#include "capture/CaptureWindows.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/HotKeyText.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::XDoTool;
using x11::RectFromSize;
using x11::TRect;
using x11test::CountPatternMismatches;
using x11test::PatternAt;
using x11test::WaitFor;

const TRGB kWhite = PxRGB(255, 255, 255);
const TRGB kRed = PxRGB(255, 0, 0);

// The L: a 200 x 60 bar with a 60 x 80 leg below its left end.
const std::vector<xcb_rectangle_t> kLShape = {{0, 0, 200, 60}, {0, 60, 60, 80}};
bool InL(int x, int y)
{
    return (y >= 0 && y < 60 && x >= 0 && x < 200) || (y >= 60 && y < 140 && x >= 0 && x < 60);
}

class CaptureWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(x11::GetMonitors().size(), 2u) << "the test desktop has two monitors";
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        // No keys the window manager holds: no message at the panel's start.
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        overlaytest::ReleaseButtons();
        Panel = MakeTestCapturePanel(Rec, Messages);
        TProgramSettings &s = *Panel->Settings();
        s.TipsOnWindows = true;

        // A framed window with two children; its client at (300, 250).
        Framed = Other.Create(RectFromSize(300, 250, 300, 200), 91, false, 0, "Blc framed");
        Child1 = Other.Create(RectFromSize(20, 20, 80, 40), 92, false, Framed);
        Child2 = Other.Create(RectFromSize(150, 100, 100, 60), 93, false, Framed);
        Other.Map(Child1);
        Other.Map(Child2);
        Other.Map(Framed);
        ASSERT_TRUE(WaitFor([&] { return Other.Managed(Framed); }));
        Pump(200);
        ASSERT_TRUE(x11::GetWindowRectNoFrame(Framed, Client));
        Shaped = Override(RectFromSize(900, 200, 200, 200), 94, &kLShape);
        W1 = Override(RectFromSize(1300, 300, 150, 100), 95);
        W2 = Override(RectFromSize(1500, 450, 150, 100), 96);
        Pump(300);
        Panel->ShowPanel();
        Pump(100);
    }
    void TearDown() override
    {
        overlaytest::ReleaseButtons();
        Panel.reset();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    }
    xcb_window_t Override(const TRect &r, int seed, const std::vector<xcb_rectangle_t> *shape = nullptr)
    {
        xcb_window_t w = Other.Create(r, seed, true);
        if (shape)
            Other.Shape(w, *shape);
        Other.Map(w);
        EXPECT_TRUE(WaitFor([&] { return Other.Viewable(w); }));
        Other.Sync();
        return w;
    }
    // Runs the window-object command; `script` runs once the overlay takes input.
    bool Run(const std::function<void(TCaptureWindows &)> &script, bool leftOpen = false)
    {
        EXPECT_TRUE(Panel->BntWindowObject->isEnabled());
        return overlaytest::RunOverlay<TCaptureWindows>([&] { Panel->BntWindowObject->click(); }, script, leftOpen);
    }
    bool Click(int x, int y, const QStringList &extra = {"click", "1"})
    {
        if (!MovePointer(x, y))
            return false;
        Pump(50);
        return XDoTool(extra);
    }
    void ExpectRoadEnded()
    {
        EXPECT_FALSE(Panel->Busy);
        EXPECT_TRUE(Panel->PanelShown());
        EXPECT_TRUE(overlaytest::GrabsReleased(Other));
        EXPECT_EQ(overlaytest::ActiveOverlay<TCaptureWindows>(), nullptr);
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    QStringList Messages;
    xcb_window_t Framed = 0, Child1 = 0, Child2 = 0, Shaped = 0, W1 = 0, W2 = 0;
    TRect Client; // where the manager put the framed window's client
};

// Hovering a child frames it and a click gives exactly its pixels; over the title bar
// the top level with its frame; the repeat grabs the same window again.
TEST_F(CaptureWindows, ChildControlAndTopLevelByTheirPixels)
{
    struct {
        const char *What;
        x11::TPoint At;
        xcb_window_t Want;
    } cases[] = {
        {"child window", {Client.Left + 30, Client.Top + 35}, Child1},
        {"second child", {Client.Left + 200, Client.Top + 150}, Child2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        const x11::TWindowHandle *framed = nullptr;
        x11::TWindowHandle current = 0;
        EXPECT_TRUE(Run([&](TCaptureWindows &o) {
            ASSERT_TRUE(MovePointer(c.At.X, c.At.Y));
            Pump(80);
            current = o.Current() ? o.Current()->Handle : 0;
            XDoTool({"click", "1"});
        }));
        (void)framed;
        EXPECT_EQ(current, c.Want);
        EXPECT_EQ(Panel->LastCaptureInfo.Kind, 1);
        EXPECT_EQ(Panel->LastCaptureInfo.Window.Handle, c.Want);
        ExpectRoadEnded();
    }
    // The second child, 100 x 60, pattern 93.
    ASSERT_EQ(Rec->Picture.Width(), 100);
    ASSERT_EQ(Rec->Picture.Height(), 60);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 0, 0, 100, 60, 93, 0, 0, &first), 0) << first;

    // Over the title bar: the top level with its frame.
    TRect frame;
    ASSERT_TRUE(x11::GetWindowRect(Framed, frame));
    ASSERT_LT(frame.Top, Client.Top) << "openbox gave the window a title bar";
    EXPECT_TRUE(Run([&](TCaptureWindows &) { Click(Client.Left + 150, (frame.Top + Client.Top) / 2); }));
    EXPECT_EQ(Panel->LastCaptureInfo.Window.Handle, Framed);
    ASSERT_EQ(Rec->Picture.Width(), frame.Width());
    ASSERT_EQ(Rec->Picture.Height(), frame.Height());
    // The client part below the frame, away from the children, is the window's pattern.
    const int cx = Client.Left - frame.Left, cy = Client.Top - frame.Top;
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, cx + 110, cy, 30, 90, 91, 110, 0, &first), 0) << first;

    // Repeat: the child of the first case again, through its top level's identity.
    Panel->LastCaptureInfo.Kind = 1;
    Panel->LastCaptureInfo.Window = x11::GetWindowIdentity(Child1);
    Panel->LastCapture1Click(nullptr);
    ASSERT_EQ(Rec->Picture.Width(), 80);
    ASSERT_EQ(Rec->Picture.Height(), 40);
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 0, 0, 80, 40, 92, 0, 0, &first), 0) << first;
}

// The L keeps its shape: white outside without effects, the key colour read back with
// effects that want it; the red frame never reaches the snapshot, and moving on leaves
// no red pixel of the L on the screen.
TEST_F(CaptureWindows, ShapedWindowKeepsItsShape)
{
    struct {
        const char *What;
        bool Effects;
        TRGB Outside;
    } cases[] = {{"no effects: white", false, kWhite}, {"drop shadow: key colour", true, kEffectKeyColor}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        TProgramSettings &s = *Panel->Settings();
        s.UseEffects = c.Effects;
        s.UseDropShadow = c.Effects;
        EXPECT_TRUE(Run([&](TCaptureWindows &o) {
            ASSERT_TRUE(MovePointer(950, 230));
            Pump(100);
            TPxBitmap screen;
            ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(900, 200, 200, 140), screen));
            // The frame: 4 pixels inside the edge red, the fifth the window's.
            EXPECT_EQ(screen.Row24(30)[0], kRed);
            EXPECT_EQ(screen.Row24(30)[3], kRed);
            EXPECT_EQ(screen.Row24(30)[4], PatternAt(4, 30, 94));
            EXPECT_EQ(screen.Row24(56)[100], kRed) << "under the bar";
            EXPECT_EQ(screen.Row24(55)[100], PatternAt(100, 55, 94));
            EXPECT_EQ(screen.Row24(100)[59], kRed) << "beside the leg";
            EXPECT_EQ(screen.Row24(100)[55], PatternAt(55, 100, 94));
            // Away to a plain window: no red of the L is left.
            ASSERT_TRUE(MovePointer(1350, 350));
            Pump(100);
            EXPECT_EQ(o.Current() ? o.Current()->Handle : 0u, W1);
            ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(900, 200, 200, 140), screen));
            long bad = 0;
            for (int y = 0; y < 140; ++y)
                for (int x = 0; x < 200; ++x)
                    if (InL(x, y))
                        bad += !(screen.Row24(y)[x] == PatternAt(x, y, 94));
            EXPECT_EQ(bad, 0) << "red left on the L";
            ASSERT_TRUE(MovePointer(950, 230));
            Pump(80);
            XDoTool({"click", "1"});
        }));
        // With the drop shadow the picture grows by its margin (2 x 3 + 5 x 3), the L
        // centred; its outside, filled with the key colour, comes out transparent (white or
        // shadow, never the key).
        const int grow = c.Effects ? 21 : 0, o = grow / 2;
        ASSERT_EQ(Rec->Picture.Width(), 200 + grow);
        ASSERT_EQ(Rec->Picture.Height(), 140 + grow);
        long bad = 0;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 200; ++x) {
                const TRGB got = Rec->Picture.Row24(y + o)[x + o];
                if (InL(x, y))
                    bad += !(got == PatternAt(x, y, 94));
                else
                    bad += c.Effects ? got == kEffectKeyColor : !(got == c.Outside);
            }
        EXPECT_EQ(bad, 0);
        EXPECT_EQ(Panel->EffectKeyColor, c.Outside);
        ExpectRoadEnded();
    }
}

// Ctrl+click on three windows, then Enter: their bounding box with everything outside
// the three shapes filled; the memo holds Kind 4 with three windows and the repeat gives
// the same picture. A second Ctrl+click on a window changes nothing.
TEST_F(CaptureWindows, WindowSetByCtrlClicks)
{
    int selectedAfterRepeat = 0;
    EXPECT_TRUE(Run([&](TCaptureWindows &o) {
        ASSERT_TRUE(Click(950, 230, {"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
        ASSERT_TRUE(Click(1350, 350, {"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
        ASSERT_TRUE(Click(1550, 500, {"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
        ASSERT_TRUE(Click(1560, 510, {"keydown", "ctrl", "click", "1", "keyup", "ctrl"}));
        Pump(50);
        EXPECT_TRUE(o.MultiSelect());
        selectedAfterRepeat = o.SelectedCount();
        // Selected windows show inverted.
        TPxBitmap screen;
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(1320, 320, 1, 1), screen));
        const TRGB p = PatternAt(20, 20, 95);
        EXPECT_EQ(screen.Row24(0)[0], PxRGB(uint8_t(255 - p.r), uint8_t(255 - p.g), uint8_t(255 - p.b)));
        XDoTool({"key", "Return"});
    }));
    EXPECT_EQ(selectedAfterRepeat, 3);
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, 4);
    EXPECT_EQ(Panel->LastCaptureInfo.WindowSetCount(), 3);
    EXPECT_EQ(Panel->LastCaptureInfo.Windows[0].Handle, Shaped);
    const TRect box{900, 200, 1650, 550};
    auto check = [&](const TPxBitmap &pic) {
        ASSERT_EQ(pic.Width(), box.Width());
        ASSERT_EQ(pic.Height(), box.Height());
        long bad = 0;
        for (int y = 0; y < box.Height(); ++y)
            for (int x = 0; x < box.Width(); ++x) {
                const int dx = x + box.Left, dy = y + box.Top;
                TRGB want = kWhite;
                if (InL(dx - 900, dy - 200))
                    want = PatternAt(dx - 900, dy - 200, 94);
                else if (dx >= 1300 && dx < 1450 && dy >= 300 && dy < 400)
                    want = PatternAt(dx - 1300, dy - 300, 95);
                else if (dx >= 1500 && dx < 1650 && dy >= 450 && dy < 550)
                    want = PatternAt(dx - 1500, dy - 450, 96);
                bad += !(pic.Row24(y)[x] == want);
            }
        EXPECT_EQ(bad, 0);
    };
    check(Rec->Picture);
    ExpectRoadEnded();
    Panel->LastCapture1Click(nullptr);
    check(Rec->Picture);
    EXPECT_EQ(Panel->ClipRegions.Count(), 0) << "cleared once routed";
}

// Shift shows only the framed window on white; its release brings back the view and
// the tips panel.
TEST_F(CaptureWindows, ShiftShowsOnlyWhatWouldBeCaptured)
{
    EXPECT_TRUE(Run([&](TCaptureWindows &o) {
        ASSERT_TRUE(MovePointer(1350, 350));
        Pump(100);
        const TTipsShown tips = o.TipsShown();
        EXPECT_NE(tips, TTipsShown::None);
        ASSERT_TRUE(XDoTool({"keydown", "shift"}));
        Pump(150);
        EXPECT_TRUE(o.Highlight());
        EXPECT_EQ(o.TipsShown(), TTipsShown::None);
        TPxBitmap screen;
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(1290, 290, 170, 120), screen));
        long bad = 0;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 170; ++x) {
                const int wx = x - 10, wy = y - 10;
                const bool in = wx >= 0 && wx < 150 && wy >= 0 && wy < 100;
                bad += !(screen.Row24(y)[x] == (in ? PatternAt(wx, wy, 95) : kWhite));
            }
        EXPECT_EQ(bad, 0) << "the window alone, no frame, on white";
        // A click while Shift is held does nothing.
        XDoTool({"click", "1"});
        Pump(50);
        EXPECT_TRUE(o.IsActive());
        ASSERT_TRUE(XDoTool({"keyup", "shift"}));
        Pump(150);
        EXPECT_FALSE(o.Highlight());
        EXPECT_EQ(o.TipsShown(), tips);
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(900, 200, 200, 60), screen));
        EXPECT_EQ(CountPatternMismatches(screen, 0, 0, 200, 60, 94, 0, 0), 0) << "the view is back";
        XDoTool({"key", "Escape"});
    }));
    EXPECT_EQ(Rec->Made, 0);
    ExpectRoadEnded();
}

// A click below monitor B finds no window and keeps the overlay open; a right click
// cancels and leaves the panel and the memo as they were.
TEST_F(CaptureWindows, NoWindowBelowMonitorBAndRightClickCancels)
{
    Panel->LastCaptureInfo.Kind = -1;
    bool stillOpen = false;
    EXPECT_TRUE(Run([&](TCaptureWindows &o) {
        ASSERT_TRUE(Click(2500, 1060));
        Pump(100);
        stillOpen = o.IsActive() && o.isVisible();
        // Only into the overlay: a right click on the bare desktop opens the manager's menu.
        if (stillOpen)
            XDoTool({"click", "3"});
    }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(Rec->Made, 0) << "captured " << Panel->LastCaptureInfo.Window.Handle;
    EXPECT_EQ(Panel->LastCaptureInfo.Kind, -1);
    ExpectRoadEnded();
}

// Another program's real child controls: xmessage's "cancel" button (an Athena widget
// with its own X window).
TEST_F(CaptureWindows, XmessageButtonIsItsOwnObject)
{
    QProcess xm;
    xm.start(QStringLiteral("xmessage"), {"-geometry", "+200+600", "-buttons", "ok,cancel", "Blc window test"});
    ASSERT_TRUE(xm.waitForStarted(5000));
    // The buttons: the children of the client at the bottom; "cancel" is the right one.
    struct TChild {
        x11::TWindowHandle Id = 0;
        TRect Outer;
    } cancel;
    ASSERT_TRUE(WaitFor(
        [&] {
            QProcess search;
            search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--name", "^xmessage$"});
            search.waitForFinished(3000);
            const QStringList ids = QString::fromLatin1(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            if (ids.isEmpty())
                return false;
            QProcess info;
            info.start(QStringLiteral("xwininfo"), {"-tree", "-id", ids.first()});
            info.waitForFinished(3000);
            // "0x... (has no name): ()  47x21+64+50  +264+650"
            static const QRegularExpression line(
                QStringLiteral(R"((0x[0-9a-f]+) .*?(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+))"));
            int bestX = -1;
            for (const QString &l : QString::fromLatin1(info.readAllStandardOutput()).split('\n')) {
                const auto m = line.match(l);
                if (!m.hasMatch())
                    continue;
                const int w = m.captured(2).toInt(), h = m.captured(3).toInt();
                const int ax = m.captured(6).toInt(), ay = m.captured(7).toInt();
                if (h < 40 && ax > bestX && ay > 600) {
                    bestX = ax;
                    cancel.Id = m.captured(1).toUInt(nullptr, 16);
                    cancel.Outer = RectFromSize(ax, ay, w, h);
                }
            }
            return cancel.Id != 0;
        },
        8000));
    Pump(300);
    // xwininfo gives the inside's size at the outer corner; the picture has the border as well.
    QProcess one;
    one.start(QStringLiteral("xwininfo"), {"-id", QString::number(cancel.Id)});
    one.waitForFinished(3000);
    const QString text = QString::fromLatin1(one.readAllStandardOutput());
    const int border = QRegularExpression(QStringLiteral(R"(Border width: (\d+))")).match(text).captured(1).toInt();
    const TRect outer = RectFromSize(cancel.Outer.Left, cancel.Outer.Top, cancel.Outer.Width() + 2 * border,
                                     cancel.Outer.Height() + 2 * border);
    TPxBitmap before;
    ASSERT_TRUE(x11::GrabScreenRect(outer, before));
    x11::TWindowHandle current = 0;
    TPxRegion shape; // Athena rounds its buttons with a shape
    EXPECT_TRUE(Run([&](TCaptureWindows &o) {
        ASSERT_TRUE(MovePointer((outer.Left + outer.Right) / 2, (outer.Top + outer.Bottom) / 2));
        Pump(80);
        current = o.Current() ? o.Current()->Handle : 0;
        if (o.Current())
            shape = o.Current()->Region;
        XDoTool({"click", "1"});
    }));
    xm.kill();
    xm.waitForFinished(3000);
    EXPECT_EQ(current, cancel.Id);
    ASSERT_EQ(Rec->Picture.Width(), outer.Width());
    ASSERT_EQ(Rec->Picture.Height(), outer.Height());
    long bad = 0, inside = 0;
    for (int y = 0; y < outer.Height(); ++y)
        for (int x = 0; x < outer.Width(); ++x) {
            const bool in = shape.Contains(outer.Left + x, outer.Top + y);
            inside += in;
            bad += !(Rec->Picture.Row24(y)[x] == (in ? before.Row24(y)[x] : kWhite));
        }
    EXPECT_GT(inside, outer.Width() * outer.Height() * 3 / 4);
    EXPECT_EQ(bad, 0) << "the screen's pixels of the button through its shape";

}

} // namespace

namespace {

// A Qt program's child widget is its own object only when it is native; otherwise the
// pointer over it finds the top level.
TEST_F(CaptureWindows, QtChildWidgetOnlyWhenNative)
{
    for (const bool native : {true, false}) {
        SCOPED_TRACE(native ? "native child" : "non-native child");
        QProcess helper;
        helper.start(QStringLiteral(BLC_QT_CHILD_WINDOW), {native ? "native" : "plain"});
        ASSERT_TRUE(helper.waitForStarted(5000));
        QByteArray line;
        ASSERT_TRUE(WaitFor(
            [&] {
                QCoreApplication::processEvents();
                line += helper.readAllStandardOutput();
                return line.contains('\n');
            },
            10000));
        const QList<QByteArray> ids = line.trimmed().split(' ');
        ASSERT_EQ(ids.size(), 2);
        const x11::TWindowHandle top = ids[0].toUInt(), child = ids[1].toUInt();
        TRect client;
        ASSERT_TRUE(WaitFor([&] { return x11::GetWindowRectNoFrame(top, client) && client.Width() == 300; }));
        Pump(300);
        x11::TWindowHandle current = 0;
        EXPECT_TRUE(Run([&](TCaptureWindows &o) {
            ASSERT_TRUE(MovePointer(client.Left + 100, client.Top + 80));
            Pump(80);
            current = o.Current() ? o.Current()->Handle : 0;
            XDoTool({"key", "Escape"});
        }));
        helper.kill();
        helper.waitForFinished(3000);
        EXPECT_EQ(current, native ? child : top);
    }
}

} // namespace

namespace {

// Slot 2's key (Shift+Print by default) opens the overlay from the idle panel.
TEST_F(CaptureWindows, HotKeySlotTwoOpensTheOverlay)
{
    HotKeyModifiersOf(*Panel->Settings(), 2) = kHotKeyShift;
    HotKeyCodeOf(*Panel->Settings(), 2) = 44; // Shift+Print, the slot's own default
    Panel->RegisterHotKeys(false);
    ASSERT_TRUE(Panel->HotKeyRegistered(2)) << Panel->LastHotKeyFailure.toStdString();
    bool opened = false;
    EXPECT_TRUE(overlaytest::RunOverlay<TCaptureWindows>(
        [&] {
            ASSERT_TRUE(XDoTool({"key", "shift+Print"}));
            WaitFor(
                [&] {
                    QCoreApplication::processEvents();
                    return opened && !Panel->Busy;
                },
                10000);
        },
        [&](TCaptureWindows &) {
            opened = true;
            XDoTool({"key", "Escape"});
        }));
    EXPECT_TRUE(opened);
    EXPECT_EQ(Rec->Made, 0);
    ExpectRoadEnded();
    Panel->UnregisterHotKeys();
}

} // namespace
