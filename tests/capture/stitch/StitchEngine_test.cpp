#include "capture/StitchEngine.h"

#include "SimDesktop.h"

#include <gtest/gtest.h>

namespace {

using stitchtest::TSimDesktop;

// First row and column where the result differs from what is expected, or "" when none.
template <class F> std::string FirstDifference(const TStitchCanvas &r, int w, int h, F expected)
{
    if (r.Width() != w || r.Height() != h)
        return "size " + std::to_string(r.Width()) + " x " + std::to_string(r.Height()) + ", want " +
               std::to_string(w) + " x " + std::to_string(h);
    for (int y = 0; y < h; ++y) {
        const TRGB *row = r.Row(y);
        for (int x = 0; x < w; ++x)
            if (!(row[x] == expected(x, y)))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
    return "";
}

// The ordinary engine gives the scrolled area alone, whole: the page, without the fixed
// rows above and below it and without a scroll bar drawn over its right columns.
std::string CheckWholePage(const TStitchEngine &e, const TSimDesktop &sim)
{
    return FirstDifference(e.Result, std::max(sim.Width, sim.PageW) - sim.BarColumns, sim.PageH,
                           [&](int x, int y) { return sim.Page(x, y); });
}

TEST(StitchEngine, DelayAndBandTables)
{
    const int delays[] = {25, 50, 100, 150, 200, 250, 300, 500, 1000, 1500, 2000, 3000, 5000};
    for (int i = 0; i <= 12; ++i)
        EXPECT_EQ(ScrollStepDelay(i), delays[i]);
    EXPECT_EQ(ScrollStepDelay(-1), 50);
    EXPECT_EQ(ScrollStepDelay(13), 50);

    struct {
        int H, O, E, Last;
    } bands[] = {{0, 30, 20, 50},     {149, 30, 20, 50},   {150, 50, 30, 50},   {299, 50, 30, 50},
                 {300, 150, 50, 150}, {499, 150, 50, 150}, {500, 250, 50, 250}, {560, 250, 50, 250},
                 {599, 250, 50, 250}, {600, 300, 50, 300}, {5000, 300, 50, 300}};
    for (auto b : bands) {
        const TStitchBand got = StitchBandFor(b.H);
        EXPECT_EQ(got.O, b.O) << b.H;
        EXPECT_EQ(got.E, b.E) << b.H;
        EXPECT_EQ(got.Last, b.Last) << b.H;
    }
}

TEST(StitchEngine, OrdinaryEngineGivesThePageOnceFromAnyStartingPoint)
{
    struct {
        const char *Name;
        int ViewRows, Header, Footer, Step, StartY, Delay;
    } cases[] = {
        {"tall window at the top", 500, 40, 24, 60, 0, 0},
        {"scrolled halfway first", 500, 40, 24, 60, 1400, 2},
        // 560 high: bands from row 250, so a fixed header of 249 rows shows once.
        {"header just above the band start", 311, 249, 0, 37, 0, 0},
        {"small window", 160, 10, 12, 23, 0, 0},
        {"one-row steps", 300, 20, 20, 1, 200, 0},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.Name);
        TSimDesktop sim;
        sim.ViewRows = c.ViewRows;
        sim.HeaderRows = c.Header;
        sim.FooterRows = c.Footer;
        sim.Step = c.Step;
        sim.ScrollY = c.StartY;
        if (c.Step == 1)
            sim.PageH = 700;
        sim.Cursor = sim.InView();
        TStitchEngine e(sim);
        e.DelayBeforeScroll = c.Delay;
        e.StitchWindow(sim.WindowRect());
        EXPECT_TRUE(e.Stitched);
        EXPECT_TRUE(e.AreaFound);
        EXPECT_EQ(CheckWholePage(e, sim), "");
        EXPECT_EQ(e.Failures(), 5);
        EXPECT_FALSE(sim.Clipped);
    }
}

// A long document whose right-hand columns are blank (a terminal's short lines), viewed
// at its end: the rewind goes by the picture of the whole area, for as long as it moves.
TEST(StitchEngine, RewindReachesTheStartOfALongDocument)
{
    struct {
        const char *Name;
        int PageH, Step, Lag;
        bool Damage;
    } cases[] = {
        {"1500 notches back", 20000, 13, 0, false},
        {"a window that repaints late, told by its repaints", 6000, 13, 180, true},
        {"a window that repaints late, without repaint reports", 6000, 13, 180, false},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.Name);
        TSimDesktop sim;
        sim.Width = sim.PageW = 300;
        sim.ViewRows = 300;
        sim.PageH = c.PageH;
        sim.Step = c.Step;
        sim.BlankFrom = 120;
        sim.ScrollY = sim.PageH - sim.ViewRows;
        sim.RepaintLag = c.Lag;
        sim.Damage = c.Damage;
        sim.Cursor = sim.InView();
        TStitchEngine e(sim);
        e.DelayBeforeScroll = 2;
        // Only the rewind is looked at: the capture stops at its first step.
        sim.StopWhen = [&] { return e.ScrollSteps > 0; };
        e.StitchWindow(sim.WindowRect());
        // The first frame, where the picture starts, shows the document's first row.
        EXPECT_LE(sim.ScrollY, 2 * sim.Step);
        EXPECT_EQ(e.F.Target.Top, sim.Top + sim.HeaderRows) << "the scrolled area starts below the header";
        ASSERT_GE(e.Result.Width(), sim.BlankFrom);
        for (int x = 0; x < e.Result.Width(); ++x)
            ASSERT_EQ(e.Result.Row(0)[x], sim.Page(x, 0)) << x;
    }
}

