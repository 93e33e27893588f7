#include "platform/scan/Scanner.h"

#include "SaneCallHold.h"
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

// A backend frozen in a call: the owner's wait ends at its limit with the given-up status,
// and its next worker calls SANE only once the frozen one has come back (SANE is not
// thread-safe), so that the next open answers as soon as the backend does.
TEST(Scanner, AFrozenCallIsGivenUpOnAndTheNextWorkerWaitsItsTurn)
{
    TSaneTestConfig config;
    const int answerLimit = TScanner::AnswerLimitMs;
    TScanner::AnswerLimitMs = 300;
    const int givenUp = TScanner::WorkersGivenUp();
    TScanner sc;
    TSaneCallHold::Hold("sane_open");
    EXPECT_EQ(sc.OpenWait("test:0"), TScanner::kGivenUp);
    EXPECT_EQ(TScanner::WorkersGivenUp(), givenUp + 1);
    EXPECT_EQ(TSaneCallHold::TimesReached(), 1);
    // The next worker's open waits its turn: it too is given up on while the first is frozen.
    EXPECT_EQ(sc.OpenWait("test:0"), TScanner::kGivenUp);
    EXPECT_EQ(TSaneCallHold::TimesReached(), 1) << "two workers were in SANE at once";
    TSaneCallHold::Release();
    TScanner::AnswerLimitMs = answerLimit;
    std::vector<TScanOption> options;
    EXPECT_EQ(sc.OpenWait("test:1", &options), ssGood);
    EXPECT_FALSE(options.empty());
}

// A read that never returns: the scan is given up on soon after Cancel(), with the
// given-up status and the pages delivered so far; the board is not held.
TEST(Scanner, AScanFrozenInAReadEndsSoonAfterCancel)
{
    TSaneTestConfig config;
    const int cancelLimit = TScanner::CancelLimitMs, endLimit = TScanner::EndLimitMs;
    TScanner::CancelLimitMs = 300;
    TScanner::EndLimitMs = 300;
    const int givenUp = TScanner::WorkersGivenUp();
    {
        TScanner sc;
        ASSERT_EQ(sc.OpenWait("test:0"), ssGood);
        TSaneCallHold::Hold("sane_read");
        TOptionValues options = SaneTestDefaults();
        options.push_back({"resolution", "25"});
        int status = -1, pages = -1;
        QEventLoop loop;
        sc.Acquire(
            options, false, [](TScannedPage) {},
            [&](int st, int n) {
                status = st;
                pages = n;
                loop.quit();
            });
        // The user cancels once the worker is in its read.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (TSaneCallHold::TimesReached() > 0) {
                poll.stop();
                sc.Cancel();
            }
        });
        poll.start(10);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        EXPECT_EQ(status, TScanner::kGivenUp);
        EXPECT_EQ(pages, 0);
        EXPECT_EQ(TScanner::WorkersGivenUp(), givenUp + 1);
    }
    TSaneCallHold::Release();
    TScanner::CancelLimitMs = cancelLimit;
    TScanner::EndLimitMs = endLimit;
}
