#include "capture/RulerScale.h"

#include <gtest/gtest.h>

namespace {

TEST(RulerScale, TicksAt96PixelsPerInch)
{
    const std::vector<int> inch = RulerInchTicks(960, 2000);
    ASSERT_EQ(inch.size(), 2000u);
    EXPECT_EQ(inch[8 - 1], 95);
    EXPECT_EQ(inch[16 - 1], 191);
    EXPECT_EQ(inch[24 - 1], 287);
    EXPECT_EQ(inch[4 - 1], 47); // half an inch
    const std::vector<int> mm = RulerMillimetreTicks(960, 2000);
    EXPECT_EQ(mm[10 - 1], 37);
    EXPECT_EQ(mm[20 - 1], 75);
    EXPECT_EQ(mm[30 - 1], 112);
    // Calibrated to 120: whole inches 120 pixels apart.
    const std::vector<int> c = RulerInchTicks(1200, 40);
    EXPECT_EQ(c[16 - 1] - c[8 - 1], 120);
    EXPECT_EQ(c[24 - 1] - c[16 - 1], 120);
}

TEST(RulerScale, TablesCoverTheDesktop)
{
    // 2,000 entries end at 7,559 px at 96 ppi; a wide desktop at a low value needs more.
    EXPECT_EQ(RulerMillimetreTickCount(960, 3200), 2000);
    const int n = RulerMillimetreTickCount(720, 12000);
    EXPECT_GT(RulerMillimetreTicks(720, n).back(), 12000);
    const int m = RulerInchTickCount(720, 20000);
    EXPECT_GT(RulerInchTicks(720, m).back(), 20000);
}

TEST(RulerScale, Calibration)
{
    const struct {
        const char *answer;
        std::optional<int> ppi;
    } cases[] = {{"71", std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt},
                 {"10000.1", std::nullopt}, {"120", 1200}, {"72", 720}, {"96.25", 962}, {" 10000 ", 100000},
                 {"nan", std::nullopt}};
    for (auto c : cases)
        EXPECT_EQ(RulerCalibration(QString::fromLatin1(c.answer)), c.ppi) << c.answer;
}

TEST(RulerScale, LengthsAndDistances)
{
    EXPECT_EQ(RulerFormatLength(100, ruPixels, 960, true), QStringLiteral("100 px"));
    EXPECT_EQ(RulerFormatLength(96, ruInches, 960, true), QStringLiteral("1.00 in"));
    EXPECT_EQ(RulerFormatLength(96, ruCentimetres, 960, false), QStringLiteral("2.5"));
    EXPECT_EQ(RulerFormatLength(1500, ruPixels, 960, false), QStringLiteral("1500"));
    const struct {
        int x1, y1, x2, y2, d;
    } cases[] = {{0, 0, 3, 4, 6}, {0, 0, 0, 0, 0}, {5, 5, 5, 9, 5}, {10, 3, 109, 3, 100}, {9, 9, 0, 0, 14}};
    for (auto c : cases)
        EXPECT_EQ(RulerPointDistance(c.x1, c.y1, c.x2, c.y2), c.d) << c.x2 << "," << c.y2;
    EXPECT_EQ(RulerDraggedLength(500, -300, 250), 250);
    EXPECT_EQ(RulerDraggedLength(500, 20, 250), 520);
}

TEST(RulerScale, ZonesAndPixelTicks)
{
    const struct {
        bool hori;
        int x, y, zone;
    } cases[] = {{true, 200, 0, 1},  {true, 200, 17, 1}, {true, 200, 18, 0}, {true, 200, 84, 2}, {true, 10, 50, 3},
                 {true, 11, 50, 0},  {true, 489, 50, 4}, {true, 488, 50, 0}, {true, 500, 50, -1},
                 {false, 0, 200, 5}, {false, 84, 200, 6}, {false, 50, 10, 7}, {false, 50, 489, 8}, {false, 50, 200, 0}};
    for (auto c : cases)
        EXPECT_EQ(RulerHitZone(c.hori, c.hori ? 500 : 100, c.hori ? 100 : 500, c.x, c.y), c.zone)
            << c.hori << " " << c.x << "," << c.y;
    const struct {
        int i, len;
    } ticks[] = {{0, 17}, {50, 17}, {25, 13}, {75, 13}, {5, 9}, {10, 9}, {1, 6}, {49, 6}};
    for (auto t : ticks)
        EXPECT_EQ(RulerPixelTickLength(t.i), t.len) << t.i;
}

} // namespace
