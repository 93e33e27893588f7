// The print layout: decisions, tiles, page cuts, rectangles and the preview's geometry.

#include "output/PageTools.h"
#include "output/PrintCanvas.h"
#include "output/PrintLayout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Letter at 100 pixels per inch; margins of half an inch leave 7.5 x 10 inches.
constexpr TPrinterPage kLetter100{850, 1100, 100, 100};
const TPrintMargins kHalf{0.5, 0.5, 0.5, 0.5};

TPrintDecision Decide(int w, int h, int mode, int tallest, int dpi = 100, const TPrintMargins &m = kHalf)
{
    TPrintSetup s;
    s.Margins = m;
    s.SizeMode = mode;
    const TPrintGeometry g = ComputePrintGeometry(w, h, dpi, dpi, kLetter100, m);
    return DecidePrintLayout(w, h, g, s, tallest);
}

// Each row y holds the value y mod 251 in every byte, with a busy stripe pattern on rows
// listed as busy so quiet breaks have something to avoid.
TPxBitmap Rows(int w, int h, int busyEvery = 0)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y) {
        uint8_t *p = b.Scanline(y);
        const bool busy = busyEvery > 0 && (y % busyEvery) >= busyEvery - 3;
        for (int x = 0; x < w; ++x)
            p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = busy ? ((x & 1) ? 255 : 0) : uint8_t(y % 251);
    }
    return b;
}

TPrintDecision Split(bool vertical, int tile, int pages)
{
    TPrintDecision d;
    d.Ok = true;
    d.Split = true;
    d.Vertical = vertical;
    d.TileSize = tile;
    d.PageCount = pages;
    d.SizeCode = scFitToArea;
    return d;
}

} // namespace

TEST(PrintLayout, AutomaticDecisionBoundaries)
{
    struct Case {
        int w, h, tallest;
        bool split;
        int code;
    } cases[] = {
        {1000, 1600, 1000, false, scFitToArea}, // exactly 1.6 times as tall
        {1000, 1601, 1000, true, scFitToArea},
        {500, 2000, 2000, false, scFitToArea},  // exactly the tallest monitor
        {500, 2000, 1999, true, scFitToArea},
        {700, 900, 0, false, scActualSize},     // smaller than the printable area
        {750, 900, 0, false, scFitToArea},      // exactly the printable width
        {700, 1000, 0, false, scFitToArea},     // exactly the printable height
        {700, 3000, 5000, false, scFitToArea},  // long, but a monitor is taller
    };
    for (const auto &c : cases) {
        const TPrintDecision d = Decide(c.w, c.h, psAutoSize, c.tallest);
        ASSERT_TRUE(d.Ok);
        EXPECT_EQ(d.Split, c.split) << c.w << "x" << c.h;
        EXPECT_EQ(d.SizeCode, c.code) << c.w << "x" << c.h;
    }
}

TEST(PrintLayout, ResolutionOfOneOrLessIsNinetySix)
{
    for (int dpi : {0, 1, -5}) {
        const TPrintGeometry g = ComputePrintGeometry(960, 480, dpi, dpi, kLetter100, kHalf);
        EXPECT_EQ(g.DpiX, 96);
        EXPECT_EQ(g.DpiY, 96);
        EXPECT_DOUBLE_EQ(g.ImageWidth, 10);
        EXPECT_DOUBLE_EQ(g.ImageHeight, 5);
    }
    EXPECT_EQ(ComputePrintGeometry(10, 10, 2, 300, kLetter100, kHalf).DpiX, 2);
}

TEST(PrintLayout, TileSizeTable)
{
    struct Case {
        int mode, w, h;
        bool vertical;
        int tile;
    } cases[] = {
        {psAutoSize, 700, 3000, true, 1000},    // within the width: the printable height
        {psAutoSize, 1500, 6000, true, 2000},   // wider: scaled by the width's fit
        {psAutoSize, 3000, 700, false, 750},    // within the height: the printable width
        {psAutoSize, 6000, 1500, false, 1125},  // taller: scaled by the height's fit
        {psFitToWidth, 1500, 6000, true, 2000},
        {psFitToWidth, 300, 1200, true, 400},   // narrower than the page: enlarged
        {psFitToHeight, 6000, 1500, false, 1125},
        {psAutoSize, 700, 800, true, 800},      // never more than the picture
        {psFitToPage, 700, 3000, true, 0},
        {psSpecifiedSize, 700, 3000, true, 0},
    };
    for (const auto &c : cases) {
        const TPrintGeometry g = ComputePrintGeometry(c.w, c.h, 100, 100, kLetter100, kHalf);
        bool vertical = !c.vertical;
        EXPECT_EQ(ComputeTileSize(c.mode, c.w, c.h, g, &vertical), c.tile) << c.mode << " " << c.w << "x" << c.h;
        if (c.tile > 0) {
            EXPECT_EQ(vertical, c.vertical);
        }
    }
}

