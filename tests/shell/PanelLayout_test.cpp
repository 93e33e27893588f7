#include "shell/PanelLayout.h"
#include "shell/TrayAnimation.h"

#include <gtest/gtest.h>

namespace {

TEST(PanelLayout, WidthAndTitleButtonsForEveryCombinationOfOptionalButtons)
{
    for (int mask = 0; mask < 64; ++mask) {
        const TPanelButtonSwitches on{bool(mask & 1), bool(mask & 2), bool(mask & 4),
                                      bool(mask & 8), bool(mask & 16), bool(mask & 32)};
        const int n = __builtin_popcount(unsigned(mask));
        const TPanelBarLayout l = LayoutOfButtonBar(on);
        SCOPED_TRACE(mask);
        EXPECT_EQ(l.Width, 213 + 23 * n);
        EXPECT_EQ(l.MinimizeX, 172 + 23 * n);
        EXPECT_EQ(l.CloseX, 190 + 23 * n);
        // The close button ends inside the title strip (the panel less its 2-pixel frame).
        EXPECT_LE(l.CloseX + 18, l.Width - 4);
    }
    EXPECT_EQ(LayoutOfButtonBar({true, true, true, true, true, true}).Width, 351);
    EXPECT_EQ(LayoutOfButtonBar({false, false, false, false, false, false}).Width, 213);
    EXPECT_EQ(PanelHeightOf(24, 22), 50);
}

TEST(PanelLayout, SavedPositionIsUsedPulledInOrRefused)
{
    const QRect desk(0, 0, 3200, 1080);
    struct Case {
        TSavedPanelPosition saved;
        bool used;
        QPoint pos;
    } cases[] = {
        {{100, 200, 3200, 1080}, true, {100, 200}},
        {{-5, 200, 3200, 1080}, true, {0, 200}},          // 5 px left of the desktop: to its edge
        {{3100, 200, 3200, 1080}, true, {3200 - 300 - 5, 200}}, // right edge passes: 5 px inside
        {{2900, 200, 3200, 1080}, true, {2900, 200}},     // exactly at the right edge: kept
        {{100, 200, 1920, 1080}, false, {}},              // the desktop changed size
        {{100, 200, 3200, 1024}, false, {}},
        {{-291, 200, 3200, 1080}, false, {}},             // left bound: desk left - W + 10 exclusive
        {{-289, 200, 3200, 1080}, true, {0, 200}},
        {{3190, 200, 3200, 1080}, false, {}},             // right bound exclusive
        {{100, -23, 3200, 1080}, false, {}},
        {{100, -22, 3200, 1080}, true, {100, -22}},
        {{100, 1077, 3200, 1080}, false, {}},
        {{100, 1076, 3200, 1080}, true, {100, 1076}},
    };
    for (const Case &c : cases) {
        QPoint pos(-999, -999);
        SCOPED_TRACE(c.saved.LastMainX);
        SCOPED_TRACE(c.saved.LastMainY);
        EXPECT_EQ(SavedPanelPosition(c.saved, desk, 300, pos), c.used);
        if (c.used) {
            EXPECT_EQ(pos, c.pos);
        }
    }
    // A desktop that does not start at 0, 0.
    QPoint pos;
    EXPECT_TRUE(SavedPanelPosition({-1300, 10, 3200, 1080}, QRect(-1280, 0, 3200, 1080), 300, pos));
    EXPECT_EQ(pos, QPoint(-1280, 10));
}

TEST(PanelLayout, DefaultPositionUpperAndLowerRight)
{
    const QRect primary(0, 0, 1920, 1080);
    EXPECT_EQ(DefaultPanelPosition(primary, 259, 50, false, {}), QPoint(1920 - 259 - 18, 150));
    // Lower right: a 40 px taskbar along the bottom.
    EXPECT_EQ(DefaultPanelPosition(primary, 259, 50, true, QRect(0, 1040, 1920, 40)),
              QPoint(1643, 1080 - 40 - 50 - 3));
    // A very tall bottom bar counts as 100; an upright bar and no bar as 30.
    EXPECT_EQ(DefaultPanelPosition(primary, 259, 50, true, QRect(0, 900, 1920, 180)).y(), 1080 - 100 - 53);
    EXPECT_EQ(DefaultPanelPosition(primary, 259, 50, true, QRect(0, 0, 60, 1080)).y(), 1080 - 30 - 53);
    EXPECT_EQ(DefaultPanelPosition(primary, 259, 50, true, QRect()).y(), 1080 - 30 - 53);
    // The primary monitor placed right of another.
    EXPECT_EQ(DefaultPanelPosition(QRect(1280, 0, 1920, 1080), 213, 50, false, {}), QPoint(1280 + 1920 - 231, 150));
}

TEST(PanelLayout, TitleMenuGoesBelowAboveOrStays)
{
    struct Case {
        int y, top, bottom, want;
    } cases[] = {
        {173, 0, 1080, 203}, // room below: 30 below the point
        {900, 0, 1080, 876}, // no room below, room above: 24 above
        {400, 0, 800, 400},  // room on neither side: at the point
        {300, 0, 700, 300},
        {465, 0, 904, 441},  // y - 464 = 1 lies below the top
        {464, 0, 900, 464},  // y - 464 = 0 does not
        {700, 200, 1080, 676}, // a monitor that starts lower
        {660, 200, 1080, 660}, // 660 - 464 = 196 would pass that top
        {600, 200, 1071, 630}, // 600 + 470 < 1071
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(TitleMenuTop(c.y, c.top, c.bottom), c.want);
    }
}

TEST(PanelLayout, TwoPressesWithin300MsOpenTheMenuOnce)
{
    TTitleMenuGate gate;
    EXPECT_TRUE(gate.Press(1000));
    gate.Opened(1500); // the menu closed half a second later
    EXPECT_FALSE(gate.Press(1600)); // the press that closed it
    EXPECT_TRUE(gate.Press(1650));  // the remembered time was cleared
    gate.Opened(1700);
    EXPECT_TRUE(gate.Press(2000)); // 300 ms later opens again
}

TEST(PanelLayout, IdleTimerLadder)
{
    int t = kIdleFirstInterval;
    std::vector<int> seen{t};
    for (int i = 0; i < 5; ++i)
        seen.push_back(t = NextIdleInterval(t));
    EXPECT_EQ(seen, (std::vector<int>{2000, 5000, 10000, 30000, 30000, 30000}));
}

TEST(PanelLayout, CloseWithin500MsOfAltF4IsRefusedOnlyWithCloseButtonOnly)
{
    struct Case {
        bool closeOnly;
        int64_t altF4, now;
        bool allowed;
    } cases[] = {
        {true, 1000, 1000, false}, {true, 1000, 1499, false}, {true, 1000, 1500, true},
        {false, 1000, 1100, true}, {true, INT64_MIN / 2, 1100, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(PanelCloseAllowed(c.closeOnly, c.altF4, c.now), c.allowed);
    }
}

TEST(PanelLayout, TrayClickStateMachine)
{
    using A = TTrayClickAction;
    struct Case {
        bool ready, busy, visible, tray;
        A want;
    } cases[] = {
        {false, false, true, true, A::BringToFront},  {false, true, false, true, A::BringToFront},
        {true, true, true, true, A::ShowBusyWindow},  {true, true, false, false, A::ShowBusyWindow},
        {true, false, true, true, A::HideToTray},     {true, false, true, false, A::Minimize},
        {true, false, false, true, A::ShowFromTray},  {true, false, false, false, A::ShowFromTray},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrayClickActionOf(c.ready, c.busy, c.visible, c.tray), c.want)
            << c.ready << c.busy << c.visible << c.tray;
}

TEST(PanelLayout, CentringRoundsHalvesToEven)
{
    struct Case {
        int room, size, want;
    } cases[] = {{1080, 400, 340}, {1080, 401, 340}, {1080, 403, 338}, {1081, 400, 340},
                 {1083, 400, 342}, {100, 105, -2}, {100, 107, -4}, {100, 100, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(CenteredOffset(c.room, c.size), c.want);
    }
    EXPECT_EQ(CenteredOnMonitor(QRect(1920, 0, 1280, 1024), QSize(301, 201)), QPoint(1920 + 490, 412));
}

TEST(PanelLayout, SlideBarPositions)
{
    // Panel at (1600,150) 259x50, area at (3000,1050): the bar moves down-right.
    const QRect panel(1600, 150, 259, 50);
    const QList<QPoint> to = SlideToTrayPositions(panel, QPoint(3000, 1050));
    // Stride (1600-3000)/18 = -77, (150-1050)/18 = -50: step 1 is at y 200 = panel bottom, inside.
    ASSERT_FALSE(to.isEmpty());
    EXPECT_EQ(to.first(), QPoint(1600 + 77 * 2, 250));
    EXPECT_EQ(to.last(), QPoint(1600 + 77 * 18, 150 + 50 * 18));
    EXPECT_EQ(to.size(), 17);
    const QList<QPoint> back = SlideFromTrayPositions(panel, QPoint(3000, 1050));
    ASSERT_EQ(back.size(), 15);
    EXPECT_EQ(back.first(), QPoint(3000 - 77, 1050 - 50));
    EXPECT_EQ(back.last(), QPoint(3000 - 77 * 15, 1050 - 50 * 15));
}

} // namespace
