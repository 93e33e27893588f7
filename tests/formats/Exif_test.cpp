#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "JpegTestUtil.h"
#include "formats/Exif.h"
#include "formats/PicIO.h"
#include "formats/TiffTags.h"

using namespace jpegtest;

namespace {

bool HaveExiftool() { return Tool({"sh", "-c", "command -v exiftool >/dev/null"}); }

// The payload of the first APP1 marker holding EXIF in a JPEG file.
std::vector<uint8_t> ExifPayload(const std::vector<uint8_t> &d)
{
    size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF && d[i + 1] != 0xDA) {
        size_t len = (size_t(d[i + 2]) << 8) | d[i + 3];
        if (d[i + 1] == 0xE1 && len > 8 && std::memcmp(&d[i + 4], "Exif", 4) == 0)
            return {d.begin() + long(i + 4), d.begin() + long(i + 2 + len)};
        i += 2 + len;
    }
    return {};
}

TPxBitmap Cells(int w, int h)
{
    TPxBitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(10 + x), uint8_t(100 + y), 0);
    return b;
}

} // namespace

// Every field we write comes back from the block as it was.
TEST(ExifBlock, FieldsRoundTrip)
{
    struct TField {
        const char *Name;
        std::function<void(TIOParams &)> Set;
        std::function<bool(const TIOParams &)> Same;
    };
    const std::vector<TField> fields = {
        {"make", [](TIOParams &p) { p.EXIFMake = "Maker"; }, [](const TIOParams &p) { return p.EXIFMake == "Maker"; }},
        {"model", [](TIOParams &p) { p.EXIFModel = "M-1"; }, [](const TIOParams &p) { return p.EXIFModel == "M-1"; }},
        {"description", [](TIOParams &p) { p.EXIFImageDescription = "desc"; },
         [](const TIOParams &p) { return p.EXIFImageDescription == "desc"; }},
        {"artist", [](TIOParams &p) { p.EXIFArtist = "me"; }, [](const TIOParams &p) { return p.EXIFArtist == "me"; }},
        {"copyright", [](TIOParams &p) { p.EXIFCopyright = "(c)"; },
         [](const TIOParams &p) { return p.EXIFCopyright == "(c)"; }},
        {"software", [](TIOParams &p) { p.EXIFSoftware = "sw"; }, [](const TIOParams &p) { return p.EXIFSoftware == "sw"; }},
        {"date", [](TIOParams &p) { p.EXIFDateTimeOriginal = "2026:01:02 03:04:05"; },
         [](const TIOParams &p) { return p.EXIFDateTimeOriginal == "2026:01:02 03:04:05"; }},
        {"orientation", [](TIOParams &p) { p.SetEXIFOrientation(6); },
         [](const TIOParams &p) { return p.EXIFOrientation == 6 && p.TIFFOrientation == 6; }},
        {"resolution", [](TIOParams &p) { p.EXIFXResolution = 96; p.EXIFYResolution = 120; },
         [](const TIOParams &p) { return p.EXIFXResolution == 96 && p.EXIFYResolution == 120 && p.DpiX == 96; }},
        {"exposure", [](TIOParams &p) { p.EXIFExposureTime = 0.008; },
         [](const TIOParams &p) { return std::abs(p.EXIFExposureTime - 0.008) < 1e-9; }},
        {"negative bias", [](TIOParams &p) { p.EXIFExposureBiasValue = -0.7; },
         [](const TIOParams &p) { return std::abs(p.EXIFExposureBiasValue + 0.7) < 1e-9; }},
        {"iso", [](TIOParams &p) { p.EXIFISOSpeedRatings = {400, 800}; },
         [](const TIOParams &p) { return p.EXIFISOSpeedRatings[0] == 400 && p.EXIFISOSpeedRatings[1] == 800; }},
        {"flash", [](TIOParams &p) { p.EXIFFlash = 25; }, [](const TIOParams &p) { return p.EXIFFlash == 25; }},
        {"version", [](TIOParams &p) { p.EXIFVersion = "0231"; }, [](const TIOParams &p) { return p.EXIFVersion == "0231"; }},
        {"white point", [](TIOParams &p) { p.EXIFWhitePoint = {0.3127, 0.329}; },
         [](const TIOParams &p) { return std::abs(p.EXIFWhitePoint[1] - 0.329) < 1e-9; }},
        {"pixel size", [](TIOParams &p) { p.EXIFImageWidth = 70000; p.EXIFImageHeight = 20; },
         [](const TIOParams &p) { return p.EXIFImageWidth == 70000 && p.EXIFImageHeight == 20; }},
        {"file source", [](TIOParams &p) { p.EXIFFileSource = 3; p.EXIFSceneType = 1; },
         [](const TIOParams &p) { return p.EXIFFileSource == 3 && p.EXIFSceneType == 1; }},
        {"user comment", [](TIOParams &p) { p.EXIFUserCommentCode = std::string("ASCII\0\0\0", 8); p.EXIFUserComment = "note"; },
         [](const TIOParams &p) { return p.EXIFUserComment == "note" && p.EXIFUserCommentCode.substr(0, 5) == "ASCII"; }},
        {"xp title", [](TIOParams &p) { p.EXIFXPTitle = u"\u65e5\u672c"; },
         [](const TIOParams &p) { return p.EXIFXPTitle == u"\u65e5\u672c"; }},
        {"xp keywords", [](TIOParams &p) { p.EXIFXPKeywords = u"a;b"; },
         [](const TIOParams &p) { return p.EXIFXPKeywords == u"a;b"; }},
    };
    for (const TField &f : fields) {
        TIOParams w;
        w.EXIFPresent = true;
        w.EXIFVersion = "0220";
        f.Set(w);
        const std::vector<uint8_t> block = BuildEXIFBlock(w);
        ASSERT_GT(block.size(), 14u) << f.Name;
        ASSERT_EQ(std::memcmp(block.data(), "Exif\0\0", 6), 0) << f.Name;
        TIOParams r;
        ASSERT_TRUE(ParseEXIFBlock(block.data(), block.size(), r)) << f.Name;
        EXPECT_TRUE(r.EXIFPresent);
        EXPECT_TRUE(f.Same(r)) << f.Name;
    }
}

