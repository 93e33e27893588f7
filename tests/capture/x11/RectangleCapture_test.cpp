// The rectangle capture on the test desktop (monitor A 1920x1080+0+0, monitor B
// 1280x1024+1920+0, openbox), from the panel's command to the editor, driven by
// xdotool as a user's mouse and keyboard would drive it, over windows of another client
// with known pixels.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/CaptureTestEditor.h"
#include "capture/RectangleCapture.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"
#include "shell/MainPanel.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using x11::RectFromSize;
using x11::TRect;
using x11test::CountPatternMismatches;
using x11test::WaitFor;

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::XDoTool;

TRectangleCapture *ActiveOverlay()
{
    return overlaytest::ActiveOverlay<TRectangleCapture>();
}

class RectangleCapture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
        ASSERT_EQ(mons.size(), 2u) << "the test desktop has two monitors";
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
        ReleaseButtons();
        Panel = MakeTestCapturePanel(Rec, Messages);
        // Windows of known pixels: one on monitor A, one across the two monitors.
        A = Override(RectFromSize(100, 100, 400, 300), 81);
        Across = Override(RectFromSize(1800, 500, 300, 200), 82);
        Panel->ShowPanel();
        Pump(100);
    }
    void TearDown() override
    {
        ReleaseButtons();
        Panel.reset();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
    }
    // A button a script left down would turn the next press into nothing.
    static void ReleaseButtons() { overlaytest::ReleaseButtons(); }
    xcb_window_t Override(const TRect &r, int seed)
    {
        xcb_window_t w = Other.Create(r, seed, true);
        Other.Map(w);
        EXPECT_TRUE(WaitFor([&] { return Other.Viewable(w); }));
        Other.Sync();
        Pump(150);
        return w;
    }
    // Runs the rectangle command; `script` runs once the overlay is up and takes input.
    // A script that does not end the overlay is followed by Esc after a while.
    void RunCommand(const std::function<void(TRectangleCapture &)> &script)
    {
        ASSERT_TRUE(Panel->BntRectangle->isEnabled());
        EXPECT_TRUE(overlaytest::RunOverlay<TRectangleCapture>([&] { Panel->BntRectangle->click(); }, script))
            << "the overlay never took input, or had to be closed";
    }
    // Nobody holds the keyboard or the pointer any more.
    bool GrabsReleased() { return overlaytest::GrabsReleased(Other); }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    std::shared_ptr<TCaptureTestRecord> Rec = std::make_shared<TCaptureTestRecord>();
    QStringList Messages;
    xcb_window_t A = 0, Across = 0;
};

TEST_F(RectangleCapture, ChosenRectangleArrivesInTheEditor)
{
    struct {
        const char *Name;
        QStringList Input; // xdotool, after the pointer was put at the start
        x11::TPoint Start;
        TRect Rect;        // inclusive corners, desktop-relative
    } cases[] = {
        {"drag right and down",
         {"mousedown", "1", "mousemove", "--sync", "250", "200", "mousemove", "--sync", "299", "249", "mouseup", "1"},
         {200, 150},
         {200, 150, 299, 249}},
        {"two clicks, left and up, across the monitors",
         {"click", "1", "mousemove", "--sync", "1900", "560", "mousemove", "--sync", "1850", "540", "click", "1"},
         {2050, 650},
         {1850, 540, 2050, 650}},
        {"Enter on both corners, arrow keys between",
         {"key", "--delay", "60", "Return", "Right", "Right", "Right", "Down", "Down", "Return"},
         {300, 300},
         {300, 300, 303, 302}},
        {"Space on the first corner, drag to the second",
         {"key", "space", "mousemove", "--sync", "130", "110", "click", "1"},
         {110, 120},
         {110, 110, 130, 120}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int shownBefore = Rec->Shown;
        RunCommand([&](TRectangleCapture &) {
            ASSERT_TRUE(MovePointer(c.Start.X, c.Start.Y));
            Pump(50);
            ASSERT_TRUE(XDoTool(c.Input));
        });
        EXPECT_EQ(Rec->Shown, shownBefore + 1) << "the capture went to the editor";
        const TRect &got = Panel->LastCaptureInfo.Rect;
        EXPECT_EQ(got, c.Rect) << "chose " << got.Left << "," << got.Top << " - " << got.Right << "," << got.Bottom;
        const TPxBitmap &p = Rec->Picture;
        const int w = c.Rect.Right - c.Rect.Left + 1, h = c.Rect.Bottom - c.Rect.Top + 1;
        ASSERT_EQ(p.Width(), w);
        ASSERT_EQ(p.Height(), h);
        // Exactly the desktop's pixels there: the windows' patterns, no figure drawn over them.
        long bad = 0;
        std::string first;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int dx = c.Rect.Left + x, dy = c.Rect.Top + y;
                TRGB want;
                if (dx >= 100 && dx < 500 && dy >= 100 && dy < 400)
                    want = x11test::PatternAt(dx - 100, dy - 100, 81);
                else if (dx >= 1800 && dx < 2100 && dy >= 500 && dy < 700)
                    want = x11test::PatternAt(dx - 1800, dy - 500, 82);
                else
                    continue;
                if (!(p.Row24(y)[x] == want) && bad++ == 0)
                    first = std::to_string(dx) + "," + std::to_string(dy);
            }
        EXPECT_EQ(bad, 0) << "first at " << first;
        EXPECT_EQ(Panel->LastCaptureInfo.Kind, 2);
        EXPECT_TRUE(Panel->LastCaptureInfo.Points.empty());
        EXPECT_EQ(Panel->EffectKeyColor, kEffectKeyColor);
        EXPECT_FALSE(Panel->Busy);
        EXPECT_TRUE(Panel->PanelShown());
        EXPECT_TRUE(GrabsReleased());
    }
    // The repeat grabs the same rectangle again.
    Panel->LastCapture1Click(nullptr);
    ASSERT_EQ(Rec->Picture.Width(), 21);
    ASSERT_EQ(Rec->Picture.Height(), 11);
    std::string first;
    EXPECT_EQ(CountPatternMismatches(Rec->Picture, 0, 0, 21, 11, 81, 10, 10, &first), 0) << first;
}

