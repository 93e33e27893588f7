#include "editor/EditorGeometry.h"
#include "shell/ProgramSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(EditorGeometry, DefaultClientSizeFollowsTheMonitor)
{
    struct Case {
        QSize Monitor, Client;
    };
    const Case cases[] = {{{800, 600}, {770, 480}},    {{1023, 767}, {770, 480}},  {{1024, 768}, {990, 500}},
                          {{1279, 1199}, {990, 500}},  {{1280, 1024}, {1050, 500}}, {{1599, 1200}, {1050, 800}},
                          {{1600, 1200}, {1200, 800}}, {{1920, 1080}, {1200, 500}}};
    for (const Case &c : cases)
        EXPECT_EQ(EditorDefaultClientSize(c.Monitor), c.Client) << c.Monitor.width() << "x" << c.Monitor.height();
}

TEST(EditorGeometry, CentringRoundsHalvesToEven)
{
    const QRect m(1920, 0, 1280, 1024);
    EXPECT_EQ(CenterRectOnMonitor({1050, 500}, m), QRect(1920 + 115, 262, 1050, 500));
    // 0.5 pixel left over: 360.5 -> 360, 361.5 -> 362.
    EXPECT_EQ(CenterRectOnMonitor({1199, 500}, QRect(0, 0, 1920, 1080)).left(), 360);
    EXPECT_EQ(CenterRectOnMonitor({1197, 500}, QRect(0, 0, 1920, 1080)).left(), 362);
}

struct PlaceCase {
    const char *Name;
    int X, Y, W, H, ScreenW, ScreenH;
    bool PanelOnB;
    QRect Expected;
    bool Remembered;
};

TEST(EditorGeometry, RememberedPlaceOnlyOnTheSameDesktopAndPanelMonitor)
{
    const QRect a(0, 0, 1920, 1080), b(1920, 0, 1280, 1024);
    const QRect defA = CenterRectOnMonitor({1200, 500}, a);
    const QRect defB = CenterRectOnMonitor({1050, 500}, b);
    const PlaceCase cases[] = {
        {"stored on this desktop", 100, 50, 900, 700, 3200, 1080, false, QRect(100, 50, 900, 700), true},
        {"other desktop size", 100, 50, 900, 700, 1920, 1080, false, defA, false},
        {"smaller than 400", 100, 50, 300, 200, 3200, 1080, false, QRect(100, 50, 400, 400), true},
        {"larger than the desktop", 0, 0, 4000, 2000, 3200, 1080, false, QRect(0, 0, 3200, 1080), true},
        {"far left", -101, 50, 900, 700, 3200, 1080, false, defA, false},
        {"just inside left", -100, 50, 900, 700, 3200, 1080, false, QRect(-100, 50, 900, 700), true},
        {"right edge", 3100, 50, 900, 700, 3200, 1080, false, defA, false},
        {"on the other monitor", 2000, 50, 900, 700, 3200, 1080, false, defA, false},
        {"panel there too", 2000, 50, 900, 700, 3200, 1080, true, QRect(2000, 50, 900, 700), true},
        {"panel on B, nothing stored", 0, 0, 0, 0, 0, 0, true, defB, false},
    };
    for (const PlaceCase &c : cases) {
        TProgramSettings s;
        s.lastX = c.X;
        s.lastY = c.Y;
        s.lastWidth = c.W;
        s.lastHeight = c.H;
        s.lastScreenWidth = c.ScreenW;
        s.lastScreenHeight = c.ScreenH;
        s.Maximized = false;
        TEditorScreens sc;
        sc.Monitors = {a, b};
        sc.VirtualDesktop = QRect(0, 0, 3200, 1080);
        sc.PanelMonitor = c.PanelOnB ? b : a;
        sc.PrimaryWidth = 1920;
        const TEditorPlacement p = PlanEditorPlacement(sc, s);
        EXPECT_EQ(p.Rect, c.Expected) << c.Name;
        EXPECT_EQ(p.Remembered, c.Remembered) << c.Name;
        EXPECT_FALSE(p.Maximized) << c.Name;
    }
}

TEST(EditorGeometry, MaximisedBySettingOrNarrowScreen)
{
    struct Case {
        bool Stored;
        int Primary;
        bool Expected;
    };
    const Case cases[] = {{false, 1920, false}, {true, 1920, true}, {false, 1023, true}, {false, 1024, false}};
    for (const Case &c : cases) {
        TProgramSettings s;
        s.Maximized = c.Stored;
        TEditorScreens sc;
        sc.Monitors = {QRect(0, 0, c.Primary, 768)};
        sc.VirtualDesktop = sc.Monitors[0];
        sc.PanelMonitor = sc.Monitors[0];
        sc.PrimaryWidth = c.Primary;
        EXPECT_EQ(PlanEditorPlacement(sc, s).Maximized, c.Expected) << c.Stored << " " << c.Primary;
    }
}

TEST(EditorGeometry, WideButtonsNeedMoreThan1024OrExactly1024At96Dpi)
{
    EXPECT_TRUE(EditorWideButtonsFit(QRect(0, 0, 1025, 768), 120));
    EXPECT_TRUE(EditorWideButtonsFit(QRect(0, 0, 1024, 768), 96));
    EXPECT_FALSE(EditorWideButtonsFit(QRect(0, 0, 1024, 768), 120));
    EXPECT_FALSE(EditorWideButtonsFit(QRect(0, 0, 800, 600), 96));
}

TEST(EditorGeometry, ClosingStoresOnlyAUsableNormalRectangle)
{
    struct Case {
        const char *Name;
        QRect Normal;
        bool Stored;
    };
    const Case cases[] = {{"usable", QRect(10, 20, 800, 600), true},
                          {"100 wide", QRect(10, 20, 100, 600), false},
                          {"101 wide", QRect(10, 20, 101, 600), true},
                          {"100 high", QRect(10, 20, 800, 100), false},
                          {"far left", QRect(-101, 20, 800, 600), false},
                          {"far above", QRect(10, -101, 800, 600), false},
                          {"just inside", QRect(-100, -100, 800, 600), true}};
    for (const Case &c : cases) {
        TProgramSettings s;
        s.lastX = 1;
        s.lastY = 2;
        s.lastWidth = 3;
        s.lastHeight = 4;
        s.Maximized = false;
        StoreEditorGeometry(s, true, c.Normal, QRect(0, 0, 3200, 1080));
        EXPECT_TRUE(s.Maximized) << c.Name;
        if (c.Stored) {
            EXPECT_EQ(QRect(s.lastX, s.lastY, s.lastWidth, s.lastHeight), c.Normal) << c.Name;
            EXPECT_EQ(s.lastScreenWidth, 3200) << c.Name;
            EXPECT_EQ(s.lastScreenHeight, 1080) << c.Name;
        } else {
            EXPECT_EQ(QRect(s.lastX, s.lastY, s.lastWidth, s.lastHeight), QRect(1, 2, 3, 4)) << c.Name;
        }
    }
}

} // namespace
