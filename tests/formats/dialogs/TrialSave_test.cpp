// Trial saves checked with the reference tools: what the dialog shows is what the format
// writes with those options.
#include "formats/dialogs/TrialSave.h"

#include "formats/Exif.h"
#include "formats/GifLzw.h"
#include "formats/LzwHooks.h"
#include "formats/PicIO.h"
#include "formats/TiffLzw.h"
#include "formats/io_tools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class TrialSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        DefaultGIFLZWDecoder() = GIFLZWDecode;
        DefaultGIFLZWEncoder() = GIFLZWEncode;
        DefaultTIFFLZWDecoder() = TIFFLZWStripDecode;
        DefaultTIFFLZWEncoder() = TIFFLZWStripEncode;
        Pic = iotest::Picture(97, 61);
        Dir = std::filesystem::temp_directory_path() / ("trial-" + std::to_string(getpid()));
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override { std::filesystem::remove_all(Dir); }

    TTrialResult Try(TSaveOptionsPage page, const std::function<void(TIOParams &)> &set, std::vector<uint8_t> exif = {})
    {
        TTrialRequest r;
        r.Generation = 1;
        r.Page = page;
        r.Params = std::make_unique<TIOParams>();
        set(*r.Params);
        r.ExifSegment = std::move(exif);
        return RunTrialSave(Pic, r);
    }
    std::string Write(const TTrialResult &r, const std::string &name)
    {
        const std::string path = (Dir / name).string();
        iotest::Spit(path, r.Data);
        return path;
    }
    std::string Tool(const std::vector<std::string> &argv)
    {
        std::string out;
        EXPECT_EQ(iotest::RunTool(argv, &out), 0) << argv[0];
        return out;
    }

    TPxBitmap Pic;
    std::filesystem::path Dir;
};

} // namespace

TEST_F(TrialSave, Group4FaxIsAOneBitCcittPage)
{
    const TTrialResult r = Try(TSaveOptionsPage::TIFF, [](TIOParams &p) {
        p.TIFFCompression = 4;
        p.TIFFPhotometric = 1;
        p.SamplesPerPixel = 1;
        p.BitsPerSample = 1;
    });
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Size, int64_t(r.Data.size()));
    EXPECT_EQ(r.Picture.Width(), 97);
    const std::string info = Tool({"tiffinfo", Write(r, "g4.tif")});
    EXPECT_NE(info.find("Bits/Sample: 1"), std::string::npos) << info;
    EXPECT_NE(info.find("CCITT Group 4"), std::string::npos) << info;
}

