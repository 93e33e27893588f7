#include "platform/scan/SaneSession.h"

#include "platform/scan/Scanner.h"

#include "SaneCallHold.h"
#include "SaneTestConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

using namespace scan;

namespace {

class SaneSessionTest : public ::testing::Test {
protected:
    TSaneTestConfig Config;

    // Scans one page of test:0 with the options set in order.
    static int Scan(TSaneSession &s, const std::vector<std::pair<std::string, std::string>> &options, TPxBitmap &page,
                    int &dpi)
    {
        if (s.Open("test:0") != ssGood)
            return -1;
        for (const auto &[n, v] : SaneTestDefaults())
            s.SetOption(n, v);
        for (const auto &[n, v] : options)
            EXPECT_EQ(s.SetOption(n, v), ssGood) << n << "=" << v;
        return s.ScanPage(page, dpi);
    }
    static TPxBitmap Plain(const std::vector<std::pair<std::string, std::string>> &options)
    {
        TSaneSession s;
        TPxBitmap page;
        int dpi = 0;
        EXPECT_EQ(Scan(s, options, page, dpi), ssGood);
        return page;
    }
    // Runs of equal colour along row y (their lengths).
    static std::vector<int> Runs(const TPxBitmap &b, int y)
    {
        std::vector<int> runs;
        TRGB last = b.GetPixel(0, y);
        int n = 0;
        for (int x = 0; x < b.Width(); ++x) {
            const TRGB c = b.GetPixel(x, y);
            if (c == last)
                ++n;
            else {
                runs.push_back(n);
                n = 1;
                last = c;
            }
        }
        runs.push_back(n);
        return runs;
    }
};

void ExpectSamePixels(const TPxBitmap &a, const TPxBitmap &b, int columns)
{
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); y += 7)
        for (int x = 0; x < columns; x += 3)
            ASSERT_EQ(a.GetPixel(x, y), b.GetPixel(x, y)) << x << "," << y;
}

} // namespace

TEST_F(SaneSessionTest, ListsBothTestDevicesWithTheirNamesInTheEntry)
{
    TSaneSession s;
    ASSERT_TRUE(s.Initialized());
    const auto devices = s.Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].Name, "test:0");
    EXPECT_EQ(devices[1].Name, "test:1");
    // Same model: the entries differ by the SANE name only.
    EXPECT_EQ(devices[0].Model, devices[1].Model);
    EXPECT_NE(devices[0].ListText(), devices[1].ListText());
    EXPECT_NE(devices[0].ListText().find("(test:0)"), std::string::npos);
}

