#include <gtest/gtest.h>

#include "TestEnv.h"

int main(int argc, char **argv)
{
#ifdef BLC_TEST_ENV
    BlcApplyTestEnv(BLC_TEST_ENV);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