// The step's pause is kept, and past it the engine waits for the window's repaint, not
// longer: a window drawing 30 ms after the turn costs the pause alone, one drawing
// 160 ms after it costs that, and each is stitched whole.
TEST(StitchEngine, StepsWaitForTheRepaint)
{
    struct {
        int Lag;
        int MaxPerStep;
    } cases[] = {{30, 100 + 2}, {160, 160 + 10 + 2}};
    for (auto c : cases) {
        SCOPED_TRACE(c.Lag);
        TSimDesktop sim;
        sim.PageH = 3000;
        sim.RepaintLag = c.Lag;
        sim.Damage = true;
        sim.Cursor = sim.InView();
        TStitchEngine e(sim);
        e.DelayBeforeScroll = 2; // 100 ms
        // The clock at the grab that followed each accepted step.
        std::vector<int64_t> at;
        sim.OnGrab = [&] {
            if (at.size() < e.History.size() + 1)
                at.push_back(sim.Clock);
        };
        e.StitchWindow(sim.WindowRect());
        EXPECT_EQ(CheckWholePage(e, sim), "");
        ASSERT_GT(at.size(), 20u);
        // The typical step: the median time from one accepted step's grab to the next.
        std::vector<int64_t> steps;
        for (size_t i = 2; i < at.size(); ++i)
            steps.push_back(at[i] - at[i - 1]);
        std::nth_element(steps.begin(), steps.begin() + long(steps.size() / 2), steps.end());
        const int64_t perStep = steps[steps.size() / 2];
        EXPECT_LE(perStep, c.MaxPerStep);
        EXPECT_GE(perStep, std::max(100, c.Lag));
    }
}

// Scroll bars: one that is a window of its own is cut off by its place; one drawn inside
// the window (its thumb moving less than the page) goes with the fixed rows.
TEST(StitchEngine, ScrollBarsAreLeftOut)
{
    {
        TSimDesktop sim;
        sim.BarColumns = 15;
        sim.Cursor = sim.InView();
        TStitchEngine e(sim);
        e.StitchWindow(sim.WindowRect());
        EXPECT_TRUE(e.AreaFound);
        EXPECT_EQ(CheckWholePage(e, sim), "");
    }
    {
        TSimDesktop sim;
        sim.HeaderRows = sim.FooterRows = 0;
        sim.Cursor = sim.InView();
        TStitchEngine e(sim);
        // A bar window over the right 14 columns and one along the bottom.
        e.ChildWindows = {x11::RectFromSize(sim.Left + sim.Width - 14, sim.Top, 14, sim.ViewRows - 14),
                          x11::RectFromSize(sim.Left, sim.Top + sim.ViewRows - 14, sim.Width - 14, 14)};
        e.FindArea = false;
        e.StitchWindow(sim.WindowRect());
        EXPECT_EQ(e.BarTrims.Right, 14);
        EXPECT_EQ(e.BarTrims.Bottom, 14);
        EXPECT_EQ(e.Result.Width(), sim.Width - 14);
        EXPECT_EQ(FirstDifference(e.Result, sim.Width - 14, sim.PageH - 14, [&](int x, int y) { return sim.Page(x, y); }),
                  "");
    }
}

