#include "platform/scan/Scanner.h"

#include "SaneTestConfig.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace scan;

namespace {

struct TRun {
    std::vector<TScannedPage> Pages;
    std::vector<bool> OnOwnerThread;
    int Status = -1;
    int Count = -1;
};

// Runs one acquisition; `react` decides what the owner does with each page.
TRun Acquire(TScanner &sc, const TOptionValues &options, bool batch, const std::function<void(TScanner &, int)> &react)
{
    TRun run;
    QEventLoop loop;
    TOptionValues all = SaneTestDefaults();
    all.insert(all.end(), options.begin(), options.end());
    sc.Acquire(
        all, batch,
        [&](TScannedPage p) {
            run.Pages.push_back(p);
            run.OnOwnerThread.push_back(QThread::currentThread() == qApp->thread());
            react(sc, int(run.Pages.size()));
        },
        [&](int st, int n) {
            run.Status = st;
            run.Count = n;
            loop.quit();
        });
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    return run;
}

} // namespace

TEST(Scanner, ListsAndOpensOnTheWorker)
{
    TSaneTestConfig config;
    TScanner sc;
    const auto devices = sc.ListDevicesWait();
    ASSERT_EQ(devices.size(), 2u);
    std::vector<TScanOption> options;
    EXPECT_EQ(sc.OpenWait("test:1", &options), ssGood);
    EXPECT_FALSE(options.empty());
    EXPECT_NE(sc.OpenWait("nonexistent:7"), ssGood);
}

TEST(Scanner, FeederBatchDeliversEveryPageOnTheOwnerThreadAndWaitsForTheOwner)
{
    TSaneTestConfig config;
    TScanner sc;
    ASSERT_EQ(sc.OpenWait("test:0"), ssGood);
    const TRun run = Acquire(sc, {{"source", "Automatic Document Feeder"}, {"resolution", "25"}}, true,
                             [](TScanner &s, int) { QTimer::singleShot(10, [&s] { s.Continue(); }); });
    EXPECT_EQ(run.Pages.size(), 10u);
    EXPECT_EQ(run.Count, 10);
    EXPECT_EQ(run.Status, ssNoDocs);
    for (bool b : run.OnOwnerThread)
        EXPECT_TRUE(b);
    EXPECT_EQ(run.Pages.front().Dpi, 25);
}

TEST(Scanner, CancelDuringABatchKeepsThePagesDelivered)
{
    TSaneTestConfig config;
    TScanner sc;
    ASSERT_EQ(sc.OpenWait("test:0"), ssGood);
    const TRun run = Acquire(sc, {{"source", "Automatic Document Feeder"}, {"resolution", "25"}}, true,
                             [](TScanner &s, int n) {
                                 if (n == 3)
                                     s.Cancel();
                                 else
                                     s.Continue();
                             });
    EXPECT_EQ(run.Pages.size(), 3u);
    EXPECT_EQ(run.Status, ssCancelled);
}

TEST(Scanner, AFlatbedScanIsOnePageAndAJamEndsWithItsStatus)
{
    TSaneTestConfig config;
    TScanner sc;
    ASSERT_EQ(sc.OpenWait("test:0"), ssGood);
    const TRun one = Acquire(sc, {{"resolution", "25"}}, false, [](TScanner &s, int) { s.Continue(); });
    EXPECT_EQ(one.Pages.size(), 1u);
    EXPECT_EQ(one.Status, ssGood);
    const TRun jam = Acquire(sc, {{"read-return-value", "SANE_STATUS_JAMMED"}}, false, [](TScanner &s, int) { s.Continue(); });
    EXPECT_TRUE(jam.Pages.empty());
    EXPECT_EQ(jam.Status, ssJammed);
}
