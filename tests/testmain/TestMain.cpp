#include <gtest/gtest.h>

#include "TestEnv.h"

// Asked by LeakSanitizer before its check at exit.
extern "C" int __lsan_is_turned_off() { return BlcSkipLeakCheckAtExit() ? 1 : 0; }

int main(int argc, char **argv)
{
#ifdef BLC_TEST_ENV
    BlcApplyTestEnv(BLC_TEST_ENV);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