TEST_F(RectangleCapture, CancelLeavesThePanelAsItWas)
{
    struct {
        const char *Name;
        QStringList Input;
    } cases[] = {
        {"Esc during a drag", {"mousedown", "1", "mousemove", "--sync", "300", "300", "key", "Escape"}},
        {"Esc before a corner", {"key", "Escape"}},
        {"right button", {"click", "3"}},
        {"right release while the left is down",
         {"mousedown", "1", "mousemove", "--sync", "320", "330", "click", "3"}},
    };
    Panel->LastCaptureInfo.Kind = -1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        RunCommand([&](TRectangleCapture &) {
            ASSERT_TRUE(MovePointer(250, 250));
            Pump(50);
            ASSERT_TRUE(XDoTool(c.Input));
        });
        ReleaseButtons();
        EXPECT_EQ(Rec->Made, 0) << "no editor";
        EXPECT_EQ(Panel->LastCaptureInfo.Kind, -1) << "the memo is untouched";
        EXPECT_FALSE(Panel->Busy);
        EXPECT_TRUE(Panel->PanelShown());
        EXPECT_TRUE(GrabsReleased());
        EXPECT_EQ(ActiveOverlay(), nullptr);
    }
}

TEST_F(RectangleCapture, OverlayShowsTheFrozenDesktopWithItsFigures)
{
    const TRGB xorPen = PxRGB(0, 255, 255);
    auto xored = [&](TRGB c) { return TRGB{uint8_t(c.b ^ xorPen.b), uint8_t(c.g ^ xorPen.g), uint8_t(c.r ^ xorPen.r)}; };
    RunCommand([&](TRectangleCapture &o) {
        ASSERT_TRUE(MovePointer(200, 150));
        Pump(150);
        // The window goes away beneath the overlay: the overlay still shows it.
        xcb_unmap_window(Other.Conn, A);
        Other.Sync();
        Pump(150);
        TPxBitmap screen;
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(100, 100, 400, 300), screen));
        // The cross-hair: row 150 and column 200 turned by the XOR pen, the rest untouched.
        long bad = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const TRGB want = x11test::PatternAt(x, y, 81);
                const bool onCross = x + 100 == 200 || y + 100 == 150;
                bad += !(screen.Row24(y)[x] == (onCross ? xored(want) : want));
            }
        EXPECT_EQ(bad, 0) << "frozen picture with the cross-hair";
        EXPECT_EQ(o.State().CrossHair(), (x11::TPoint{200, 150}));
        EXPECT_NE(o.TipsShown(), TTipsShown::None);

        // A band from (200,150) to (260,190), its label beside the moving corner.
        ASSERT_TRUE(XDoTool({"mousedown", "1", "mousemove", "--sync", "230", "170", "mousemove", "--sync", "260",
                             "190"}));
        Pump(150);
        EXPECT_EQ(o.LabelText(), QStringLiteral(" 61x41 "));
        EXPECT_EQ(o.LabelRect().topLeft(), QPoint(275, 205));
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(100, 100, 400, 300), screen));
        bad = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                const int dx = x + 100, dy = y + 100;
                if (o.LabelRect().adjusted(0, 0, 1, 1).contains(dx, dy))
                    continue;
                const bool onBand = (dx >= 200 && dx <= 260 && (dy == 150 || dy == 190)) ||
                                    (dy >= 150 && dy <= 190 && (dx == 200 || dx == 260));
                const TRGB want = x11test::PatternAt(x, y, 81);
                bad += !(screen.Row24(y)[x] == (onBand ? xored(want) : want));
            }
        EXPECT_EQ(bad, 0) << "the band replaced the cross-hair";
        EXPECT_EQ(screen.Row24(o.LabelRect().top() + 2 - 100)[o.LabelRect().left() + 1 - 100], PxRGB(255, 255, 255))
            << "the label's white ground";
        // The zoom pane shows the 48 x 40 pixels around the pointer five times, figures included.
        EXPECT_EQ(o.ZoomPoint(), QPoint(260, 190));
        ASSERT_NE(o.TipsShown(), TTipsShown::None);
        QWidget *pane = o.TipsPanel(o.TipsShown() == TTipsShown::First ? 1 : 2)->ZoomPane();
        ASSERT_TRUE(pane && pane->isVisible());
        const QPoint at = pane->mapToGlobal(QPoint(0, 0));
        TPxBitmap zoom;
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(at.x(), at.y(), 240, 200), zoom));
        bad = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 240; ++x) {
                const QRgb c = o.Canvas().pixel(260 - 24 + x / 5, 190 - 20 + y / 5);
                bad += !(zoom.Row24(y)[x] == PxRGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c))));
            }
        EXPECT_EQ(bad, 0) << "zoom pane at " << at.x() << "," << at.y();
        ASSERT_TRUE(XDoTool({"key", "Escape"}));
    });
    EXPECT_EQ(Rec->Made, 0);
}

