// libtiff's own test images read here as ImageMagick (through libtiff) reads them.
#include "tests/formats/TiffTestUtil.h"

#include "formats/PicIO.h"

#include <gtest/gtest.h>

using namespace tifftest;

namespace {

std::string Fixture(const char *name) { return std::string(BLC_FIXTURES) + "/" + name; }

// The first row where two pictures differ, -1 when none; `count` gets the differing pixels.
int FirstDifferentRow(const TPxBitmap &a, const TPxBitmap &b, int64_t &count)
{
    count = 0;
    int first = -1;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) {
                ++count;
                if (first < 0)
                    first = y;
            }
    return first;
}

} // namespace

TEST(TiffPeer, GroupFourPageMatchesImageMagick)
{
    TTempDir dir;
    bool aborted = false;
    TPxBitmap ours = ReadTiff(Fixture("testfax4.tiff"), 0, aborted);
    ASSERT_FALSE(aborted);
    TPxBitmap ref = MagickPage(Fixture("testfax4.tiff"), 0, dir.Path);
    ASSERT_EQ(ours.Width(), 2453);
    ASSERT_EQ(ours.Height(), 3369);
    ASSERT_EQ(ref.Width(), 2453);
    int64_t count = 0;
    const int row = FirstDifferentRow(ours, ref, count);
    EXPECT_EQ(row, -1) << count << " pixels differ";
}

namespace {

// ImageMagick's alpha of a page as grey levels.
TPxBitmap MagickAlphaPage(const std::string &tif, const std::string &dir)
{
    const std::string out = dir + "/alpha.ppm";
    if (!RunTool({"convert", tif + "[0]", "-alpha", "extract", "-depth", "8", "ppm:" + out}))
        return {};
    return ReadPPM(out);
}

} // namespace

TEST(TiffPeer, AssociatedAlphaIsUnpremultiplied)
{
    // RGB with premultiplied alpha, chunky; grey with premultiplied alpha in separate planes.
    for (const char *name : {"32bpp-None.tiff", "minisblack-2c-8b-alpha.tiff"}) {
        SCOPED_TRACE(name);
        TTempDir dir;
        bool aborted = false;
        TPxBitmap ours = ReadTiff(Fixture(name), 0, aborted);
        ASSERT_FALSE(aborted);
        ASSERT_TRUE(ours.HasAlphaChannel());
        // The reference goes through libtiff's own RGBA reading (tiff2rgba), then ImageMagick:
        // ImageMagick alone ignores an alpha plane stored apart from the grey one.
        const std::string rgba = dir.Path + "/rgba.tif";
        ASSERT_TRUE(RunTool({"tiff2rgba", Fixture(name), rgba}));
        const TPxBitmap ref = MagickPage(rgba, 0, dir.Path);
        const TPxBitmap refAlpha = MagickAlphaPage(rgba, dir.Path);
        ASSERT_EQ(ours.Width(), ref.Width());
        ASSERT_EQ(ours.Height(), ref.Height());
        int worstColour = 0, worstAlpha = 0, opaque = 0;
        for (int y = 0; y < ref.Height(); ++y)
            for (int x = 0; x < ref.Width(); ++x) {
                const int a = ours.AlphaChannelPtr()->At(x, y);
                worstAlpha = std::max(worstAlpha, std::abs(a - refAlpha.GetPixel(x, y).r));
                opaque += a == 255;
                if (a == 0)
                    continue; // no colour to compare
                const TRGB p = ours.GetPixel(x, y), q = ref.GetPixel(x, y);
                worstColour = std::max({worstColour, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
            }
        EXPECT_EQ(worstAlpha, 0);
        // Un-premultiplying rounds: one level either way where alpha is small.
        EXPECT_LE(worstColour, 1);
        EXPECT_GT(opaque, 0);
    }
}

TEST(TiffPeer, LayoutsWithoutAReaderFailCleanly)
{
    // Old-style JPEG with the tables in tags and the scans in strips or tiles (no complete
    // JPEG stream at the interchange-format offset), and LZW of the pre-1988 bit order: not
    // read, and never shown as a wrong picture.
    for (const char *name : {"ojpeg_chewey_subsamp21_multi_strip.tiff", "ojpeg_zackthecat_subsamp22_single_strip.tiff",
                             "quad-lzw-compat.tiff"}) {
        SCOPED_TRACE(name);
        TPxBitmap pic(4, 3);
        pic.Fill(PxRGB(9, 8, 7));
        TPicIO io(&pic);
        io.LoadFromFile(Fixture(name));
        EXPECT_TRUE(io.Aborting);
        EXPECT_EQ(pic.Width(), 4);
        EXPECT_EQ(pic.GetPixel(3, 2), PxRGB(9, 8, 7));
    }
}