TEST(PrintLayout, FitModesSplitOnlyWhatDoesNotFit)
{
    // Fit width: 1500 x 1900 fits once fitted (7.5 x 9.5 inches); 1500 x 6000 takes 3 pages.
    TPrintDecision d = Decide(1500, 1900, psFitToWidth, 0);
    EXPECT_FALSE(d.Split);
    EXPECT_EQ(d.PageCount, 1);
    d = Decide(1500, 6000, psFitToWidth, 0);
    EXPECT_TRUE(d.Split);
    EXPECT_TRUE(d.Vertical);
    EXPECT_EQ(d.PageCount, 3);
    EXPECT_EQ(d.VertPos, 0) << "a vertical split prints from the top";
    EXPECT_EQ(d.HorzPos, 1);
    d = Decide(6000, 1500, psFitToHeight, 0);
    EXPECT_FALSE(d.Vertical);
    EXPECT_EQ(d.PageCount, 6); // ceil(6000 / 1125)
    EXPECT_EQ(d.HorzPos, 0);
    EXPECT_EQ(Decide(1500, 6000, psFitToPage, 0).PageCount, 1);
}

TEST(PrintLayout, NoPrintableAreaOrNoSizeFailsInsteadOfDividing)
{
    const TPrintMargins wide{0.5, 4.5, 4.5, 0.5}; // 9 inches of side margins on 8.5
    EXPECT_FALSE(Decide(800, 3000, psAutoSize, 0, 100, wide).Ok);
    EXPECT_FALSE(Decide(800, 3000, psFitToWidth, 0, 100, wide).Ok);
    const TPrintMargins tall{5.5, 0, 0, 5.5};
    EXPECT_FALSE(Decide(800, 3000, psFitToHeight, 0, 100, tall).Ok);
    TPrintSetup s;
    s.SizeMode = psSpecifiedSize;
    s.SpecWidth = 0;
    s.SpecHeight = 4;
    const TPrintGeometry g = ComputePrintGeometry(400, 300, 100, 100, kLetter100, kHalf);
    EXPECT_FALSE(DecidePrintLayout(400, 300, g, s, 0).Ok);
    s.KeepAspect = false;
    EXPECT_FALSE(DecidePrintLayout(400, 300, g, s, 0).Ok);
    EXPECT_FALSE(DecidePrintLayout(0, 0, g, s, 0).Ok);
}

TEST(PrintLayout, SpecifiedSizeKeepsTheAspect)
{
    TPrintSetup s;
    s.SizeMode = psSpecifiedSize;
    s.SpecWidth = 6;
    s.SpecHeight = 4;
    const TPrintGeometry g = ComputePrintGeometry(400, 400, 100, 100, kLetter100, kHalf);
    TPrintDecision d = DecidePrintLayout(400, 400, g, s, 0);
    EXPECT_EQ(d.SizeCode, scSpecified);
    EXPECT_DOUBLE_EQ(d.SpecWidth, 4); // the height binds
    EXPECT_DOUBLE_EQ(d.SpecHeight, 4);
    d = DecidePrintLayout(900, 300, g, s, 0);
    EXPECT_DOUBLE_EQ(d.SpecWidth, 6);
    EXPECT_DOUBLE_EQ(d.SpecHeight, 2);
    s.KeepAspect = false;
    d = DecidePrintLayout(900, 300, g, s, 0);
    EXPECT_DOUBLE_EQ(d.SpecHeight, 4);
}

TEST(PrintLayout, GridPositions)
{
    const int vert[10] = {1, 0, 0, 0, 1, 1, 1, 2, 2, 2};
    const int horz[10] = {1, 0, 1, 2, 0, 1, 2, 0, 1, 2};
    for (int n = 0; n <= 9; ++n) {
        EXPECT_EQ(PrintVertPosition(n), vert[n]) << n;
        EXPECT_EQ(PrintHorzPosition(n), horz[n]) << n;
    }
}

