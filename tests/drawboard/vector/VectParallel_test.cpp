// Items spread over the calling thread and Qt's pool.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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
