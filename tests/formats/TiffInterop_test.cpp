// Files made by libtiff's tools and ImageMagick read here as ImageMagick reads them; files
// written here open in libtiff and ImageMagick with the same pixels.
#include "tests/formats/TiffTestUtil.h"

#include "formats/PicIO.h"
#include "formats/TiffTags.h"

#include <functional>
#include <random>

#include <gtest/gtest.h>

using namespace tifftest;

namespace {

void WritePPM(const std::string &name, const TPxBitmap &b)
{
    std::string h = "P6\n" + std::to_string(b.Width()) + " " + std::to_string(b.Height()) + "\n255\n";
    std::vector<uint8_t> d(h.begin(), h.end());
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            TRGB c = b.GetPixel(x, y);
            d.push_back(c.r);
            d.push_back(c.g);
            d.push_back(c.b);
        }
    WriteFile(name, d);
}

class TiffInterop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!RunTool({"sh", "-c", "command -v tiffcp && command -v convert"}))
            GTEST_SKIP() << "tiffcp and convert are needed";
        WritePPM(Dir / "ref.ppm", Picture(300, 200));
        ASSERT_TRUE(RunTool({"convert", Dir / "ref.ppm", "-depth", "8", "-compress", "none", Dir / "rgb.tif"}));
        ASSERT_TRUE(RunTool({"convert", Dir / "ref.ppm", "-threshold", "50%", "-type", "bilevel", "-depth", "1", "-compress", "none",
                         Dir / "bw.tif"}));
    }
    TTempDir Dir;
};

