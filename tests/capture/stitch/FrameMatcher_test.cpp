#include "capture/FrameMatcher.h"

#include "SimDesktop.h"

#include <gtest/gtest.h>

namespace {

using stitchtest::PageAt;

int32_t Packed(TRGB c) { return int32_t(c.r) << 16 | int32_t(c.g) << 8 | c.b; }

// A matcher over a target W x H (frames W + 1 by H + 1) whose previous frame shows the
// page from row `from` and whose current frame shows it from row `from + dy`, column
// `dx` further right.
void SetFrames(TFrameMatcher &m, int w, int h, int dy, int dx = 0, int from = 0)
{
    m.Target = {0, 0, w, h};
    m.PrevW = m.CurW = w + 1;
    m.PrevH = m.CurH = h + 1;
    m.PrevPixels.resize(size_t(w + 1) * size_t(h + 1));
    m.CurPixels.resize(m.PrevPixels.size());
    for (int y = 0; y <= h; ++y)
        for (int x = 0; x <= w; ++x) {
            m.PrevPixels[size_t(y) * size_t(w + 1) + size_t(x)] = Packed(PageAt(x, y + from));
            m.CurPixels[size_t(y) * size_t(w + 1) + size_t(x)] = Packed(PageAt(x + dx, y + from + dy));
        }
}

struct TVerticalCase {
    const char *Name;
    int W, H, Shift;
    int Main, Low, Strips, Upper;
};

TEST(FrameMatcher, VerticalMatchersTable)
{
    const TVerticalCase cases[] = {
        {"identical frames", 400, 500, 0, -1, -1, -1, -1},
        {"scrolled 57", 400, 500, 57, 57, 57, 57, 57},
        {"scrolled 1", 800, 600, 1, 1, 1, 1, 1},
        {"limit 300 not reached", 800, 700, 299, 299, 299, 299, 299},
        {"beyond H/2", 400, 300, 151, -1, -1, -1, -1},
        {"short window, low rows", 300, 120, 20, 20, 20, 20, -1},
        {"under 100 high", 300, 80, 12, 12, 12, -1, -1},
        {"narrow: colStep 1", 100, 400, 30, 30, 30, -1, -1},
        {"strips at 110 x 110", 110, 110, 20, 20, 20, 20, -1},
        {"no strips below 110 wide", 109, 300, 20, 20, 20, -1, -1},
        {"no strips below 110 high", 300, 109, 20, 20, 20, -1, -1},
        {"no upper strips below 150 high", 300, 149, 20, 20, 20, 20, -1},
        {"upper strips at 150 high", 300, 150, 20, 20, 20, 20, 20},
        {"under 16 wide: no samples", 15, 300, 20, -1, -1, -1, -1},
    };
    for (const TVerticalCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TFrameMatcher m;
        SetFrames(m, c.W, c.H, c.Shift);
        m.BuildMainTemplate(0);
        EXPECT_EQ(m.FindMainShift(0, 0), c.Main);
        m.BuildLowTemplate();
        EXPECT_EQ(m.FindLowShift(0), c.Low);
        m.BuildStrips(0);
        EXPECT_EQ(m.FindStripShift(0, 0), c.Strips);
        m.BuildUpperStrips(0);
        EXPECT_EQ(m.FindUpperStripShift(0, 0), c.Upper);
    }
}

TEST(FrameMatcher, EveryAttemptFindsTheShift)
{
    for (int attempt = 0; attempt < 7; ++attempt) {
        SCOPED_TRACE(attempt);
        TFrameMatcher m;
        SetFrames(m, 600, 700, 44);
        EXPECT_EQ(m.CombinedVerticalShift(0, -1, attempt, 3), 44);
        EXPECT_EQ(m.CombinedVerticalShift(5, 44, attempt, 3), 44);
    }
}

TEST(FrameMatcher, ShiftZeroIsSkippedOnlyWhileTheBarMovedAndNothingWasAccepted)
{
    struct {
        int Before, After, Last;
        int FirstTried;
    } cases[] = {{-1, -1, 0, 0}, {3, 7, 0, 1}, {3, 7, 20, 0}, {7, 3, 0, 0}, {5, 5, 0, 0}};
    for (auto c : cases) {
        TFrameMatcher m;
        SetFrames(m, 400, 400, 10);
        std::vector<int> tried;
        m.TriedShifts = &tried;
        m.ScrollPosBefore = c.Before;
        m.ScrollPosAfter = c.After;
        m.LastShift = c.Last;
        m.BuildMainTemplate(0);
        EXPECT_EQ(m.FindMainShift(0, 0), 10);
        ASSERT_FALSE(tried.empty());
        EXPECT_EQ(tried.front(), c.FirstTried);
    }
}

TEST(FrameMatcher, HintTriesFewShiftsAndAcceptsAtMostTheHint)
{
    TFrameMatcher m;
    std::vector<int> tried;
    m.TriedShifts = &tried;
    SetFrames(m, 400, 400, 40);
    m.BuildMainTemplate(0);
    EXPECT_EQ(m.FindMainShift(40, 0), 40);
    EXPECT_EQ(tried, (std::vector<int>{0, 1, 40}));

    // A match only at 41: the first pass tries 0, 1, 40, 41 and refuses 41, the second
    // goes through 0 .. 41 and refuses it again.
    tried.clear();
    SetFrames(m, 400, 400, 41);
    m.BuildMainTemplate(0);
    EXPECT_EQ(m.FindMainShift(40, 0), -1);
    std::vector<int> want{0, 1, 40, 41};
    for (int s = 0; s <= 41; ++s)
        want.push_back(s);
    EXPECT_EQ(tried, want);

    // A match at 30 comes from the second pass.
    tried.clear();
    SetFrames(m, 400, 400, 30);
    m.BuildMainTemplate(0);
    EXPECT_EQ(m.FindMainShift(40, 0), 30);
}

TEST(FrameMatcher, MainTemplateGeometry)
{
    // Pixel values that say where they are: the samples tell their own columns and rows.
    auto where = [](TFrameMatcher &m, int w, int h) {
        m.Target = {0, 0, w, h};
        m.PrevW = m.CurW = w + 1;
        m.PrevH = m.CurH = h + 1;
        m.PrevPixels.resize(size_t(w + 1) * size_t(h + 1));
        for (int y = 0; y <= h; ++y)
            for (int x = 0; x <= w; ++x)
                m.PrevPixels[size_t(y) * size_t(w + 1) + size_t(x)] = y * 4096 + x;
        m.CurPixels = m.PrevPixels;
    };
    TFrameMatcher m;
    where(m, 100, 400);
    std::fill(m.Samples.begin(), m.Samples.end(), -7);
    m.BuildMainTemplate(0);
    // W = 100: columns 10, 11, ... one each 50 samples; the last index is 4,249.
    EXPECT_EQ(m.Samples[0] % 4096, 10);
    EXPECT_EQ(m.Samples[50] % 4096, 11);
    EXPECT_EQ(m.Samples[4249] % 4096, 10 + 84);
    EXPECT_EQ(m.Samples[4250], -7);
    // Rows climb from y0 = max(mid, 120) = 200.
    EXPECT_EQ(m.Samples[0] / 4096, 200);
    EXPECT_EQ(m.Samples[49] / 4096, 151);
    // Attempt 1 lifts the base row by H / 8.
    m.BuildMainTemplate(1);
    EXPECT_EQ(m.Samples[0] / 4096, 150);

    // Horizontal B on a window 251 wide: every second column leftward from centre + 100.
    where(m, 251, 300);
    m.BuildHorzTemplateB();
    EXPECT_EQ(m.Samples[0] % 4096, 125 + 100);
    EXPECT_EQ(m.Samples[1] % 4096, 125 + 98);
    EXPECT_EQ(m.Samples[100] / 4096, 5 + 2);
    where(m, 250, 300);
    m.BuildHorzTemplateB();
    EXPECT_EQ(m.Samples[0] % 4096, 125 + 50);
    EXPECT_EQ(m.Samples[1] % 4096, 125 + 49);
}

TEST(FrameMatcher, StripMedianTable)
{
    struct {
        int R[10];
        int Want;
    } cases[] = {
        {{12, 12, 12, -1, 11, -1, -1, -1, -1, -1}, 12},
        {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, -1},
        {{5, -1, -1, -1, -1, -1, -1, -1, -1, -1}, 5},
        {{3, 9, -1, -1, -1, -1, -1, -1, -1, -1}, 9},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 6},
        {{7, 7, 30, -1, -1, 7, -1, 7, -1, 2}, 7},
    };
    for (auto &c : cases)
        EXPECT_EQ(MedianOfStrips(c.R), c.Want);
}