TEST(StitchEngine, ChromeClassWaitsTheDelayPlus100)
{
    for (int setting : {0, 12}) {
        TSimDesktop sim;
        sim.PageH = 700;
        sim.Cursor = sim.InView();
        TStitchEngine e(sim);
        e.BrowserKind = 2;
        e.DelayBeforeScroll = setting;
        e.StitchWindow(sim.WindowRect());
        const int want = std::max(100, ScrollStepDelay(setting) + 100);
        EXPECT_NE(std::find(sim.PauseLog.begin(), sim.PauseLog.end(), want), sim.PauseLog.end()) << setting;
        EXPECT_EQ(CheckWholePage(e, sim), "");
    }
}

TEST(StitchEngine, StopAfterThreeStepsKeepsFirstFrameThreeBandsAndTheRest)
{
    TSimDesktop sim;
    sim.Cursor = sim.InView();
    TStitchEngine e(sim);
    sim.StopWhen = [&] { return e.History.size() >= 3; };
    e.StitchWindow(sim.WindowRect());
    ASSERT_EQ(e.History.size(), 3u);
    // The page down to the third step's view.
    const int shown = 3 * sim.Step + sim.ViewRows;
    EXPECT_EQ(FirstDifference(e.Result, sim.PageW, shown, [&](int x, int y) { return stitchtest::PageAt(x, y); }), "");
    EXPECT_FALSE(sim.Clipped);
}

TEST(StitchEngine, WidePageComesOutColumnByColumn)
{
    struct {
        int PageW, Columns;
    } cases[] = {{1300, 2}, {2300, 4}}; // steps of 660 columns: 0, 660, 1320, 1500
    for (auto c : cases) {
        // A plain scrolled area: fixed rows would repeat in every column.
        TSimDesktop sim;
        sim.HeaderRows = sim.FooterRows = 0;
        sim.Width = 800;
        sim.PageW = c.PageW;
        sim.PageH = 1500;
        sim.Cursor = sim.InView();
        TStitchEngine e(sim);
        e.StitchWindow(sim.WindowRect());
        EXPECT_TRUE(e.HScrolled);
        EXPECT_EQ(e.Columns, c.Columns);
        EXPECT_EQ(CheckWholePage(e, sim), "") << c.PageW;
    }
}

TEST(StitchEngine, HorizontalStepGoalIsHalfTheWidthOrThreeStepsShort)
{
    struct {
        int Width, PageW, StepX, Want;
    } cases[] = {
        {800, 4000, 60, 660},  // goal max(399, 799 - 180) = 619
        {800, 4000, 300, 600}, // goal max(399, 799 - 900) = 399
        {800, 1300, 60, 500},  // the page ends first
        {800, 800, 60, 0},     // does not scroll sideways
    };
    for (auto c : cases) {
        TSimDesktop sim;
        sim.HeaderRows = sim.FooterRows = 0;
        sim.Width = c.Width;
        sim.PageW = c.PageW;
        sim.StepX = c.StepX;
        TStitchEngine e(sim);
        e.F.Target = {sim.Left, sim.Top, sim.Left + c.Width - 1, sim.Top + sim.Height() - 1};
        EXPECT_EQ(e.MeasureHorizontalStep(25), c.Want) << c.PageW << " " << c.StepX;
    }
}

// The probe's cut, for a browser whose scrolled area is not looked for.
TEST(StitchEngine, FixedTopRowsAreCutForBrowsersThatProbe)
{
    TSimDesktop sim;
    sim.FooterRows = 0;
    TStitchEngine e(sim);
    e.BrowserKind = 1;
    e.TopPaneProbe = true;
    e.FindArea = false;
    e.StitchWindow(sim.WindowRect());
    EXPECT_EQ(e.FixedTopCut, sim.HeaderRows);
    EXPECT_EQ(CheckWholePage(e, sim), "");

    // Without the probe the header stays.
    TSimDesktop plain;
    plain.FooterRows = 0;
    TStitchEngine p(plain);
    p.BrowserKind = 1;
    p.FindArea = false;
    p.StitchWindow(plain.WindowRect());
    EXPECT_EQ(p.FixedTopCut, 0);
    EXPECT_EQ(FirstDifference(p.Result, plain.Width, plain.HeaderRows + plain.PageH,
                              [&](int x, int y) { return plain.ExpectedAt(x, y); }),
              "");
}

