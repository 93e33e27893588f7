#include <QApplication>
#include <gtest/gtest.h>

#include "TestEnv.h"

#include <cstring>
#include <memory>

// Asked by LeakSanitizer before its check at exit.
extern "C" int __lsan_is_turned_off() { return BlcSkipLeakCheckAtExit() ? 1 : 0; }

// Widget and X11 tests need one QApplication for the whole run. Device pixels
// everywhere, as the program itself runs. Listing the tests needs no display.
int main(int argc, char **argv)
{
#ifdef BLC_TEST_ENV
    BlcApplyTestEnv(BLC_TEST_ENV);
#endif
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!listing) {
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
        app = std::make_unique<QApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