TEST(FrameMatcher, HorizontalMatchersTable)
{
    struct {
        const char *Name;
        int W, H, Dx;
        int A, B, C, D, Combined;
    } cases[] = {
        {"identical", 600, 400, 0, -1, -1, -1, -1, -1},
        // The left columns start at column 50: a longer step leaves them.
        {"right 60", 600, 400, 60, 60, 60, -1, 60, 60},
        {"right 1", 300, 200, 1, 1, 1, 1, 1, 1},
        {"half the width is too far", 600, 400, 300, -1, -1, -1, -1, -1},
        // Centre runs of 100 reach column 11 of a narrow window.
        {"narrow", 120, 120, 20, 20, -1, 20, 20, 20},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.Name);
        TFrameMatcher m;
        SetFrames(m, c.W, c.H, 0, c.Dx);
        m.BuildHorzTemplateA();
        EXPECT_EQ(m.FindHorzShiftA(), c.A);
        m.BuildHorzTemplateB();
        EXPECT_EQ(m.FindHorzShiftB(), c.B);
        m.BuildHorzTemplateC();
        EXPECT_EQ(m.FindHorzShiftC(), c.C);
        m.BuildHorzTemplateD();
        EXPECT_EQ(m.FindHorzShiftD(), c.D);
        EXPECT_EQ(m.CombinedHorizontalShift(0, 0), c.Combined);
    }
}