TEST_F(TrialSave, SixteenColourTiffIsAPalettePage)
{
    const TTrialResult r = Try(TSaveOptionsPage::TIFF, [](TIOParams &p) {
        p.TIFFCompression = 5;
        p.TIFFPhotometric = 3;
        p.SamplesPerPixel = 1;
        p.BitsPerSample = 4;
    });
    ASSERT_TRUE(r.Ok);
    const std::string info = Tool({"tiffinfo", Write(r, "p16.tif")});
    EXPECT_NE(info.find("palette color"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 4"), std::string::npos) << info;
    EXPECT_NE(info.find("LZW"), std::string::npos) << info;
}

TEST_F(TrialSave, GifColoursAndInterlace)
{
    for (bool interlaced : {false, true}) {
        const TTrialResult r = Try(TSaveOptionsPage::GIF, [&](TIOParams &p) {
            p.BitsPerSample = 4;
            p.SamplesPerPixel = 1;
            p.GIFInterlaced = interlaced;
        });
        ASSERT_TRUE(r.Ok);
        const std::string out = Tool({"identify", "-format", "%k %[interlace]", Write(r, "g.gif")});
        EXPECT_LE(std::stoi(out), 16) << out;
        EXPECT_NE(out.find(interlaced ? "GIF" : "None"), std::string::npos) << out;
    }
}

TEST_F(TrialSave, PngLevelsAndFiltersPassPngcheck)
{
    for (int level : {0, 1, 6, 9})
        for (int filter : {0, 1, 2}) {
            const TTrialResult r = Try(TSaveOptionsPage::PNG, [&](TIOParams &p) {
                p.PNGCompression = level;
                p.PNGFilter = uint8_t(filter);
            });
            ASSERT_TRUE(r.Ok) << level << "/" << filter;
            std::string out;
            EXPECT_EQ(iotest::RunTool({"pngcheck", Write(r, "t.png")}, &out), 0) << out;
        }
}

TEST_F(TrialSave, JpegQualityComesBack)
{
    for (int q : {20, 55, 90}) {
        const TTrialResult r = Try(TSaveOptionsPage::JPEG, [&](TIOParams &p) { p.JPEGQuality = q; });
        ASSERT_TRUE(r.Ok);
        EXPECT_EQ(EstimateJPEGFileQuality(Write(r, "q.jpg")), q);
    }
}

TEST_F(TrialSave, SourceExifIsSplicedInAndCounted)
{
    // A source JPEG given EXIF by exiftool.
    const std::string src = (Dir / "src.jpg").string();
    {
        TPxBitmap copy = Pic;
        TPicIO io(&copy);
        io.Params.JPEGQuality = 80;
        io.SaveToFile(src);
        ASSERT_FALSE(io.Aborting);
    }
    ASSERT_EQ(iotest::RunTool({"exiftool", "-q", "-overwrite_original", "-Artist=Trial Test", "-Make=Brisklane", src}), 0);
    std::vector<uint8_t> seg;
    ASSERT_TRUE(ReadJPEGFileEXIFSegment(src, seg));
    ASSERT_GT(seg.size(), 10u);
    EXPECT_EQ(seg[0], 0xFF);
    EXPECT_EQ(seg[1], 0xE1);

    const TTrialResult plain = Try(TSaveOptionsPage::JPEG, [](TIOParams &p) { p.JPEGQuality = 70; });
    const TTrialResult with = Try(TSaveOptionsPage::JPEG, [](TIOParams &p) { p.JPEGQuality = 70; }, seg);
    ASSERT_TRUE(plain.Ok);
    ASSERT_TRUE(with.Ok);
    EXPECT_EQ(with.Size, plain.Size + int64_t(seg.size()));
    const std::string out = Tool({"exiftool", "-s3", "-Artist", Write(with, "w.jpg")});
    EXPECT_NE(out.find("Trial Test"), std::string::npos) << out;
}

TEST_F(TrialSave, AFailedTrialReportsNoSize)
{
    TTrialRequest r;
    r.Page = TSaveOptionsPage::PNG;
    r.Params = std::make_unique<TIOParams>();
    const TTrialResult empty = RunTrialSave(TPxBitmap(), r);
    EXPECT_FALSE(empty.Ok);
    EXPECT_EQ(empty.Size, 0);
    // Cancelled while it runs: a failure, never a partial size.
    const TTrialResult cancelled = RunTrialSave(Pic, r, {}, [] { return true; });
    EXPECT_FALSE(cancelled.Ok);
    EXPECT_EQ(cancelled.Size, 0);
}

TEST_F(TrialSave, TheWorkerDeliversOnlyTheNewestTrial)
{
    TPxBitmap big = iotest::Picture(1200, 900);
    std::atomic<int> results{0};
    std::atomic<uint64_t> last{0};
    {
        TTrialWorker w(&big, [&](TTrialResult r) {
            ++results;
            last = r.Generation;
        }, {});
        for (uint64_t g = 1; g <= 5; ++g) {
            TTrialRequest r;
            r.Generation = g;
            r.Page = TSaveOptionsPage::PNG;
            r.Params = std::make_unique<TIOParams>();
            w.Schedule(std::move(r));
        }
        while (w.Busy())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(results.load(), 1);
    EXPECT_EQ(last.load(), 5u);
}