TEST(ExifBlock, ParseSetsPresenceMakeAndResolution)
{
    TIOParams w;
    w.EXIFMake = "Cam";
    w.EXIFXResolution = 180;
    w.EXIFYResolution = 180;
    const std::vector<uint8_t> block = BuildEXIFBlock(w);
    TIOParams r;
    r.SetDpi(300);
    ASSERT_TRUE(ParseEXIFBlock(block.data(), block.size(), r));
    EXPECT_TRUE(r.EXIFPresent);
    EXPECT_EQ(r.EXIFMake, "Cam");
    EXPECT_EQ(r.DpiX, 180);
    ASSERT_NE(r.EXIFThumbnail, nullptr);
    EXPECT_TRUE(r.EXIFThumbnail->Empty());
}

// Anything that is not a whole EXIF block is refused or read as far as it goes, never
// crashes, and a refused block leaves the record as it was.
TEST(ExifBlock, DamagedBlocks)
{
    TIOParams w;
    w.EXIFMake = "Cam";
    w.EXIFUserComment = "text that sits out of line";
    std::vector<uint8_t> good = BuildEXIFBlock(w);
    ASSERT_FALSE(good.empty());
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
        bool Parsed;
    } cases[] = {
        {"empty", {}, false},
        {"other app1", {'h', 't', 't', 'p', ':', '/', '/'}, false},
        {"exif only", {'E', 'x', 'i', 'f', 0, 0}, false},
        {"bad byte order", {'E', 'x', 'i', 'f', 0, 0, 'X', 'X', 42, 0, 8, 0, 0, 0}, false},
        {"first directory outside", {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, false},
        {"whole", good, true},
    };
    for (const auto &c : cases) {
        TIOParams r;
        EXPECT_EQ(ParseEXIFBlock(c.Data.data(), c.Data.size(), r), c.Parsed) << c.Name;
        if (!c.Parsed) {
            EXPECT_FALSE(r.EXIFPresent) << c.Name;
        }
    }
    // Every cut of a good block is survived.
    for (size_t n = 0; n < good.size(); n += 3) {
        TIOParams r;
        ParseEXIFBlock(good.data(), n, r);
    }
    // Offsets pointing anywhere are survived too.
    for (size_t i = 6; i < good.size(); ++i) {
        std::vector<uint8_t> bad = good;
        bad[i] = 0xFF;
        TIOParams r;
        ParseEXIFBlock(bad.data(), bad.size(), r);
    }
}