TEST(FrameMatcher, PixelsOffTheScreenMatchNothing)
{
    // A target hanging over the left edge of the screen: its template holds -1 there.
    TPxBitmap prev(401, 401), cur(401, 401);
    for (int y = 0; y <= 400; ++y)
        for (int x = 0; x <= 400; ++x) {
            prev.Row24(y)[x] = PageAt(x, y);
            cur.Row24(y)[x] = PageAt(x, y + 25);
        }
    TFrameMatcher m;
    m.Target = {-50, 0, 350, 400};
    m.PrevFrame = prev;
    m.CurFrame = cur;
    m.PackFrame(1, {0, 0, 1920, 1080});
    m.PackFrame(2, {0, 0, 1920, 1080});
    EXPECT_EQ(m.PrevPixels[0], -1);
    EXPECT_EQ(m.PrevPixels[50], Packed(PageAt(50, 0)));
    m.BuildMainTemplate(0);
    EXPECT_EQ(m.FindMainShift(0, 0), -1);
    // On the screen the same frames match.
    m.Target = {0, 0, 400, 400};
    m.PackFrame(1, {0, 0, 1920, 1080});
    m.PackFrame(2, {0, 0, 1920, 1080});
    m.BuildMainTemplate(0);
    EXPECT_EQ(m.FindMainShift(0, 0), 25);
}

TEST(FrameMatcher, FixedTopRows)
{
    // The previous frame shows page rows from 0, the current one from `shift`, both
    // under a fixed header of `header` rows.
    auto frames = [](TFrameMatcher &m, int w, int h, int shift, int header) {
        SetFrames(m, w, h, shift);
        for (int y = 0; y < header && y <= h; ++y)
            for (int x = 0; x <= w; ++x) {
                m.PrevPixels[size_t(y) * size_t(w + 1) + size_t(x)] = Packed(stitchtest::HeaderAt(x, y));
                m.CurPixels[size_t(y) * size_t(w + 1) + size_t(x)] = Packed(stitchtest::HeaderAt(x, y));
            }
    };
    TFrameMatcher m;
    frames(m, 400, 500, 30, 40);
    EXPECT_EQ(m.FindFixedTopRows(30), 39);
    frames(m, 400, 500, 30, 0);
    EXPECT_EQ(m.FindFixedTopRows(30), -1) << "nothing fixed";
    frames(m, 400, 500, 30, 40);
    EXPECT_EQ(m.FindFixedTopRows(0), -1) << "no shift";
    frames(m, 400, 179, 30, 40);
    EXPECT_EQ(m.FindFixedTopRows(30), -1) << "shift + 150 beyond H";
    frames(m, 219, 500, 30, 40);
    EXPECT_EQ(m.FindFixedTopRows(30), -1) << "W - 60 below 160";
    frames(m, 220, 500, 30, 40);
    EXPECT_EQ(m.FindFixedTopRows(30), 39);
    frames(m, 400, 500, 30, 40);
    m.CurH -= 1;
    EXPECT_EQ(m.FindFixedTopRows(30), -1) << "frames of different sizes";
}

} // namespace
