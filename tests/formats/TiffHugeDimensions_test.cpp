#include "formats/PicIO.h"

#include <gtest/gtest.h>

// A page claiming about 2.8e9 x 3.4e9 pixels: refused, without the size check itself
// overflowing.
TEST(TiffHugeDimensions, PageIsRefused)
{
    TPxBitmap bmp(2, 2);
    TPicIO io(&bmp);
    io.LoadFromFileTIFF(std::string(BLC_SOURCE_DIR) + "/tests/fuzz/seeds/tiff_fuzz/huge-dimensions.tif");
    EXPECT_TRUE(io.Aborting);
    EXPECT_EQ(bmp.Width(), 2);
}