TEST(StitchEngine, MostFrequentProbeTable)
{
    EXPECT_EQ(MostFrequentProbe({39, 39, -1}), 39);
    EXPECT_EQ(MostFrequentProbe({39, 12, 12, 39}), 12) << "the smaller on a tie";
    EXPECT_EQ(MostFrequentProbe({-1, 39}), -1);
    EXPECT_EQ(MostFrequentProbe({150, 150, 7}), 7) << "values beyond 149 do not count";
    EXPECT_EQ(MostFrequentProbe({}), -1);
}

TEST(StitchEngine, NoCutOnSmallResults)
{
    // Not wider than 100: the cut is left out even though the probe found the header.
    TSimDesktop sim;
    sim.Width = sim.PageW = 102;
    sim.ViewRows = 300;
    sim.PageH = 400;
    TStitchEngine e(sim);
    e.BrowserKind = 1;
    e.TopPaneProbe = true;
    e.FindArea = false;
    e.StitchWindow(sim.WindowRect());
    EXPECT_EQ(e.FixedTopCut, 0);
}

TEST(StitchEngine, ArrowClicksTable)
{
    EXPECT_EQ(ArrowClicksFor(250, 10), 5);
    EXPECT_EQ(ArrowClicksFor(200, 10), 4);
    EXPECT_EQ(ArrowClicksFor(161, 10), 4);
    EXPECT_EQ(ArrowClicksFor(121, 10), 3);
    EXPECT_EQ(ArrowClicksFor(61, 10), 2);
    EXPECT_EQ(ArrowClicksFor(60, 10), 1);
    EXPECT_EQ(ArrowClicksFor(50, 1), 1);
    EXPECT_EQ(ArrowClicksFor(250, 0), 1);
}

TEST(StitchEngine, ArrowEngineStitchesTheMarkedArea)
{
    struct {
        int AreaRows, ArrowStep;
        int Clicks;
    } cases[] = {{250, 10, 5}, {50, 10, 1}, {560, 37, 3}};
    for (auto c : cases) {
        SCOPED_TRACE(c.AreaRows);
        TSimDesktop sim;
        sim.PageH = 1200;
        sim.ArrowStep = c.ArrowStep;
        sim.Arrow = {sim.Left + sim.Width - 5, sim.Top + sim.Height() - 3};
        // The marked area lies inside the view, 5 rows below its top and 10 columns in.
        const TStitchRect area{sim.Left + 10, sim.Top + sim.HeaderRows + 5, sim.Left + 300,
                               sim.Top + sim.HeaderRows + 5 + c.AreaRows - 1};
        sim.ViewRows = std::max(sim.ViewRows, c.AreaRows + 20);
        TStitchEngine e(sim);
        e.StitchByArrowClicks(area, sim.Arrow);
        EXPECT_TRUE(e.Stitched);
        EXPECT_EQ(e.Clicks, c.Clicks);
        EXPECT_FALSE(sim.Clipped);
        // Page rows 5 .. the page's end less what lies below the area in the view.
        const int below = sim.ViewRows - 5 - c.AreaRows;
        const int h = sim.PageH - 5 - below;
        EXPECT_EQ(FirstDifference(e.Result, 291, h, [&](int x, int y) { return stitchtest::PageAt(x + 10, y + 5); }),
                  "");
    }
}

TEST(StitchEngine, ArrowEngineClicksOnceAfterAFailedStep)
{
    TSimDesktop sim;
    sim.PageH = 2000;
    sim.ArrowStep = 10;
    sim.Arrow = {sim.Left + sim.Width - 5, sim.Top + sim.Height() - 3};
    const TStitchRect area{sim.Left + 10, sim.Top + 50, sim.Left + 300, sim.Top + 299};
    TStitchEngine e(sim);
    // Once five clicks a step are in use, one step does not move the page.
    int frozen = 0;
    sim.OnGrab = [&] {
        if (e.Decided && e.History.size() == 5 && frozen++ == 0)
            sim.Scrolls = false;
        else
            sim.Scrolls = true;
    };
    e.StitchByArrowClicks(area, sim.Arrow);
    std::vector<int> c = sim.ClicksBetweenGrabs;
    auto five = std::find(c.begin(), c.end(), 5);
    ASSERT_NE(five, c.end());
    auto one = std::find(five, c.end(), 1);
    ASSERT_NE(one, c.end()) << "one click after the failed step";
    EXPECT_NE(std::find(one, c.end(), 5), c.end()) << "then back to five";
}