TEST(PageTiles, QuietBreaksOnlyWithTwoPagesAndFiveHundredOneRows)
{
    // Busy rows at every cut (rows 197..199, 397..399): with 500 rows nothing moves.
    const TPxBitmap small = Rows(40, 500, 200);
    const TPrintDecision d = Split(true, 200, 3);
    int start = 0;
    for (int n = 1; n <= 3; ++n) {
        const TPageTile t = PageTileRange(small, d, n);
        EXPECT_EQ(t.Start, 200 * (n - 1));
        EXPECT_EQ(t.End, std::min(200 * n, 500));
        EXPECT_EQ(t.Pad, 0);
        start = t.End;
    }
    EXPECT_EQ(start, 500);
    // 601 rows: the cut at 200 moves up to the first wholly quiet group (rows 194..192,
    // middle 193) and the shortened tile is padded.
    const TPxBitmap big = Rows(40, 601, 200);
    const TPageTile p1 = PageTileRange(big, d, 1), p2 = PageTileRange(big, Split(true, 200, 4), 2);
    EXPECT_EQ(p1.Start, 0);
    EXPECT_EQ(p1.End, 193);
    EXPECT_EQ(p1.Pad, 200 + 0 - 193 - 1);
    EXPECT_EQ(p2.Start, 193);
    // One page is never cut.
    const TPageTile whole = PageTileRange(big, Split(true, 700, 1), 1);
    EXPECT_EQ(whole.Start, 0);
    EXPECT_EQ(whole.End, 601);
}

TEST(PageTiles, EveryRowOnExactlyOnePageAndPaddingIsWhite)
{
    for (int h : {501, 777, 1603, 3000}) {
        const TPxBitmap img = Rows(30, h, 97);
        const int T = 200;
        const TPrintDecision d = Split(true, T, (h + T - 1) / T);
        int next = 0;
        for (int n = 1; n <= d.PageCount; ++n) {
            const TPageTile t = PageTileRange(img, d, n);
            ASSERT_EQ(t.Start, next) << h << " page " << n;
            ASSERT_GT(t.End, t.Start);
            EXPECT_EQ(t.Pad, std::max(0, T + t.Start - t.End - 1));
            const TPxBitmap tile = ExtractPageTile(img, d, n);
            ASSERT_EQ(tile.Height(), t.End - t.Start + t.Pad);
            for (int y = 0; y < t.End - t.Start; ++y)
                ASSERT_EQ(std::memcmp(tile.Scanline(y), img.Scanline(t.Start + y), 90), 0);
            for (int y = t.End - t.Start; y < tile.Height(); ++y)
                ASSERT_EQ(tile.Scanline(y)[0], 255);
            next = t.End;
        }
        EXPECT_EQ(next, h);
    }
}

TEST(PageTiles, SmallTilesStayInTheirPages)
{
    // A 30-row tile: the quiet search may not reach into the page above.
    const TPxBitmap img = Rows(20, 600, 30);
    const TPrintDecision d = Split(true, 30, 20);
    int next = 0;
    for (int n = 1; n <= d.PageCount; ++n) {
        const TPageTile t = PageTileRange(img, d, n);
        EXPECT_EQ(t.Start, next);
        EXPECT_GT(t.End, t.Start) << n;
        EXPECT_GE(t.Start, 30 * (n - 2)) << n;
        next = t.End;
    }
    EXPECT_EQ(next, 600);
}

TEST(PageTiles, HorizontalSplitsNeverMoveOrPad)
{
    const TPxBitmap img = Rows(1000, 600, 10);
    const TPrintDecision d = Split(false, 300, 4);
    for (int n = 1; n <= 4; ++n) {
        const TPageTile t = PageTileRange(img, d, n);
        EXPECT_EQ(t.Start, 300 * (n - 1));
        EXPECT_EQ(t.End, std::min(1000, 300 * n));
        EXPECT_EQ(t.Pad, 0);
        const TPxBitmap tile = ExtractPageTile(img, d, n);
        EXPECT_EQ(tile.Width(), t.End - t.Start);
        EXPECT_EQ(tile.Height(), 600);
    }
    // Page numbers outside the range are page 1.
    EXPECT_EQ(PageTileRange(img, d, 0).Start, 0);
    EXPECT_EQ(PageTileRange(img, d, 9).End, 300);
}