// The rectangle overlay shows in the window the panel keeps hidden between captures: the
// next capture shows the desktop as it is then, not the last one, and lets go of the keys
// and the pointer again; an overlay asked for while that window is in use gets its own.
TEST_F(RectangleCapture, NextCaptureInTheKeptWindowShowsTheDesktopAsItIsThen)
{
    QWidget *kept = nullptr;
    RunCommand([&](TRectangleCapture &o) {
        kept = o.window();
        EXPECT_NE(kept, static_cast<QWidget *>(&o)) << "inside the kept window";
        EXPECT_EQ(kept->geometry(), QRect(0, 0, 3200, 1080));
        // Another overlay meanwhile has a window of its own, and leaves the kept one up.
        {
            TRectangleCapture other(*Panel);
            EXPECT_TRUE(other.isWindow());
        }
        EXPECT_TRUE(kept->isVisible());
        ASSERT_TRUE(XDoTool({"key", "Escape"}));
    });
    ASSERT_NE(kept, nullptr);
    const xcb_window_t keptId = xcb_window_t(kept->winId());
    EXPECT_TRUE(WaitFor([&] { return !Other.Viewable(keptId); })) << "hidden between captures";
    EXPECT_TRUE(GrabsReleased());
    // The desktop changes: a new window with another picture, clear of the tips panels
    // and of the cross-hair.
    const xcb_window_t fresh = Override(RectFromSize(600, 300, 300, 200), 83);
    ASSERT_TRUE(x11::SetCursorPos({1500, 950}));
    RunCommand([&](TRectangleCapture &o) {
        EXPECT_EQ(o.window(), kept);
        Pump(100);
        TPxBitmap screen;
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(600, 300, 300, 200), screen));
        std::string first;
        EXPECT_EQ(CountPatternMismatches(screen, 0, 0, 300, 200, 83, 0, 0, &first), 0)
            << "the desktop of this capture " << first;
        ASSERT_TRUE(XDoTool({"key", "Escape"}));
    });
    Other.Destroy(fresh);
    EXPECT_TRUE(GrabsReleased());
    EXPECT_EQ(Rec->Made, 0);
}