TEST(StitchEngine, ArrowEngineStopsWhenItsWindowGoes)
{
    TSimDesktop sim;
    sim.PageH = 3000;
    sim.Arrow = {sim.Left + sim.Width - 5, sim.Top + sim.Height() - 3};
    const TStitchRect area{sim.Left + 10, sim.Top + 50, sim.Left + 300, sim.Top + 299};
    TStitchEngine e(sim);
    int clicksAtLoss = -1;
    sim.OnGrab = [&] {
        if (e.History.size() == 4 && sim.Alive) {
            sim.Alive = false;
            clicksAtLoss = sim.ClicksDone;
        }
    };
    e.StitchByArrowClicks(area, sim.Arrow);
    EXPECT_TRUE(e.TargetLost);
    EXPECT_EQ(sim.ClicksDone, clicksAtLoss) << "no click after the window went";
    EXPECT_FALSE(sim.Clipped);
    // What was stitched is the page from row 10 on.
    ASSERT_GT(e.Result.Height(), 250);
    EXPECT_EQ(FirstDifference(e.Result, 291, e.Result.Height(),
                              [&](int x, int y) { return stitchtest::PageAt(x + 10, y + 10); }),
              "");
}

TEST(StitchEngine, OrdinaryEngineKeepsWhatItHadWhenTheWindowIsKilled)
{
    TSimDesktop sim;
    sim.Cursor = sim.InView();
    TStitchEngine e(sim);
    sim.OnGrab = [&] {
        if (e.History.size() == 6)
            sim.Alive = false;
    };
    e.StitchWindow(sim.WindowRect());
    // The page down to the sixth step's view; nothing of the desktop.
    const int shown = 6 * sim.Step + sim.ViewRows;
    EXPECT_EQ(FirstDifference(e.Result, sim.PageW, shown, [&](int x, int y) { return stitchtest::PageAt(x, y); }), "");
}

TEST(StitchEngine, CentreWheelEngineUsesItsOwnBandsAndStopsAfterFourFailures)
{
    // 180 high (trimmed): bands of 50 rows above the bottom, a footer of 45 rows that
    // only the final view gives.
    TSimDesktop sim;
    sim.HeaderRows = 20;
    sim.ViewRows = 116;
    sim.FooterRows = 45;
    sim.PageH = 900;
    sim.Step = 30;
    TStitchEngine e(sim);
    e.StitchByCentreWheel(sim.WindowRect());
    EXPECT_EQ(e.Failures(), 4);
    EXPECT_TRUE(e.Stitched);
    const int w = sim.Width - (17 + 1) - 2;
    const int h = sim.HeaderRows + sim.PageH + sim.FooterRows - 1;
    EXPECT_EQ(FirstDifference(e.Result, w, h, [&](int x, int y) { return sim.ExpectedAt(x, y); }), "");
    // The wheel was turned six tenths down the window, in its middle.
    EXPECT_EQ(sim.Cursor.X, sim.Left + 1 + (sim.Width - 17 - 1 - 1 - 1 - 1 - 1) / 2);
}

TEST(StitchEngine, MoreThanTenThousandSteps)
{
    TSimDesktop sim;
    sim.Width = sim.PageW = 120;
    sim.HeaderRows = sim.FooterRows = 0;
    sim.ViewRows = 150;
    sim.PageH = 21000;
    sim.Step = 2;
    sim.Cursor = sim.InView();
    TStitchEngine e(sim);
    e.StitchWindow(sim.WindowRect());
    EXPECT_GT(e.History.size(), 10000u);
    EXPECT_EQ(CheckWholePage(e, sim), "");
}

TEST(StitchEngine, FiftyThousandRows)
{
    TSimDesktop sim;
    sim.Width = sim.PageW = 300;
    sim.ViewRows = 700;
    sim.PageH = 50000;
    sim.Step = 120;
    sim.Cursor = sim.InView();
    TStitchEngine e(sim);
    e.StitchWindow(sim.WindowRect());
    EXPECT_EQ(CheckWholePage(e, sim), "");
    TPxBitmap out;
    ASSERT_TRUE(e.Result.TakeBitmap(out));
    EXPECT_EQ(out.Height(), 50000);
    EXPECT_EQ(out.Row24(49999)[17], stitchtest::PageAt(17, 49999));
}

} // namespace
