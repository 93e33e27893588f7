// Items spread over the calling thread and Qt's pool.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "drawboard/vector/VectParallel.h"

TEST(VectParallel, EveryItemRunsOnceWhoeverJoins)
{
    for (const bool callerJoins : {true, false}) {
        for (const int threads : {1, 3, 0}) {
            std::vector<int> ran(500, 0); // each item writes only its own entry
            VectParallelFor(int(ran.size()), threads, [&](int i) { ++ran[size_t(i)]; }, callerJoins);
            for (size_t i = 0; i < ran.size(); ++i)
                ASSERT_EQ(ran[i], 1) << i << " threads " << threads << " joins " << callerJoins;
        }
    }
    VectParallelFor(0, 4, [](int) { FAIL(); }, true);
}

TEST(VectParallel, AnExceptionStopsFurtherItemsAndComesBack)
{
    for (const bool callerJoins : {true, false}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(VectParallelFor(
                         10000, 4,
                         [&](int i) {
                             ran.fetch_add(1);
                             if (i == 3)
                                 throw std::runtime_error("item");
                         },
                         callerJoins),
                     std::runtime_error);
        EXPECT_LT(ran.load(), 10000); // the rest did not start
    }
}

// Calls from several threads at once, with the pool often too busy to take every helper:
// every call still ends with each of its items run once (a helper handed another call's
// work must not leave a call waiting for a helper that never comes).
TEST(VectParallel, CallsFromSeveralThreadsAtOnceAllEnd)
{
    std::vector<std::thread> callers;
    std::atomic<int> bad{0};
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int round = 0; round < 150; ++round) {
                std::vector<int> ran(12, 0);
                VectParallelFor(int(ran.size()), 6, [&](int i) { ++ran[size_t(i)]; }, (round + t) % 2 == 0);
                for (const int r : ran)
                    if (r != 1)
                        bad.fetch_add(1);
            }
        });
    for (std::thread &c : callers)
        c.join();
    EXPECT_EQ(bad.load(), 0);
}