TEST(PrintImageRect, FormulaPositions)
{
    struct Case {
        int grid, code;
        double sw, sh;
        QRect want;
    } cases[] = {
        {1, scActualSize, 0, 0, QRect(50, 50, 300, 200)},
        {5, scActualSize, 0, 0, QRect(275, 450, 300, 200)},
        {9, scActualSize, 0, 0, QRect(500, 850, 300, 200)},
        {5, scFitToArea, 0, 0, QRect(50, 300, 750, 500)},
        {1, scFitToArea, 0, 0, QRect(50, 50, 750, 500)},
        {9, scFitToArea, 0, 0, QRect(50, 550, 750, 500)},
        {5, scSpecified, 4, 4, QRect(225, 350, 400, 400)},
        {3, scSpecified, 2.005, 1, QRect(599, 50, 201, 100)}, // each edge truncated
    };
    for (const auto &c : cases) {
        const QRect r = PrintImageRect(850, 1100, 100, 100, kHalf, PrintVertPosition(c.grid),
                                       PrintHorzPosition(c.grid), c.code, c.sw, c.sh, 300, 200, 100, 100);
        EXPECT_EQ(r, c.want) << c.grid << " code " << c.code;
    }
    // A resolution of 1 or less prints at the device's; no area, no rectangle.
    EXPECT_EQ(PrintImageRect(850, 1100, 100, 100, kHalf, 0, 0, scActualSize, 0, 0, 300, 200, 1, 1).size(),
              QSize(300, 200));
    EXPECT_TRUE(PrintImageRect(850, 1100, 100, 100, {0, 5, 5, 0}, 1, 1, scFitToArea, 0, 0, 300, 200, 100, 100)
                    .isEmpty());
}

TEST(PrintPreview, ScaleAndMarginBoxCorners)
{
    EXPECT_DOUBLE_EQ(PrintPreviewScale(kLetter100, 400, 500), 0.45);
    EXPECT_EQ(PreviewMarginRect(382, 495, kHalf, 45, 45), QRect(QPoint(21, 21), QPoint(359, 472)));
    // Margins of 0: the box follows the page edge.
    EXPECT_EQ(PreviewMarginRect(382, 495, {}, 45, 45), QRect(0, 0, 382, 495));

    TPxBitmap black(300, 200, px24bit);
    std::memset(black.Scanline(0), 0, black.SizeInBytes());
    TPrintPlacement pl;
    pl.Margins = kHalf;
    pl.SizeCode = scActualSize;
    double s = 0;
    int ppiX = 0, ppiY = 0;
    const QImage img = DrawPrintPreview(400, 500, kLetter100, black, 100, 100, pl, &s, &ppiX, &ppiY);
    ASSERT_EQ(img.size(), QSize(382, 495));
    EXPECT_EQ(ppiX, 45);
    // Inverted white at the box's corners, white page between box and picture, black
    // picture at 3 x 2 inches in the middle: columns from trunc(2.75 x 45).
    EXPECT_EQ(img.pixel(21, 21) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(30, 60) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(123, 202) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(122, 250) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(123 + 134, 250) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.pixel(123 + 135, 250) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PrintCanvas, GammaTable)
{
    TPxBitmap b(4, 1, px24bit);
    const uint8_t v[4] = {0, 64, 128, 255};
    for (int x = 0; x < 4; ++x)
        b.Scanline(0)[3 * x] = b.Scanline(0)[3 * x + 1] = b.Scanline(0)[3 * x + 2] = v[x];
    for (double g : {1.0, 0.0, -1.0}) {
        const TPxBitmap same = ApplyPrintGamma(b, g);
        EXPECT_EQ(std::memcmp(same.Scanline(0), b.Scanline(0), 12), 0) << g;
    }
    const TPxBitmap two = ApplyPrintGamma(b, 2.0);
    EXPECT_EQ(two.Scanline(0)[3], 128); // 255 x (64 / 255) ^ 0.5 = 127.75
    EXPECT_EQ(two.Scanline(0)[9], 255);
    EXPECT_EQ(two.Scanline(0)[0], 0);
}

TEST(PrintCanvas, FilterByMonitorPixels)
{
    const TPxBitmap b(100, 100, px24bit);
    EXPECT_EQ(ChoosePrintFilter(9999, b), rfFastLinear);
    EXPECT_EQ(ChoosePrintFilter(10000, b), rfLanczos3);
}
