// Screen grabs and the monitor list on the two-monitor test desktop.
#include "TestWindows.h"

#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"

#include <gtest/gtest.h>

using namespace x11;
using x11test::TOtherClient;

namespace {

const TRect kMonA = RectFromSize(0, 0, 1920, 1080);
const TRect kMonB = RectFromSize(1920, 0, 1280, 1024);

TEST(Monitors, ListsBothMonitorsInDevicePixels)
{
    std::vector<TMonitorInfo> m = GetMonitors();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].Bounds, kMonA);
    EXPECT_EQ(m[0].Name, "A");
    EXPECT_EQ(m[1].Bounds, kMonB);
    EXPECT_EQ(m[1].Name, "B");
    EXPECT_EQ(GetDesktopRect(), RectFromSize(0, 0, 3200, 1080));
}

TEST(Monitors, PointLookup)
{
    std::vector<TMonitorInfo> m = GetMonitors();
    struct {
        TPoint P;
        int Want;
    } cases[] = {
        {{0, 0}, 0},       {{1919, 1079}, 0}, {{1920, 0}, 1}, // right edges are exclusive
        {{3199, 1023}, 1}, {{2500, 1024}, -1},                // the gap below B
        {{-1, 5}, -1},     {{3200, 0}, -1},
    };
    for (auto &c : cases)
        EXPECT_EQ(MonitorIndexAt(m, c.P), c.Want) << c.P.X << "," << c.P.Y;
}