TEST(ExifBlock, OrientationTurnsAndFlips)
{
    // Stored 3 x 2: a b c / d e f. Each row of the table is the upright picture.
    const char stored[2][3] = {{'a', 'b', 'c'}, {'d', 'e', 'f'}};
    struct {
        int Orientation;
        int W, H;
        const char *Rows; // row after row
    } cases[] = {{1, 3, 2, "abcdef"}, {2, 3, 2, "cbafed"}, {3, 3, 2, "fedcba"}, {4, 3, 2, "defabc"},
                 {5, 2, 3, "adbecf"}, {6, 2, 3, "daebfc"}, {7, 2, 3, "fcebda"}, {8, 2, 3, "cfbead"},
                 {0, 3, 2, "abcdef"}, {9, 3, 2, "abcdef"}};
    for (const auto &c : cases) {
        TPxBitmap b(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                b.Row24(y)[x] = PxRGB(uint8_t(stored[y][x]), 0, 0);
        b.AlphaChannel(255).At(2, 0) = 7; // the alpha of 'c' turns along
        ApplyEXIFOrientation(b, c.Orientation);
        ASSERT_EQ(b.Width(), c.W) << c.Orientation;
        ASSERT_EQ(b.Height(), c.H) << c.Orientation;
        std::string got;
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                got += char(b.GetPixel(x, y).r);
                if (got.back() == 'c') {
                    EXPECT_EQ(b.AlphaChannelPtr()->At(x, y), 7) << c.Orientation;
                }
            }
        EXPECT_EQ(got, c.Rows) << "orientation " << c.Orientation;
    }
    TPxBitmap wide(100, 50);
    ApplyEXIFOrientation(wide, 6);
    EXPECT_EQ(wide.Width(), 50);
    EXPECT_EQ(wide.Height(), 100);
}

