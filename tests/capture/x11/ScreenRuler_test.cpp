// The screen ruler on the test desktop, opened by the panel's command: ticks on the
// screen, calibration, dragging, measuring, double clicks, opacity, placing, and the
// point-to-point mode.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"
#include "capture/x11/OverlayDriving.h"

#include "capture/RulerScale.h"
#include "capture/ScreenRuler.h"
#include "platform/x11/ScreenGrabber.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/InputQuery.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QToolButton>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

using overlaytest::MovePointer;
using overlaytest::Pump;
using overlaytest::XDoTool;

class ScreenRulerX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data"), [](TProgramSettings &s) {
            s.RulerPPI = 960;
            s.RulerOpacity = 100;
            s.RulerMagnifier = false;
            s.RulerDTSize = -1;
            s.RulerHori = true;
            s.RulerUnit = 0;
        }));
        overlaytest::ReleaseButtons();
        MakePanel();
    }
    void MakePanel()
    {
        Panel = std::make_unique<TMainPanel>();
        Panel->ShowPanel();
        Pump(100);
    }
    void TearDown() override
    {
        InputQueryHook = nullptr;
        Panel.reset();
    }
    // Opens the ruler and runs the script once it is up; closes it afterwards.
    bool Run(const std::function<void(TScreenRuler &)> &script)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *r = dynamic_cast<TScreenRuler *>(Panel->RulerWin.data());
            if (ran || !r || !r->isVisible())
                return;
            ran = true;
            poll.stop();
            Pump(300);
            script(*r);
            if (Panel->RulerWin)
                Panel->RulerWin->close();
        });
        poll.start();
        EXPECT_TRUE(Panel->BntRuler->isEnabled());
        Panel->BntRuler->click();
        return ran && Panel->RulerWin.isNull();
    }
    // Mouse events as the window system delivers them, at a client point.
    static void Mouse(TScreenRuler &r, QEvent::Type type, QPoint p, Qt::MouseButton b = Qt::LeftButton)
    {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(b);
        QMouseEvent e(type, QPointF(p), QPointF(r.mapToGlobal(p)), type == QEvent::MouseMove ? Qt::NoButton : b, held,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(&r, &e);
    }
    static bool Dark(const TPxBitmap &b, int x, int y)
    {
        const TRGB c = b.Row24(y)[x];
        return c.r < 64 && c.g < 64 && c.b < 64;
    }
    // The window's _NET_WM_WINDOW_OPACITY alpha (255 without the property), once our
    // requests have gone out.
    int Alpha(QWidget &w)
    {
        if (auto *x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            xcb_flush(x->connection());
        xcb_atom_t a = Other.Atom("_NET_WM_WINDOW_OPACITY");
        auto *r = xcb_get_property_reply(
            Other.Conn, xcb_get_property(Other.Conn, 0, xcb_window_t(w.winId()), a, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        int alpha = 255;
        if (r && xcb_get_property_value_length(r) == 4)
            alpha = int(*static_cast<uint32_t *>(xcb_get_property_value(r)) >> 24);
        std::free(r);
        return alpha;
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
};

// At 96 ppi the inch and centimetre ticks stand where they should, on the screen;
// calibration with 71 or text changes nothing, 120 moves the inch ticks 120 apart.
TEST_F(ScreenRulerX11, TicksOnTheScreenAndCalibration)
{
    std::vector<int> inchRows, cmRows;
    std::vector<int> after71, after120;
    EXPECT_TRUE(Run([&](TScreenRuler &r) {
        ASSERT_TRUE(MovePointer(5, 900)); // away from the ruler
        r.SetUnit(ruInches);
        Pump(200);
        const x11::TRect g = x11::FromQRect(r.geometry());
        TPxBitmap shot;
        ASSERT_TRUE(x11::GrabScreenRect(g, shot));
        for (int x = 1; x < 300; ++x)
            if (Dark(shot, x, 14) && Dark(shot, x, 85)) // whole-inch ticks are 17 long at both edges
                inchRows.push_back(x);
        r.SetUnit(ruCentimetres);
        Pump(200);
        ASSERT_TRUE(x11::GrabScreenRect(g, shot));
        for (int x = 1; x < 120; ++x)
            if (Dark(shot, x, 14) && Dark(shot, x, 85))
                cmRows.push_back(x);
        for (const char *answer : {"71", "abc"}) {
            InputQueryHook = [answer](const QString &caption, const QString &prompt, QString &value) {
                EXPECT_EQ(caption, QStringLiteral("校准标尺"));
                EXPECT_TRUE(prompt.startsWith(QStringLiteral("屏幕每英寸像素值 (默认值："))) << prompt.toStdString();
                EXPECT_EQ(value, QStringLiteral("96.0"));
                value = QString::fromLatin1(answer);
                return true;
            };
            r.PixelsperInch1->trigger();
        }
        after71 = {r.InchTicks[7], r.InchTicks[15], r.S.RulerPPI};
        InputQueryHook = [](const QString &, const QString &, QString &value) {
            value = QStringLiteral("120");
            return true;
        };
        r.PixelsperInch1->trigger();
        after120 = {r.InchTicks[7], r.InchTicks[15], r.S.RulerPPI};
    }));
    EXPECT_EQ(inchRows, (std::vector<int>{95, 191, 287}));
    EXPECT_EQ(cmRows, (std::vector<int>{37, 75, 112}));
    EXPECT_EQ(after71, (std::vector<int>{95, 191, 960}));
    EXPECT_EQ(after120, (std::vector<int>{119, 239, 1200}));
}

// Dragging the left end stops at 250; measuring in the top strip from 10 to 109 reads
// D=100 px; a double click at x = 30 in the top strip moves the ruler 30 pixels right.
TEST_F(ScreenRulerX11, DragMeasureAndDoubleClick)
{
    int widthAfterDrag = 0, rightBefore = 0, rightAfter = 0, shift = 0;
    QString readout;
    EXPECT_TRUE(Run([&](TScreenRuler &r) {
        const QRect before = r.geometry();
        rightBefore = before.right();
        Mouse(r, QEvent::MouseButtonPress, {5, 50});
        Mouse(r, QEvent::MouseMove, {405, 50});
        Pump(50);
        Mouse(r, QEvent::MouseButtonRelease, {405 - (before.width() - r.width()), 50});
        Pump(50);
        widthAfterDrag = r.width();
        rightAfter = r.geometry().right();
        Mouse(r, QEvent::MouseButtonPress, {10, 5});
        Mouse(r, QEvent::MouseMove, {109, 5});
        readout = r.ReadoutText();
        Mouse(r, QEvent::MouseButtonRelease, {109, 5});
        const int x0 = r.x();
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(30, 5), QPointF(r.mapToGlobal(QPoint(30, 5))),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&r, &dbl);
        Pump(100);
        shift = r.x() - x0;
        EXPECT_EQ(r.MeasureStart, -1) << "the measurement is cleared";
    }));
    EXPECT_EQ(widthAfterDrag, 250);
    EXPECT_EQ(rightAfter, rightBefore) << "the right end stays";
    EXPECT_EQ(readout, QStringLiteral("D=100 px"));
    EXPECT_EQ(shift, 30);
}

TEST_F(ScreenRulerX11, OpacityStepsSetTheWindowAlpha)
{
    std::vector<int> alphas;
    EXPECT_TRUE(Run([&](TScreenRuler &r) {
        for (int op : {95, 40}) {
            r.S.RulerOpacity = op;
            r.ApplyOpacity();
            Pump(100);
            alphas.push_back(Alpha(*r.window()));
        }
        r.StepOpacity(-5); // stays at 40
        Pump(100);
        alphas.push_back(r.S.RulerOpacity);
        r.S.RulerOpacity = 33; // a stored value outside the steps
        r.ApplyOpacity();
        Pump(100);
        alphas.push_back(Alpha(*r.window()));
    }));
    EXPECT_EQ(alphas, (std::vector<int>{242, 102, 40, 255}));
}

// The place survives a restart on the same desktop; on a desktop of another size the
// ruler opens centred at its default size.
TEST_F(ScreenRulerX11, PlaceSurvivesARestartUnlessTheDesktopChanged)
{
    QRect placed;
    EXPECT_TRUE(Run([&](TScreenRuler &r) {
        r.setGeometry(300, 200, 700, 100);
        Pump(300);
        placed = r.geometry();
    }));
    ASSERT_TRUE(Panel->SaveSettings());
    Panel.reset();
    MakePanel();
    EXPECT_EQ(Panel->Settings()->RulerW, placed.width());
    QRect again;
    EXPECT_TRUE(Run([&](TScreenRuler &r) { again = r.geometry(); }));
    EXPECT_EQ(again, placed);

    Panel->Settings()->RulerDTSize = 1234;
    QRect centred;
    EXPECT_TRUE(Run([&](TScreenRuler &r) { centred = r.geometry(); }));
    const QRect mon = QRect(0, 0, 1920, 1080).contains(Panel->geometry().center()) ? QRect(0, 0, 1920, 1080)
                                                                                    : QRect(1920, 0, 1280, 1024);
    EXPECT_EQ(centred.size(), QSize(500, 100));
    EXPECT_EQ(centred.center(), mon.center());
}

// Point-to-point from (0, 0) to (3, 4) measures 6 on the frozen desktop; the ruler comes
// back afterwards and is still running (the panel's launcher does not take it for closed).
TEST_F(ScreenRulerX11, PointToPoint)
{
    int distance = -1;
    bool rulerBack = false, aliveLater = false;
    // The mode's overlay runs inside the button's click; a timer drives it once it is up.
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *r = dynamic_cast<TScreenRuler *>(Panel->RulerWin.data());
        if (!r)
            return;
        if (!r->PointMode && r->isVisible() && !r->property("started").toBool()) {
            r->setProperty("started", true);
            QTimer::singleShot(0, r->BntP2P, [r, &rulerBack, &aliveLater, this] {
                r->BntP2P->click();
                rulerBack = r->isVisible() && !r->PointMode;
                QTimer::singleShot(400, [this, &aliveLater] {
                    aliveLater = !Panel->RulerWin.isNull();
                    if (Panel->RulerWin)
                        Panel->RulerWin->close();
                });
            });
            return;
        }
        TRulerPointMode *o = r->PointOverlay;
        if (!o || !o->IsActive() || o->property("driven").toBool())
            return;
        o->setProperty("driven", true);
        MovePointer(0, 0);
        XDoTool({"click", "1"}); // a click at the start sets it
        XDoTool({"mousedown", "1"});
        MovePointer(3, 4);
        Pump(50);
        distance = o->Distance;
        XDoTool({"mouseup", "1"});
        QTimer::singleShot(2000, o, [o] { o->close(); }); // never left open
    });
    poll.start();
    // Tied to the panel: a test that ends sooner takes the timer with it.
    QTimer::singleShot(8000, Panel.get(), [this] {
        if (Panel->RulerWin)
            Panel->RulerWin->close();
    });
    Panel->BntRuler->click();
    Pump(600);
    EXPECT_EQ(distance, 6);
    EXPECT_TRUE(rulerBack);
    EXPECT_TRUE(aliveLater) << "the ruler ended with its point-to-point mode";
    EXPECT_TRUE(overlaytest::GrabsReleased(Other));
}

} // namespace