// Two override-redirect windows cover the monitors with known patterns.
class DesktopCover : public ::testing::Test {
protected:
    void SetUp() override
    {
        A = Other.Create(kMonA, 1, true);
        B = Other.Create(kMonB, 2, true);
        Other.Map(A);
        Other.Map(B);
        ASSERT_TRUE(x11test::WaitFor([&] { return Other.Viewable(A) && Other.Viewable(B); }));
        Other.Sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Other programs may put windows up on the shared desktop meanwhile: raise ours again
    // and retry a few times before calling pixels wrong.
    template <class F> void Retry(F check)
    {
        for (int i = 0; i < 3; ++i) {
            if (check(false))
                return;
            Other.Raise(A);
            Other.Raise(B);
            Other.Sync();
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        check(true);
    }
    TOtherClient Other;
    xcb_window_t A = 0, B = 0;
};

TEST_F(DesktopCover, WholeDesktopHoldsEachMonitorAndWhiteGap)
{
    Retry([&](bool report) {
        TPxBitmap bmp;
        if (!GrabDesktopBitmap(bmp)) {
            if (report)
                ADD_FAILURE() << "grab failed";
            return false;
        }
        EXPECT_EQ(bmp.Width(), 3200);
        EXPECT_EQ(bmp.Height(), 1080);
        EXPECT_EQ(bmp.PixelFormat(), px24bit);
        std::string firstA, firstB;
        long badA = x11test::CountPatternMismatches(bmp, 0, 0, 1920, 1080, 1, 0, 0, &firstA);
        long badB = x11test::CountPatternMismatches(bmp, 1920, 0, 1280, 1024, 2, 0, 0, &firstB);
        long notWhite = 0;
        for (int y = 1024; y < 1080; ++y)
            for (int x = 1920; x < 3200; ++x)
                notWhite += !(bmp.Row24(y)[x] == PxRGB(255, 255, 255));
        if (badA || badB || notWhite) {
            if (report) {
                ADD_FAILURE() << "monitor A: " << badA << " wrong " << firstA;
                ADD_FAILURE() << "monitor B: " << badB << " wrong " << firstB;
                ADD_FAILURE() << "gap: " << notWhite << " not white";
            }
            return false;
        }
        return true;
    });
}

TEST_F(DesktopCover, EachMonitorBothWays)
{
    for (auto method : {TScreenGrabber::gmAuto, TScreenGrabber::gmPlain}) {
        SCOPED_TRACE(method == TScreenGrabber::gmAuto ? "shared memory" : "plain");
        Retry([&](bool report) {
            TScreenGrabber g(method);
            TPxBitmap a, b;
            bool ok = g.Grab(kMonA, a) && g.Grab(kMonB, b);
            EXPECT_EQ(g.UsedSharedMemory(), method == TScreenGrabber::gmAuto);
            if (!ok) {
                if (report)
                    ADD_FAILURE() << g.LastError();
                return false;
            }
            std::string fa, fb;
            long badA = x11test::CountPatternMismatches(a, 0, 0, 1920, 1080, 1, 0, 0, &fa);
            long badB = x11test::CountPatternMismatches(b, 0, 0, 1280, 1024, 2, 0, 0, &fb);
            if (report && (badA || badB))
                ADD_FAILURE() << "A " << badA << " " << fa << "; B " << badB << " " << fb;
            return !badA && !badB;
        });
    }
}

TEST_F(DesktopCover, RectanglesAcrossEdgesAndIntoOffsets)
{
    // A rectangle across the monitor boundary, one hanging off the screen, and a copy into
    // the middle of a larger bitmap: only the part on the screen and in the target is written.
    Retry([&](bool report) {
        TScreenGrabber g;
        TPxBitmap across;
        bool ok = g.Grab(RectFromSize(1900, 10, 40, 20), across);
        long bad = ok ? x11test::CountPatternMismatches(across, 0, 0, 20, 20, 1, 1900, 10) +
                            x11test::CountPatternMismatches(across, 20, 0, 20, 20, 2, 0, 10)
                      : -1;

        TPxBitmap off(50, 50);
        off.Fill(PxRGB(9, 9, 9));
        ok = ok && g.GrabInto(RectFromSize(3180, -10, 40, 40), off, 5, 5);
        // Screen x 3180..3199, y 0..29 lands at 5..24, 15..44; the rest keeps its fill.
        long badOff = ok ? x11test::CountPatternMismatches(off, 5, 15, 20, 30, 2, 1260, 0) : -1;
        long touched = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                bool inside = x >= 5 && x < 25 && y >= 15 && y < 45;
                if (!inside)
                    touched += !(off.Row24(y)[x] == PxRGB(9, 9, 9));
            }
        bool good = bad == 0 && badOff == 0 && touched == 0;
        if (report && !good)
            ADD_FAILURE() << "across " << bad << ", off-screen " << badOff << ", outside written " << touched;
        return good;
    });
}

TEST_F(DesktopCover, NarrowRowsAndRectanglesOffTheScreen)
{
    // Widths around the converter's four-pixel steps, and a rectangle hanging off the
    // screen's right edge: the part off the screen is black, never left-over memory.
    Retry([&](bool report) {
        TScreenGrabber g(TScreenGrabber::gmPlain);
        long bad = 0;
        for (int w = 1; w <= 13; ++w) {
            TPxBitmap b;
            bad += g.Grab(RectFromSize(101 + w, 7, w, 3), b)
                       ? x11test::CountPatternMismatches(b, 0, 0, w, 3, 1, 101 + w, 7)
                       : 1000;
        }
        TPxBitmap off;
        const bool ok = g.Grab(RectFromSize(3190, 100, 20, 4), off);
        long offBad = ok ? x11test::CountPatternMismatches(off, 0, 0, 10, 4, 2, 1270, 100) : -1;
        for (int y = 0; ok && y < 4; ++y)
            for (int x = 10; x < 20; ++x)
                offBad += !(off.Row24(y)[x] == PxRGB(0, 0, 0));
        if (report && (bad || offBad))
            ADD_FAILURE() << "narrow " << bad << ", off the screen " << offBad;
        return !bad && !offBad;
    });
}

TEST(ScreenGrab, FailuresAreReported)
{
    TScreenGrabber g;
    TPxBitmap out(10, 10);
    EXPECT_FALSE(g.GrabInto(RectFromSize(5000, 5000, 10, 10), out, 0, 0)) << "off the screen";
    EXPECT_FALSE(g.LastError().empty());
    EXPECT_FALSE(g.GrabInto(RectFromSize(0, 0, 10, 10), out, 10, 0)) << "outside the target";
    TPxBitmap gray(10, 10, px8gray);
    EXPECT_FALSE(g.GrabInto(RectFromSize(0, 0, 10, 10), gray, 0, 0)) << "not 24-bit";
    TPxBitmap fresh;
    EXPECT_FALSE(g.Grab(TRect{}, fresh)) << "empty rectangle";
    EXPECT_FALSE(GrabScreenRect(RectFromSize(-100, -100, 50, 50), fresh));
}

} // namespace