TEST_F(RectangleCapture, GrabbedPointerShowsAtOnce)
{
    Panel->Settings()->DisplayMouseCursor = true;
    ASSERT_TRUE(x11::SetCursorPos({300, 250}));
    x11::TCursorImage cursor;
    ASSERT_TRUE(x11::GetCursorImage(cursor));
    RunCommand([&](TRectangleCapture &) {
        // The overlay shows the pointer as it was grabbed, where the grab drew it.
        const x11::TPoint drawn = Panel->CursorDrawnAt;
        EXPECT_EQ(drawn, (x11::TPoint{300 - cursor.HotSpot.X, 250 - cursor.HotSpot.Y}));
        ASSERT_TRUE(MovePointer(1500, 900));
        Pump(100);
        TPxBitmap screen;
        ASSERT_TRUE(x11::GrabScreenRect(RectFromSize(drawn.X, drawn.Y, cursor.Width, cursor.Height), screen));
        int opaque = 0;
        long bad = 0;
        for (int y = 0; y < cursor.Height; ++y)
            for (int x = 0; x < cursor.Width; ++x) {
                const uint32_t px = cursor.Pixels[size_t(y) * size_t(cursor.Width) + size_t(x)];
                if (px >> 24 != 255)
                    continue;
                ++opaque;
                bad += !(screen.Row24(y)[x] == PxRGB(uint8_t(px >> 16), uint8_t(px >> 8), uint8_t(px)));
            }
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(bad, 0);
        ASSERT_TRUE(XDoTool({"key", "Escape"}));
    });
}

TEST_F(RectangleCapture, TipsPanelKeepsAwayFromThePointerAndF1HidesIt)
{
    // On the monitor of the panel, at its corners.
    const QPoint c = Panel->geometry().center();
    const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
    const int i = x11::MonitorIndexAt(mons, {c.x(), c.y()});
    ASSERT_GE(i, 0);
    const TRect m = mons[size_t(i)].Bounds;
    const QPoint nearFirst(m.Left + 300, m.Top + 100), middle(m.Left + 700, m.Top + 500),
        nearSecond(m.Right - 300, m.Bottom - 100);
    ASSERT_TRUE(x11::SetCursorPos({middle.x(), middle.y()}));
    RunCommand([&](TRectangleCapture &o) {
        TTipsPanel *first = o.TipsPanel(1);
        TTipsPanel *second = o.TipsPanel(2);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->geometry(), QRect(m.Left, m.Top, 244, 359));
        EXPECT_EQ(second->geometry(), QRect(m.Right - 244, m.Bottom - 359, 244, 359));
        EXPECT_TRUE(first->isVisible()) << "the first panel unless the pointer starts near it";
        EXPECT_FALSE(second->isVisible());
        EXPECT_EQ(first->CoordinateLineText(),
                  QStringLiteral("X , Y = %1 , %2     W x H = 0 x 0").arg(middle.x()).arg(middle.y()));
        ASSERT_TRUE(XDoTool({"mousemove", "--sync", QString::number(nearFirst.x()), QString::number(nearFirst.y())}));
        Pump(100);
        EXPECT_FALSE(first->isVisible());
        EXPECT_TRUE(second->isVisible());
        ASSERT_TRUE(XDoTool({"mousemove", "--sync", QString::number(middle.x()), QString::number(middle.y())}));
        Pump(100);
        EXPECT_TRUE(second->isVisible()) << "it stays until the pointer comes near it";
        ASSERT_TRUE(
            XDoTool({"mousemove", "--sync", QString::number(nearSecond.x()), QString::number(nearSecond.y())}));
        Pump(100);
        EXPECT_TRUE(first->isVisible());
        EXPECT_FALSE(second->isVisible());
        ASSERT_TRUE(XDoTool({"key", "F1"}));
        Pump(100);
        EXPECT_FALSE(first->isVisible());
        EXPECT_FALSE(second->isVisible());
        EXPECT_FALSE(Panel->Settings()->TipsOnRectangle);
        ASSERT_TRUE(XDoTool({"key", "F1"}));
        Pump(100);
        EXPECT_TRUE(first->isVisible() || second->isVisible());
        EXPECT_TRUE(Panel->Settings()->TipsOnRectangle);
        ASSERT_TRUE(XDoTool({"key", "Escape"}));
    });
}

} // namespace
