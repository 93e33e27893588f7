// The shared page pieces: the quiet page-break search, the number reader, mock text.

#include "output/PageTools.h"
#include "platform/bitmap/PxBitmap.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// A grey picture whose rows in [detailFrom, detailTo) alternate black and white pixels.
TPxBitmap Striped(int w, int h, int detailFrom, int detailTo, TPxPixelFormat fmt = px24bit)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y) {
        uint8_t *p = b.Scanline(y);
        for (int x = 0; x < w; ++x) {
            const uint8_t v = (y >= detailFrom && y < detailTo) ? ((x & 1) ? 255 : 0) : 128;
            p[3 * x] = p[3 * x + 1] = p[3 * x + 2] = v;
        }
    }
    if (fmt != px24bit)
        b.ConvertTo(fmt);
    return b;
}

} // namespace

TEST(FindQuietPageBreak, DetailAtTheCutMovesItToTheNearestQuietestGroup)
{
    // Rows 97..100 busy, everything above flat: group 1 (rows 97, 96, 95) still holds
    // row 97, group 2 is flat; the first strictly lower score wins, and later equal
    // scores do not move it further.
    const TPxBitmap b = Striped(50, 200, 97, 101);
    EXPECT_EQ(FindQuietPageBreak(b, 100), 100 - 7);
    // Detail only in the three rows at the cut: the nearest flat group is one up.
    const TPxBitmap c = Striped(50, 200, 98, 101);
    EXPECT_EQ(FindQuietPageBreak(c, 100), 100 - 4);
}

TEST(FindQuietPageBreak, EqualGroupsAndOtherFormatsKeepTheCut)
{
    const TPxBitmap flat = Striped(50, 200, 0, 0);
    EXPECT_EQ(FindQuietPageBreak(flat, 120), 120);
    const TPxBitmap busy = Striped(50, 200, 0, 200);
    EXPECT_EQ(FindQuietPageBreak(busy, 120), 120);
    const TPxBitmap grey = Striped(50, 200, 98, 101, px8gray);
    EXPECT_EQ(FindQuietPageBreak(grey, 100), 100);
}

TEST(FindQuietPageBreak, NeverReadsAboveRowZeroNorAboveThePageStart)
{
    // A cut near the top of the picture: the groups above row 0 are no candidates.
    const TPxBitmap b = Striped(20, 60, 0, 60);
    for (int cut : {0, 1, 2, 5, 10})
        EXPECT_GE(FindQuietPageBreak(b, cut), 0) << cut;
    // Detail at the cut, a flat band far above: a 30-row page (floor 70, cut 100) never
    // moves its cut above row 70, though the flat band would score lower.
    TPxBitmap t = Striped(20, 200, 60, 200);
    for (int y = 40; y < 60; ++y)
        std::memset(t.Scanline(y), 128, 60);
    const int r = FindQuietPageBreak(t, 100, 70);
    EXPECT_GT(r, 70);
    EXPECT_LE(r, 100);
    // Beyond the bottom the cut is clamped for the search and returned as asked.
    EXPECT_EQ(FindQuietPageBreak(Striped(20, 50, 0, 0), 80), 80);
}

TEST(ReadPageNumber, DotThenSwappedSeparatorThenDefault)
{
    struct Case {
        const char *text;
        double def;
        double want;
    } cases[] = {
        {"0.5", 9, 0.5},   {"0,5", 9, 0.5},  {" 1.25 ", 9, 1.25}, {"1,500", 9, 1.5},
        {"abc", 9, 9},     {"", 1, 1},       {"2", 0, 2},         {"1.2.3", 7, 7},
        {"-0.3", 0, -0.3}, {"0,30", 0, 0.3},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(ReadPageNumber(QString::fromUtf8(c.text), c.def), c.want) << c.text;
    EXPECT_EQ(PageNumberText(0.3), QStringLiteral("0.30"));
    EXPECT_EQ(PageNumberText(0.30 * 2.54), QStringLiteral("0.76"));
    EXPECT_EQ(PageNumberText(1234.5), QStringLiteral("1234.50"));
}

TEST(MockText, EveryCharacterButBlanksBecomesKOrB)
{
    EXPECT_EQ(MockText(QStringLiteral("  abc "), false), QStringLiteral("  KKK "));
    EXPECT_EQ(MockText(QStringLiteral("  abc "), true), QStringLiteral("  BBB "));
    EXPECT_EQ(MockText(QStringLiteral("页眉"), true), QStringLiteral("BB"));
    const QFont f = MockFont();
    EXPECT_EQ(f.pixelSize(), 4);
    EXPECT_EQ(f.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

TEST(StampText, DateAndTimeWithSecondsWithoutZone)
{
    const QDateTime t(QDate(2026, 3, 4), QTime(13, 5, 9));
    const QString both = StampText(t, true, true);
    EXPECT_TRUE(both.startsWith(StampText(t, true, false) + QLatin1Char(' '))) << both.toStdString();
    EXPECT_TRUE(StampText(t, false, true).contains(QStringLiteral("05:09"))) << StampText(t, false, true).toStdString();
    EXPECT_FALSE(both.contains(QStringLiteral("UTC")));
}

TEST(TallestMonitorHeight, TheHookAnswersForTheDesktop)
{
    TallestMonitorHeightHook = [] { return 1440; };
    EXPECT_EQ(TallestMonitorHeight(), 1440);
    TallestMonitorHeightHook = nullptr;
}