TEST(ExifBlock, MakerNoteTravelsWithItsValues)
{
    // A maker note directory of two entries: a SHORT inline and four LONGs out of line.
    std::vector<uint8_t> note(2 + 2 * 12 + 16, 0);
    PutLE16(note.data(), 2);
    uint8_t *e = note.data() + 2;
    PutLE16(e, 1);
    PutLE16(e + 2, tiffSHORT);
    PutLE32(e + 4, 1);
    PutLE16(e + 8, 77);
    e += 12;
    PutLE16(e, 2);
    PutLE16(e + 2, tiffLONG);
    PutLE32(e + 4, 4);
    PutLE32(e + 8, 26); // the values follow the entries
    for (int i = 0; i < 4; ++i)
        PutLE32(note.data() + 26 + i * 4, uint32_t(1000 + i));
    TIOParams w;
    w.EXIFMake = "Cam";
    w.EXIFMakerNote.Data.Write(note.data(), int64_t(note.size()));
    w.EXIFMakerNote.LoadTagDirectory();
    ASSERT_EQ(w.EXIFMakerNote.GetIntegerAt(2, 3), 1003);
    const std::vector<uint8_t> block = BuildEXIFBlock(w);
    TIOParams r;
    ASSERT_TRUE(ParseEXIFBlock(block.data(), block.size(), r));
    EXPECT_TRUE(r.EXIFMakerNote.HasTag(1));
    EXPECT_EQ(r.EXIFMakerNote.GetIntegerAt(1, 0), 77);
    EXPECT_EQ(r.EXIFMakerNote.GetValueCount(2), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(r.EXIFMakerNote.GetIntegerAt(2, i), 1000 + i);
}

// Blocks written by exiftool, in both byte orders and with a thumbnail, read here.
TEST(ExifBlock, ReadsExiftoolBlocksAndThumbnails)
{
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool missing";
    TIOParams wp;
    wp.JPEGQuality = 90;
    const fs::path thumb = Dir() / "thumb_src.jpg";
    WriteBytes(thumb, Encode(Cells(40, 30), wp));
    for (const char *order : {"Big-endian", "Little-endian"}) {
        const fs::path f = Dir() / (std::string("exiftool_") + order + ".jpg");
        WriteBytes(f, Encode(imgtest::TestPicture(64, 48), wp));
        ASSERT_TRUE(Tool({"exiftool", "-q", "-overwrite_original", std::string("-ExifByteOrder=") + order,
                          "-Make=Tool Cam", "-Model=X", "-ExposureTime=1/250", "-FNumber=2.8", "-ISO=200",
                          "-ExposureCompensation=-1", "-Orientation#=8", "-DateTimeOriginal=2025:05:06 07:08:09",
                          "-UserComment=hello there", "-FileSource#=3", "-ThumbnailImage<=" + thumb.string(),
                          f.string()}));
        const std::vector<uint8_t> file = ReadBytes(f);
        const std::vector<uint8_t> block = ExifPayload(file);
        ASSERT_FALSE(block.empty()) << order;
        EXPECT_EQ(block[6], order[0] == 'B' ? 'M' : 'I');
        TIOParams r;
        ASSERT_TRUE(ParseEXIFBlock(block.data(), block.size(), r)) << order;
        EXPECT_EQ(r.EXIFMake, "Tool Cam") << order;
        EXPECT_EQ(r.EXIFModel, "X");
        EXPECT_NEAR(r.EXIFExposureTime, 0.004, 1e-9);
        EXPECT_NEAR(r.EXIFFNumber, 2.8, 1e-9);
        EXPECT_EQ(r.EXIFISOSpeedRatings[0], 200);
        EXPECT_NEAR(r.EXIFExposureBiasValue, -1.0, 1e-9) << order;
        EXPECT_EQ(r.EXIFOrientation, 8);
        EXPECT_EQ(r.EXIFDateTimeOriginal, "2025:05:06 07:08:09");
        EXPECT_EQ(r.EXIFUserComment, "hello there") << order;
        EXPECT_EQ(r.EXIFFileSource, 3) << order;
        EXPECT_EQ(r.EXIFVersion.size(), 4u);
        // The thumbnail, turned upright by the orientation (8: a quarter turn back).
        ASSERT_NE(r.EXIFThumbnail, nullptr);
        ASSERT_FALSE(r.EXIFThumbnail->Empty()) << order;
        EXPECT_EQ(r.EXIFThumbnail->Width(), 30);
        EXPECT_EQ(r.EXIFThumbnail->Height(), 40);

        // Asking for the thumbnail reads it instead of the picture.
        TIOParams tp;
        tp.SetUseEXIFThumbnail(true);
        TPxBitmap small;
        ASSERT_FALSE(Decode(file, small, tp)) << order;
        EXPECT_EQ(small.Width(), 30);
        EXPECT_EQ(small.Height(), 40);
    }
}

// What we save opens in exiftool with the values, including the camera fields.
TEST(ExifBlock, ExiftoolReadsWhatWeWrite)
{
    if (!HaveExiftool())
        GTEST_SKIP() << "exiftool missing";
    TPxBitmap pic = Cells(40, 20);
    TPicIO io(&pic);
    io.Params.EXIFPresent = true;
    io.Params.EXIFMake = "Brisk";
    io.Params.EXIFExposureTime = 0.01;
    io.Params.EXIFFNumber = 4;
    io.Params.EXIFISOSpeedRatings = {100, 0};
    io.Params.EXIFExposureBiasValue = -0.5;
    io.Params.EXIFDateTimeOriginal = "2026:03:04 05:06:07";
    io.Params.EXIFFileSource = 3;
    io.Params.EXIFCopyright = "Someone";
    const fs::path f = Dir() / "ours_camera.jpg";
    io.SaveToFile(f.string());
    ASSERT_FALSE(io.Aborting);
    bool ok = false;
    const std::string out = RunOutput({"exiftool", "-S", "-n", "-Make", "-ExposureTime", "-FNumber", "-ISO",
                                       "-ExposureCompensation", "-DateTimeOriginal", "-FileSource", "-Copyright",
                                       "-ExifVersion", "-XResolution", "-ResolutionUnit", f.string()},
                                      &ok);
    ASSERT_TRUE(ok);
    for (const char *want : {"Make: Brisk", "ExposureTime: 0.01", "FNumber: 4", "ISO: 100", "ExposureCompensation: -0.5",
                             "DateTimeOriginal: 2026:03:04 05:06:07", "FileSource: 3", "Copyright: Someone",
                             "ExifVersion: 0210", "XResolution: 72", "ResolutionUnit: 2"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
}