TEST_F(TiffInterop, ReadsWhatTheToolsWrite)
{
    struct Case {
        const char *name;
        std::vector<std::string> make; // {tool, args...}; "IN"/"OUT" stand for the files
        const char *in;
        int page;
        int tolerance;
    } cases[] = {
        {"uncompressed RGB", {"tiffcp", "-c", "none", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"LZW", {"tiffcp", "-c", "lzw", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"LZW with predictor", {"tiffcp", "-c", "lzw:2", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"PackBits", {"tiffcp", "-c", "packbits", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"Deflate with predictor", {"tiffcp", "-c", "zip:2", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"JPEG", {"tiffcp", "-r", "16", "-c", "jpeg", "IN", "OUT"}, "rgb.tif", 0, 12},
        {"JPEG, RGB colour", {"tiffcp", "-r", "16", "-c", "jpeg:r", "IN", "OUT"}, "rgb.tif", 0, 12},
        {"CMYK JPEG", {"convert", "IN", "-colorspace", "CMYK", "-compress", "jpeg", "OUT"}, "rgb.tif", 0, 16},
        {"grey JPEG", {"convert", "IN", "-colorspace", "gray", "-compress", "jpeg", "OUT"}, "rgb.tif", 0, 16},
        {"small strips", {"tiffcp", "-s", "-r", "7", "-c", "lzw", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"tiles 64 x 48", {"tiffcp", "-t", "-w", "64", "-l", "48", "-c", "lzw", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"JPEG tiles", {"tiffcp", "-t", "-w", "64", "-l", "64", "-c", "jpeg", "IN", "OUT"}, "rgb.tif", 0, 12},
        {"separate planes", {"tiffcp", "-p", "separate", "-c", "lzw:2", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"big-endian", {"tiffcp", "-B", "-c", "lzw:2", "IN", "OUT"}, "rgb.tif", 0, 0},
        {"fax G3 1D", {"tiffcp", "-c", "g3:1d", "IN", "OUT"}, "bw.tif", 0, 0},
        {"fax G3 2D", {"tiffcp", "-c", "g3:2d", "IN", "OUT"}, "bw.tif", 0, 0},
        {"fax G3 2D with fill bits", {"tiffcp", "-c", "g3:2d:fill", "IN", "OUT"}, "bw.tif", 0, 0},
        {"fax G4", {"tiffcp", "-c", "g4", "IN", "OUT"}, "bw.tif", 0, 0},
        {"fax G4 in strips, low bit first", {"tiffcp", "-f", "lsb2msb", "-r", "16", "-c", "g4", "IN", "OUT"},
         "bw.tif", 0, 0},
        {"1-bit LZW", {"tiffcp", "-c", "lzw", "IN", "OUT"}, "bw.tif", 0, 0},
        {"1-bit PackBits big-endian", {"tiffcp", "-B", "-c", "packbits", "IN", "OUT"}, "bw.tif", 0, 0},
        {"8-bit grey", {"convert", "IN", "-colorspace", "gray", "-depth", "8", "OUT"}, "rgb.tif", 0, 0},
        {"16-bit grey", {"convert", "IN", "-colorspace", "gray", "-depth", "16", "OUT"}, "rgb.tif", 0, 1},
        {"4-bit grey", {"convert", "IN", "-colorspace", "gray", "-depth", "4", "OUT"}, "rgb.tif", 0, 0},
        {"palette (16-bit map entries, high byte)", {"convert", "IN", "-colors", "60", "-type", "palette", "OUT"}, "rgb.tif", 0, 1},
        {"2-bit palette", {"convert", "IN", "-colors", "4", "-type", "palette", "-depth", "2", "OUT"}, "rgb.tif", 0, 1},
        {"CMYK", {"convert", "IN", "-colorspace", "CMYK", "OUT"}, "rgb.tif", 0, 2},
        {"48-bit colour", {"convert", "IN", "-depth", "16", "OUT"}, "rgb.tif", 0, 1},
        {"white-is-zero grey", {"convert", "IN", "-colorspace", "gray", "-depth", "8", "-define",
                                "tiff:photometric=min-is-white", "OUT"}, "rgb.tif", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = Dir / "case.tif";
        std::vector<std::string> args;
        for (const std::string &a : c.make)
            args.push_back(a == "IN" ? Dir / c.in : a == "OUT" ? out : a);
        ASSERT_TRUE(RunTool(args));
        bool aborted;
        TPxBitmap ours = ReadTiff(out, c.page, aborted);
        ASSERT_FALSE(aborted);
        TPxBitmap theirs = MagickPage(out, c.page, Dir.Path);
        ASSERT_FALSE(theirs.Empty());
        EXPECT_EQ(ours.Width(), theirs.Width());
        EXPECT_EQ(ours.Height(), theirs.Height());
        EXPECT_LE(MaxDiff(ours, theirs), c.tolerance);
        EXPECT_GE(MaxDiff(ours, theirs), 0);
    }
}

TEST_F(TiffInterop, MultiPageFileReadsPageByPage)
{
    std::string gray = Dir / "gray.tif", multi = Dir / "multi.tif";
    ASSERT_TRUE(RunTool({"convert", Dir / "rgb.tif", "-colorspace", "gray", "-depth", "8", gray}));
    ASSERT_TRUE(RunTool({"tiffcp", Dir / "rgb.tif", Dir / "bw.tif", gray, multi}));
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        bool aborted;
        int pages = 0;
        TPxBitmap ours = ReadTiff(multi, page, aborted, nullptr, &pages);
        EXPECT_FALSE(aborted);
        EXPECT_EQ(pages, 3);
        EXPECT_EQ(MaxDiff(ours, MagickPage(multi, page, Dir.Path)), 0);
    }
    bool aborted;
    int pages = 0;
    TPxBitmap none = ReadTiff(multi, 5, aborted, nullptr, &pages);
    EXPECT_EQ(pages, 3);
    EXPECT_TRUE(none.Empty());
    EXPECT_FALSE(aborted);
}

TEST_F(TiffInterop, RGBAFileGivesAnAlphaChannel)
{
    std::string f = Dir / "rgba.tif";
    ASSERT_TRUE(RunTool({"convert", Dir / "rgb.tif", "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%", f}));
    bool aborted;
    TPxBitmap b = ReadTiff(f, 0, aborted);
    ASSERT_FALSE(aborted);
    ASSERT_TRUE(b.HasAlphaChannel());
    EXPECT_NEAR(b.AlphaChannelPtr()->At(10, 10), 128, 1);
    EXPECT_FALSE(b.AlphaChannelPtr()->Full);
}

TEST_F(TiffInterop, ToolsReadWhatWeWrite)
{
    TPxBitmap pic = Picture(300, 200);
    TPxBitmap bw = pic;
    bw.ConvertTo1Bit();
    TPxBitmap grey = pic;
    grey.ConvertTo(px8gray);
    struct Case {
        const char *name;
        const TPxBitmap *bmp;
        int compression; // TIFFCompression parameter
        int bits, samples, photometric;
        int tolerance;
        const char *expectCompression; // in tiffinfo's words
    } cases[] = {
        {"RGB uncompressed", &pic, 0, 8, 3, 2, 0, "None"},
        {"RGB LZW with predictor", &pic, 5, 8, 3, 2, 0, "LZW"},
        {"RGB PackBits", &pic, 8, 8, 3, 2, 0, "PackBits"},
        {"RGB JPEG YCbCr", &pic, 7, 8, 3, 2, 80, "JPEG"},
        {"bilevel G4", &bw, 4, 1, 1, 0, 0, "CCITT Group 4"},
        {"bilevel G3 2D", &bw, 3, 1, 1, 0, 0, "CCITT Group 3"},
        {"bilevel modified Huffman", &bw, 1, 1, 1, 0, 0, "CCITT RLE"},
        {"bilevel LZW", &bw, 5, 1, 1, 1, 0, "LZW"},
        {"colour to G4", &pic, 4, 8, 3, 2, -1, "CCITT Group 4"},
        {"grey 8-bit", &grey, 5, 8, 1, 1, 0, "LZW"},
        {"palette from colour", &pic, 5, 8, 1, 3, 60, "LZW"},
        {"CMYK", &pic, 0, 8, 4, 5, 2, "None"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TIOParams p;
        p.TIFFCompression = uint8_t(c.compression);
        p.BitsPerSample = c.bits;
        p.SamplesPerPixel = c.samples;
        p.TIFFPhotometric = uint8_t(c.photometric);
        p.DpiX = p.DpiY = 150;
        std::string f = Dir / "ours.tif";
        ASSERT_TRUE(WriteTiff(f, *c.bmp, p));
        std::string info = Dir / "info.txt";
        ASSERT_TRUE(RunTool({"tiffinfo", f}, info));
        std::vector<uint8_t> text = ReadFile(info);
        std::string s(text.begin(), text.end());
        EXPECT_NE(s.find(std::string("Compression Scheme: ") + c.expectCompression), std::string::npos) << s;
        // libtiff decodes every strip.
        ASSERT_TRUE(RunTool({"tiffcp", "-c", "none", f, Dir / "plain.tif"}));
        TPxBitmap theirs = MagickPage(f, 0, Dir.Path);
        ASSERT_FALSE(theirs.Empty());
        if (c.tolerance >= 0) {
            EXPECT_LE(MaxDiff(*c.bmp, theirs), c.tolerance);
        } else {
            TPxBitmap mono = *c.bmp;
            mono.ConvertTo1Bit();
            EXPECT_EQ(MaxDiff(mono, theirs), 0);
        }
        // And we read back what libtiff read.
        bool aborted;
        EXPECT_LE(MaxDiff(ReadTiff(f, 0, aborted), theirs), 1);
        EXPECT_FALSE(aborted);
    }
}

TEST_F(TiffInterop, PagesAppendedAndInsertedOpenInTheTools)
{
    std::string f = Dir / "book.tif";
    ASSERT_TRUE(RunTool({"tiffcp", "-c", "lzw", Dir / "rgb.tif", Dir / "bw.tif", f}));
    TPxBitmap extra = Picture(120, 80);
    struct Step {
        int index;
        int pagesAfter;
        int newPageAt;
    } steps[] = {{0, 3, 0}, {5, 4, 3}, {2, 5, 2}};
    for (const Step &st : steps) {
        SCOPED_TRACE(st.index);
        TIOParams p;
        p.TIFFImageIndex = st.index;
        p.TIFFCompression = 5;
        int n;
        {
            TPxFileStream s(f, TPxFileMode::OpenReadWrite);
            bool aborted = false;
            TPxProgressRec pr = PxSilentProgress(&aborted);
            n = TIFFInsertPage(s, extra, p, pr);
            s.Close();
            EXPECT_FALSE(aborted);
        }
        EXPECT_EQ(n, st.pagesAfter);
        ASSERT_TRUE(RunTool({"tiffinfo", f}));
        EXPECT_EQ(MaxDiff(MagickPage(f, st.newPageAt, Dir.Path), extra), 0);
        bool aborted;
        int pages;
        EXPECT_EQ(MaxDiff(ReadTiff(f, st.newPageAt, aborted, nullptr, &pages), extra), 0);
        EXPECT_EQ(pages, st.pagesAfter);
    }
    // The original pages are still there, in order, after the three insertions.
    bool aborted;
    EXPECT_EQ(ReadTiff(f, 1, aborted).Width(), 300);
    EXPECT_EQ(ReadTiff(f, 3, aborted).PixelFormat(), px1bit);
}

} // namespace

namespace {

// Loads through the component into a picture that holds something already.
bool LoadKeeps(const std::string &file, std::string &why)
{
    TPxBitmap pic(5, 4);
    pic.Fill(PxRGB(7, 8, 9));
    TPicIO io(&pic);
    io.LoadFromFile(file);
    if (!io.Aborting) {
        why = "read as a success";
        return false;
    }
    if (pic.Width() != 5 || pic.Height() != 4 || pic.GetPixel(4, 3) != PxRGB(7, 8, 9)) {
        why = "the old picture was not kept";
        return false;
    }
    return true;
}

} // namespace

TEST_F(TiffInterop, CutAndEnlargedFilesFailAndKeepThePicture)
{
    ASSERT_TRUE(RunTool({"convert", Dir / "ref.ppm", "-type", "palette", "-colors", "200", "-compress", "lzw", Dir / "pal.tif"}));
    struct Make {
        const char *Name;
        std::vector<std::string> Args;
        const char *In;
    } makes[] = {
        {"none", {"tiffcp", "-r", "16", "-c", "none", "IN", "OUT"}, "rgb.tif"},
        {"lzw", {"tiffcp", "-r", "16", "-c", "lzw", "IN", "OUT"}, "rgb.tif"},
        {"zip", {"tiffcp", "-r", "16", "-c", "zip", "IN", "OUT"}, "rgb.tif"},
        {"packbits", {"tiffcp", "-r", "16", "-c", "packbits", "IN", "OUT"}, "rgb.tif"},
        {"jpeg", {"tiffcp", "-r", "16", "-c", "jpeg", "IN", "OUT"}, "rgb.tif"},
        {"g4", {"tiffcp", "-r", "16", "-c", "g4", "IN", "OUT"}, "bw.tif"},
        {"g3", {"tiffcp", "-r", "16", "-c", "g3:2d", "IN", "OUT"}, "bw.tif"},
        {"palette", {"tiffcp", "-r", "16", "IN", "OUT"}, "pal.tif"},
        {"one strip", {"tiffcp", "-r", "1000", "-c", "lzw", "IN", "OUT"}, "rgb.tif"},
        {"tiles", {"tiffcp", "-t", "-w", "64", "-l", "48", "-c", "zip", "IN", "OUT"}, "rgb.tif"},
    };
    for (const Make &m : makes) {
        SCOPED_TRACE(m.Name);
        std::vector<std::string> args = m.Args;
        for (std::string &a : args)
            a = a == "IN" ? Dir / m.In : a == "OUT" ? Dir / "t.tif" : a;
        ASSERT_TRUE(RunTool(args));
        const std::vector<uint8_t> good = ReadFile(Dir / "t.tif");
        {
            TPxBitmap pic;
            TPicIO io(&pic);
            io.LoadFromFile(Dir / "t.tif");
            ASSERT_FALSE(io.Aborting);
        }
        const bool tiled = TiffTagPlace(good, 324).first > 0;
        const uint16_t offsTag = tiled ? 324 : 273, countsTag = tiled ? 325 : 279;
        const uint32_t blocks = TiffTagPlace(good, offsTag).first;
        ASSERT_GT(blocks, 0u);
        struct Cut {
            const char *Name;
            std::function<bool(std::vector<uint8_t> &)> Apply;
        } cuts[] = {
            {"height doubled", [](std::vector<uint8_t> &f) { return PatchTiffTag(f, 257, 0, 400); }},
            {"width doubled", [](std::vector<uint8_t> &f) { return PatchTiffTag(f, 256, 0, 600); }},
            {"last block past the end",
             [&](std::vector<uint8_t> &f) { return PatchTiffTag(f, offsTag, blocks - 1, uint32_t(f.size() + 10)); }},
            {"last block's count past the end",
             [&](std::vector<uint8_t> &f) { return PatchTiffTag(f, countsTag, blocks - 1, uint32_t(f.size())); }},
            {"offsets past the end",
             [&](std::vector<uint8_t> &f) {
                 // The offset array itself (out of line when there are two or more) moved to the end.
                 auto [n, at] = TiffTagPlace(f, offsTag);
                 if (n < 2)
                     return PatchTiffTag(f, offsTag, 0, uint32_t(f.size() - 2));
                 const uint32_t size = n * 4, to = uint32_t(f.size() - size / 2);
                 const bool intel = f[0] == 'I';
                 for (int i = 0; i < 4; ++i)
                     f[at + size_t(intel ? i : 3 - i)] = uint8_t(to >> (8 * i));
                 return true;
             }},
        };
        for (const Cut &c : cuts) {
            SCOPED_TRACE(c.Name);
            std::vector<uint8_t> f = good;
            ASSERT_TRUE(c.Apply(f));
            WriteFile(Dir / "cut.tif", f);
            std::string why;
            EXPECT_TRUE(LoadKeeps(Dir / "cut.tif", why)) << why;
        }
    }
}

TEST_F(TiffInterop, ColourMapAndJpegTablesPastTheEndFail)
{
    ASSERT_TRUE(RunTool({"convert", Dir / "ref.ppm", "-type", "palette", "-colors", "200", "-compress", "none", Dir / "pal.tif"}));
    ASSERT_TRUE(RunTool({"tiffcp", "-r", "16", "-c", "jpeg", Dir / "rgb.tif", Dir / "jpg.tif"}));
    for (auto [file, tag] : {std::pair<const char *, uint16_t>{"pal.tif", 320}, {"jpg.tif", 347}}) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> f = ReadFile(Dir / file);
        auto [n, at] = TiffTagPlace(f, tag);
        ASSERT_GT(n, 4u);
        const uint32_t to = uint32_t(f.size() - 40);
        const bool intel = f[0] == 'I';
        for (int i = 0; i < 4; ++i)
            f[at + size_t(intel ? i : 3 - i)] = uint8_t(to >> (8 * i));
        WriteFile(Dir / "cut.tif", f);
        std::string why;
        EXPECT_TRUE(LoadKeeps(Dir / "cut.tif", why)) << why;
    }
}

TEST_F(TiffInterop, DeflateStripsWithoutTheirTrailersStillRead)
{
    // Each strip's stream loses its four check bytes: every pixel is there, only the end mark is not.
    ASSERT_TRUE(RunTool({"tiffcp", "-r", "16", "-c", "zip", Dir / "rgb.tif", Dir / "z.tif"}));
    std::vector<uint8_t> f = ReadFile(Dir / "z.tif");
    const uint32_t strips = TiffTagPlace(f, 279).first;
    ASSERT_GT(strips, 1u);
    bool aborted = false;
    TPxBitmap full = ReadTiff(Dir / "z.tif", 0, aborted);
    ASSERT_FALSE(aborted);
    for (uint32_t i = 0; i < strips; ++i) {
        TIFFTagDirectory d;
        TPxMemoryStream s(f);
        d.Stream = &s;
        d.Intel = f[0] == 'I';
        ASSERT_TRUE(d.ReadEntries(uint32_t(f[4] | f[5] << 8 | f[6] << 16 | f[7] << 24)));
        ASSERT_TRUE(PatchTiffTag(f, 279, i, d.GetTIFFTagArray(279)[i] - 4));
    }
    WriteFile(Dir / "z.tif", f);
    TPxBitmap back = ReadTiff(Dir / "z.tif", 0, aborted);
    ASSERT_FALSE(aborted);
    EXPECT_EQ(MaxDiff(back, full), 0);
}

TEST_F(TiffInterop, SeparatePlanesReadAsTheirContiguousForm)
{
    // Each picture made contiguous by ImageMagick, then stored in separate planes; ours of the
    // planar file must equal ImageMagick's of the contiguous one, colour and alpha.
    struct Case {
        const char *Name;
        std::vector<std::string> Make; // after "convert -size 40x30"
        bool Tiffcp;                   // planes by tiffcp (8-bit) or by ImageMagick (16-bit)
        bool Alpha;
        int Tolerance;
    } cases[] = {
        {"RGB 8", {"gradient:red-blue", "-depth", "8"}, true, false, 0},
        {"RGBA 8", {"gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-depth", "8"}, true, true, 0},
        {"grey + alpha 8", {"gradient:white-black", "-alpha", "set", "-channel", "A", "-fx", "j/h", "+channel", "-depth", "8"}, true, true, 0},
        {"CMYK 8", {"gradient:red-blue", "-colorspace", "CMYK", "-depth", "8"}, true, false, 1},
        {"RGB 16", {"gradient:red-blue", "-depth", "16"}, false, false, 1},
        {"RGBA 16", {"gradient:red-blue", "-alpha", "set", "-channel", "A", "-fx", "i/w", "+channel", "-depth", "16"}, false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<std::string> make = {"convert", "-size", "40x30"};
        make.insert(make.end(), c.Make.begin(), c.Make.end());
        make.push_back(Dir / "contig.tif");
        ASSERT_TRUE(RunTool(make));
        if (c.Tiffcp)
            ASSERT_TRUE(RunTool({"tiffcp", "-p", "separate", Dir / "contig.tif", Dir / "planes.tif"}));
        else
            ASSERT_TRUE(RunTool({"convert", Dir / "contig.tif", "-interlace", "plane", Dir / "planes.tif"}));
        ASSERT_EQ(TiffTagPlace(ReadFile(Dir / "planes.tif"), 284).first, 1u);
        bool aborted = false;
        TPxBitmap ours = ReadTiff(Dir / "planes.tif", 0, aborted);
        ASSERT_FALSE(aborted);
        TPxBitmap ref = MagickPage(Dir / "contig.tif", 0, Dir.Path);
        EXPECT_LE(MaxDiff(ours, ref), c.Tolerance);
        ASSERT_EQ(ours.HasAlphaChannel(), c.Alpha);
        if (c.Alpha) {
            ASSERT_TRUE(RunTool({"convert", Dir / "contig.tif", "-alpha", "extract", "-depth", "8", "ppm:" + (Dir / "a.ppm")}));
            TPxBitmap a = ReadPPM(Dir / "a.ppm");
            int worst = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    worst = std::max(worst, std::abs(int(ours.AlphaChannelPtr()->At(x, y)) - a.GetPixel(x, y).r));
            EXPECT_LE(worst, c.Tolerance);
        }
    }
}

namespace {

// A binary PBM of a black-and-white picture (white 255, black 0 in the bitmap).
void WritePBM(const std::string &name, const TPxBitmap &b)
{
    std::string h = "P4\n" + std::to_string(b.Width()) + " " + std::to_string(b.Height()) + "\n";
    std::vector<uint8_t> d(h.begin(), h.end());
    const size_t rowBytes = size_t((b.Width() + 7) / 8);
    for (int y = 0; y < b.Height(); ++y) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < b.Width(); ++x)
            if (b.GetPixel(x, y).r == 0)
                row[size_t(x) >> 3] |= uint8_t(0x80 >> (x & 7));
        d.insert(d.end(), row.begin(), row.end());
    }
    WriteFile(name, d);
}

// A page of runs: long and short ones, some touching the edges, some rows repeating the row
// above (vertical codes), some all white or all black.
TPxBitmap RandomPage(std::mt19937 &rng, int w, int h)
{
    TPxBitmap b(w, h);
    std::vector<int> row(size_t(w), 255);
    for (int y = 0; y < h; ++y) {
        const unsigned kind = rng() % 8;
        if (kind == 0) {
            std::fill(row.begin(), row.end(), 255);
        } else if (kind == 1) {
            std::fill(row.begin(), row.end(), 0);
        } else if (kind <= 3 && y > 0) {
            // The row above with a few edges moved by up to three pixels.
            for (int n = int(rng() % 4); n > 0; --n) {
                const int x = int(rng() % unsigned(w));
                const int d = int(rng() % 7) - 3;
                const int to = std::clamp(x + d, 0, w - 1);
                for (int i = std::min(x, to); i <= std::max(x, to); ++i)
                    row[size_t(i)] = row[size_t(x)];
            }
        } else {
            int x = 0, colour = rng() % 2 ? 255 : 0;
            while (x < w) {
                const unsigned r = rng() % 10;
                const int len = r < 5 ? 1 + int(rng() % 4) : r < 8 ? 1 + int(rng() % 80) : 1 + int(rng() % 3000);
                for (int i = x; i < std::min(w, x + len); ++i)
                    row[size_t(i)] = colour;
                x += len;
                colour ^= 255;
            }
        }
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(row[size_t(x)]), uint8_t(row[size_t(x)]), uint8_t(row[size_t(x)]));
    }
    return b;
}

} // namespace

TEST_F(TiffInterop, FaxPagesFromAnotherEncoderDecodeExactly)
{
    // ImageMagick's (libtiff's) Group 4 and Group 3 coders on random pages, both fill orders.
    std::mt19937 rng(4545);
    const int widths[] = {1, 7, 8, 9, 63, 64, 65, 255, 1000, 1728, 2453};
    int page = 0;
    for (int w : widths)
        for (const char *coding : {"Group4", "Fax"})
            for (const char *fill : {"msb", "lsb"}) {
                const int h = 1 + int(rng() % 60);
                SCOPED_TRACE(testing::Message() << coding << " " << fill << " " << w << " x " << h << " page " << page++);
                const TPxBitmap src = RandomPage(rng, w, h);
                WritePBM(Dir / "p.pbm", src);
                ASSERT_TRUE(RunTool({"convert", Dir / "p.pbm", "-compress", coding, "-define",
                                     std::string("tiff:fill-order=") + fill, Dir / "fax.tif"}));
                bool aborted = false;
                TPxBitmap ours = ReadTiff(Dir / "fax.tif", 0, aborted);
                ASSERT_FALSE(aborted);
                ASSERT_EQ(MaxDiff(ours, src), 0);
            }
}