// SANE reads its configuration once per process: this one runs in a process of its own.
TEST(SaneSessionAlone, NoBackendMeansNoDevicesAndAnUnknownNameDoesNotOpen)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TSaneTestConfig config;
            config.ListNoBackend();
            TSaneSession s;
            const bool none = s.Devices().empty();
            const bool refused = s.Open("nonexistent:0") != ssGood && !s.IsOpen();
            std::_Exit(none && refused ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST_F(SaneSessionTest, DevicesAreListedAgainOnEveryAsk)
{
    for (int i = 0; i < 3; ++i) {
        TSaneSession s;
        EXPECT_EQ(s.Devices().size(), 2u) << i;
    }
}

TEST_F(SaneSessionTest, GridAtTwoResolutionsGivesTheAreaTheSquaresAndTheDpi)
{
    for (int dpi : {100, 300}) {
        TSaneSession s;
        TPxBitmap page;
        int got = 0;
        ASSERT_EQ(Scan(s, {{"test-picture", "Grid"}, {"resolution", std::to_string(dpi)}}, page, got), ssGood);
        EXPECT_EQ(got, dpi);
        EXPECT_NEAR(page.Width(), 80 / 25.4 * dpi, 1.0) << dpi;
        EXPECT_NEAR(page.Height(), 100 / 25.4 * dpi, 1.0) << dpi;
        EXPECT_EQ(page.PixelFormat(), px24bit);
        // 10 mm squares, white first.
        const auto runs = Runs(page, 5);
        ASSERT_EQ(runs.size(), 8u) << dpi;
        for (size_t i = 0; i + 1 < runs.size(); ++i)
            EXPECT_NEAR(runs[i], 10 / 25.4 * dpi, 2.0) << dpi << " run " << i;
        EXPECT_EQ(page.GetPixel(1, 1), PxRGB(255, 255, 255));
    }
}

TEST_F(SaneSessionTest, DepthOneGreyGivesAOneBitPageWithBlackSquares)
{
    const TPxBitmap grey = Plain({{"test-picture", "Grid"}, {"resolution", "100"}});
    TPxBitmap page;
    TSaneSession s;
    int dpi = 0;
    ASSERT_EQ(Scan(s, {{"test-picture", "Grid"}, {"resolution", "100"}, {"depth", "1"}}, page, dpi), ssGood);
    ASSERT_EQ(page.PixelFormat(), px1bit);
    // Same squares as the 8-bit scan: white first, then black.
    EXPECT_EQ(page.GetPixel(5, 5), PxRGB(255, 255, 255));
    EXPECT_EQ(page.GetPixel(45, 5), PxRGB(0, 0, 0));
    ExpectSamePixels(page, grey, page.Width());
}

TEST_F(SaneSessionTest, TransferVariantsGiveThePlainScansPixels)
{
    const std::vector<std::pair<std::string, std::string>> colour = {
        {"mode", "Color"}, {"test-picture", "Color pattern"}, {"resolution", "50"}};
    const TPxBitmap plain = Plain(colour);
    ASSERT_FALSE(plain.Empty());
    auto with = [&](std::vector<std::pair<std::string, std::string>> extra) {
        auto o = colour;
        o.insert(o.end(), extra.begin(), extra.end());
        return Plain(o);
    };
    {
        // The colour pattern differs by depth; the grid does not.
        SCOPED_TRACE("depth 16");
        const TPxBitmap grid = Plain({{"mode", "Color"}, {"test-picture", "Grid"}, {"resolution", "50"}});
        const TPxBitmap b =
            Plain({{"mode", "Color"}, {"test-picture", "Grid"}, {"resolution", "50"}, {"depth", "16"}});
        ASSERT_EQ(b.Width(), grid.Width());
        ExpectSamePixels(b, grid, b.Width());
    }
    {
        SCOPED_TRACE("three passes");
        const TPxBitmap b = with({{"three-pass", "yes"}});
        ASSERT_EQ(b.Width(), plain.Width());
        ExpectSamePixels(b, plain, b.Width());
    }
    {
        SCOPED_TRACE("short reads");
        const TPxBitmap b = with({{"read-limit", "yes"}, {"read-limit-size", "7"}});
        ASSERT_EQ(b.Width(), plain.Width());
        ExpectSamePixels(b, plain, b.Width());
    }
    {
        SCOPED_TRACE("lost pixels at the line ends");
        const TPxBitmap b = with({{"ppl-loss", "5"}});
        ASSERT_EQ(b.Width(), plain.Width() - 5);
        ExpectSamePixels(b, plain, b.Width());
    }
}

TEST_F(SaneSessionTest, HandScannerOfUnknownHeightGivesAWholePage)
{
    TSaneSession s;
    TPxBitmap page;
    int dpi = 0;
    ASSERT_EQ(Scan(s, {{"hand-scanner", "yes"}, {"test-picture", "Grid"}, {"resolution", "50"}}, page, dpi), ssGood);
    EXPECT_NEAR(page.Width(), 110 / 25.4 * 50, 1.0);
    EXPECT_GT(page.Height(), 100);
    // The grid's squares down the page: white, then black from about 10 mm.
    EXPECT_EQ(page.GetPixel(1, 5), PxRGB(255, 255, 255));
    EXPECT_EQ(page.GetPixel(1, 25), PxRGB(0, 0, 0));
    EXPECT_EQ(page.GetPixel(1, 45), PxRGB(255, 255, 255));
}

TEST_F(SaneSessionTest, FeederGivesTenPagesThenNoDocs)
{
    TSaneSession s;
    ASSERT_EQ(s.Open("test:0"), ssGood);
    for (const auto &[n, v] : SaneTestDefaults())
        s.SetOption(n, v);
    ASSERT_EQ(s.SetOption("source", "Automatic Document Feeder"), ssGood);
    int pages = 0, st = ssGood;
    while (pages < 20) {
        TPxBitmap page;
        int dpi = 0;
        st = s.ScanPage(page, dpi);
        if (st != ssGood)
            break;
        ++pages;
    }
    EXPECT_EQ(pages, 10);
    EXPECT_EQ(st, ssNoDocs);
}

// A read failure gives its status and no page before the device is stopped: a backend that
// then hangs in its cancel (the test backend's reader thread does now and then, at its exit)
// holds neither the answer nor the end of the run. The session runs on the scanner's worker,
// as in the program; here its cancel is held back for good.
TEST_F(SaneSessionTest, AReadFailureReportsItsStatusAndNoPage)
{
    const int endLimit = TScanner::EndLimitMs;
    TScanner::EndLimitMs = 300;
    TSaneCallHold::Hold("sane_cancel");
    const int givenUp = TScanner::WorkersGivenUp();
    int status = -1, pages = -1, delivered = 0;
    {
        TScanner sc;
        ASSERT_EQ(sc.OpenWait("test:0"), ssGood);
        TOptionValues options = SaneTestDefaults();
        options.push_back({"read-return-value", "SANE_STATUS_JAMMED"});
        QEventLoop loop;
        sc.Acquire(
            options, false, [&](TScannedPage) { ++delivered; },
            [&](int st, int n) {
                status = st;
                pages = n;
                loop.quit();
            });
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(status, ssJammed);
        EXPECT_EQ(pages, 0);
        EXPECT_EQ(delivered, 0);
        QElapsedTimer t;
        t.start();
        while (TSaneCallHold::TimesReached() == 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(TSaneCallHold::TimesReached(), 1) << "the worker went on to stop the device";
    }
    // The worker still in its cancel was left to itself; let go, it ends on its own.
    EXPECT_EQ(TScanner::WorkersGivenUp(), givenUp + 1);
    TSaneCallHold::Release();
    TScanner::EndLimitMs = endLimit;
    EXPECT_FALSE(ScanStatusText(ssJammed).empty());
}

TEST_F(SaneSessionTest, OptionsCarryTheirConstraintsAndBadValuesAreRefused)
{
    TSaneSession s;
    ASSERT_EQ(s.Open("test:1"), ssGood);
    const auto opts = s.Options();
    const TScanOption *res = nullptr, *mode = nullptr;
    for (const auto &o : opts) {
        if (o.Name == "resolution")
            res = &o;
        if (o.Name == "mode")
            mode = &o;
    }
    ASSERT_TRUE(res && mode);
    EXPECT_TRUE(res->HasRange);
    EXPECT_EQ(res->Max, 1200);
    EXPECT_EQ(s.SetOption("resolution", "300"), ssGood);
    EXPECT_EQ(s.OptionValue("resolution"), "300");
    EXPECT_NE(std::find(mode->Strings.begin(), mode->Strings.end(), "Color"), mode->Strings.end());
    EXPECT_EQ(s.SetOption("no-such-option", "1"), ssInval);
    EXPECT_NE(s.SetOption("mode", "Purple"), ssGood);
    EXPECT_NE(s.SetOption("resolution", "abc"), ssGood);
    EXPECT_EQ(s.SetOption("br-x", "42"), ssGood);
    EXPECT_EQ(s.OptionValue("br-x"), "42");
}
