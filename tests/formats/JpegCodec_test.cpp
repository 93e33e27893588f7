#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "JpegTestUtil.h"
#include "formats/Exif.h"
#include "formats/PicIO.h"

using namespace jpegtest;
using imgtest::Psnr;
using imgtest::PxCountDiff;
using imgtest::ReadPnm;
using imgtest::TestPicture;
using imgtest::WritePpm;

namespace {

std::string Path(const std::string &name) { return (Dir() / name).string(); }

// A file made by cjpeg from our test picture.
fs::path CJpeg(const std::string &name, const TPxBitmap &pic, const std::vector<std::string> &opts)
{
    const fs::path ppm = Dir() / (name + ".ppm"), out = Dir() / name;
    EXPECT_TRUE(WritePpm(ppm, pic));
    std::vector<std::string> args = {"cjpeg"};
    args.insert(args.end(), opts.begin(), opts.end());
    args.insert(args.end(), {"-outfile", out.string(), ppm.string()});
    EXPECT_TRUE(Tool(args)) << name;
    return out;
}

// What djpeg makes of a file (colour PPM, or PGM for grey files).
TPxBitmap DJpeg(const fs::path &jpg, const std::vector<std::string> &opts = {})
{
    const fs::path out = jpg.string() + ".djpeg.pnm";
    std::vector<std::string> args = {"djpeg"};
    args.insert(args.end(), opts.begin(), opts.end());
    args.insert(args.end(), {"-outfile", out.string(), jpg.string()});
    EXPECT_TRUE(Tool(args));
    return ReadPnm(out);
}

TPxBitmap Magick(const fs::path &file, const std::vector<std::string> &opts = {})
{
    const fs::path out = file.string() + ".magick.ppm";
    std::vector<std::string> args = {"convert", file.string()};
    args.insert(args.end(), opts.begin(), opts.end());
    args.push_back(out.string());
    EXPECT_TRUE(Tool(args));
    return ReadPnm(out);
}

bool ReadFile(const fs::path &f, TPxBitmap &bmp, TIOParams &p)
{
    return Decode(ReadBytes(f), bmp, p);
}

// Offset of the first marker of a kind in a JPEG file, -1 when absent.
int FindSegment(const std::vector<uint8_t> &d, uint8_t kind)
{
    size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF) {
        if (d[i + 1] == kind)
            return int(i);
        if (d[i + 1] == 0xDA)
            break;
        i += 2 + ((size_t(d[i + 2]) << 8) | d[i + 3]);
    }
    return -1;
}

std::vector<uint8_t> Segment(uint8_t kind, const std::vector<uint8_t> &payload)
{
    std::vector<uint8_t> s = {0xFF, kind, uint8_t((payload.size() + 2) >> 8), uint8_t(payload.size() + 2)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

std::vector<uint8_t> WithoutSegment(std::vector<uint8_t> d, uint8_t kind)
{
    int at = FindSegment(d, kind);
    if (at >= 0) {
        size_t len = 2 + ((size_t(d[size_t(at) + 2]) << 8) | d[size_t(at) + 3]);
        d.erase(d.begin() + at, d.begin() + at + long(len));
    }
    return d;
}

std::vector<uint8_t> InsertAfterSOI(std::vector<uint8_t> d, const std::vector<uint8_t> &seg)
{
    d.insert(d.begin() + 2, seg.begin(), seg.end());
    return d;
}

} // namespace

// Every colour space we write opens in ImageMagick and here with the right colours, and
// reads back as the colour space it was written in.
TEST(JpegCodec, ColourSpacesRoundTripHereAndInImageMagick)
{
    const TPxBitmap pic = TestPicture(96, 64, false);
    struct {
        uint8_t Space;
        const char *Name;
        int Samples;
        double MinPsnr;
    } cases[] = {{0, "rgb", 3, 34}, {1, "grey", 1, 0}, {2, "ycbcr", 3, 30}, {3, "cmyk", 4, 30}, {4, "ycck", 4, 30}};
    // JPEG grey is the luma of YCbCr.
    TPxBitmap greyRef(pic.Width(), pic.Height());
    for (int y = 0; y < pic.Height(); ++y)
        for (int x = 0; x < pic.Width(); ++x) {
            const TRGB c = pic.GetPixel(x, y);
            const uint8_t l = uint8_t(std::lround(0.299 * c.r + 0.587 * c.g + 0.114 * c.b));
            greyRef.Row24(y)[x] = PxRGB(l, l, l);
        }
    for (const auto &c : cases) {
        TIOParams p;
        p.JPEGColorSpace = c.Space;
        p.JPEGQuality = 95;
        bool aborted = true;
        const std::vector<uint8_t> data = Encode(pic, p, &aborted);
        ASSERT_FALSE(aborted) << c.Name;
        const fs::path f = Dir() / (std::string("space_") + c.Name + ".jpg");
        WriteBytes(f, data);

        const TPxBitmap &ref = c.Space == 1 ? greyRef : pic;
        const double minPsnr = c.Space == 1 ? 30 : c.MinPsnr;
        TPxBitmap theirs = Magick(f);
        ASSERT_EQ(theirs.Width(), 96) << c.Name;
        EXPECT_GT(Psnr(ref, theirs), minPsnr) << c.Name;

        TIOParams rp;
        TPxBitmap ours;
        ASSERT_FALSE(Decode(data, ours, rp)) << c.Name;
        EXPECT_EQ(rp.JPEGColorSpace, c.Space) << c.Name;
        EXPECT_EQ(rp.SamplesPerPixel, c.Samples) << c.Name;
        EXPECT_EQ(ours.PixelFormat(), px24bit) << c.Name;
        EXPECT_GT(Psnr(ref, ours), minPsnr) << c.Name;
    }
}

// Files of the reference encoder decode exactly as its own decoder does them.
TEST(JpegCodec, ReadsReferenceEncoderFilesLikeItsDecoder)
{
    const TPxBitmap pic = TestPicture(101, 67); // odd sizes: partial blocks on both edges
    struct {
        const char *Name;
        std::vector<std::string> Opts;
        bool Progressive;
        uint8_t Space;
    } cases[] = {
        {"baseline.jpg", {"-quality", "85"}, false, 2},
        {"progressive.jpg", {"-progressive"}, true, 2},
        {"restart.jpg", {"-restart", "1"}, false, 2},
        {"restart_blocks.jpg", {"-restart", "3B", "-optimize"}, false, 2},
        {"grey.jpg", {"-grayscale"}, false, 1},
        {"h1v1.jpg", {"-sample", "1x1"}, false, 2},
        {"rgb.jpg", {"-rgb"}, false, 0},
        {"arith.jpg", {"-arithmetic"}, false, 2},
    };
    for (const auto &c : cases) {
        const fs::path f = CJpeg(c.Name, pic, c.Opts);
        TPxBitmap ref = DJpeg(f);
        ASSERT_FALSE(ref.Empty()) << c.Name;
        TIOParams p;
        TPxBitmap ours;
        ASSERT_FALSE(ReadFile(f, ours, p)) << c.Name;
        ASSERT_EQ(ours.Width(), 101) << c.Name;
        ASSERT_EQ(ours.Height(), 67) << c.Name;
        EXPECT_EQ(PxCountDiff(ours, ref), 0) << c.Name;
        EXPECT_EQ(p.JPEGProgressive, c.Progressive) << c.Name;
        EXPECT_EQ(p.JPEGColorSpace, c.Space) << c.Name;
        EXPECT_EQ(p.JPEGOriginalWidth, 101) << c.Name;
        EXPECT_EQ(p.JPEGWarningCount, 0) << c.Name;
    }
}

TEST(JpegCodec, NativeFormatsKeepGreyAndCmyk)
{
    const TPxBitmap pic = TestPicture(64, 48, false);
    const fs::path grey = CJpeg("native_grey.jpg", pic, {"-grayscale"});
    TIOParams p;
    p.NativePixelFormat = true;
    TPxBitmap ours;
    ASSERT_FALSE(ReadFile(grey, ours, p));
    EXPECT_EQ(ours.PixelFormat(), px8gray);
    TPxBitmap ref = DJpeg(grey);
    ours.ConvertTo24Bit();
    EXPECT_EQ(PxCountDiff(ours, ref), 0);

    // ImageMagick's CMYK files carry the Adobe marker and inverted samples; the CMYK
    // bitmap holds plain ink values, so its colours match the 24-bit read.
    const fs::path src = Dir() / "native_src.ppm";
    WritePpm(src, pic);
    const fs::path cmyk = Dir() / "native_cmyk.jpg";
    ASSERT_TRUE(Tool({"convert", src.string(), "-colorspace", "CMYK", "-quality", "95", cmyk.string()}));
    TIOParams p2;
    p2.NativePixelFormat = true;
    TPxBitmap native;
    ASSERT_FALSE(ReadFile(cmyk, native, p2));
    ASSERT_EQ(native.PixelFormat(), pxCMYK);
    TIOParams p3;
    TPxBitmap wide;
    ASSERT_FALSE(ReadFile(cmyk, wide, p3));
    EXPECT_EQ(p3.JPEGColorSpace, 4); // ImageMagick codes CMYK as YCCK
    EXPECT_GT(Psnr(wide, pic), 28);
    EXPECT_GT(Psnr(Magick(cmyk, {"-colorspace", "sRGB"}), wide), 35);
    // One conversion: the CMYK bitmap's own colours are the 24-bit read's, to the level.
    TPxBitmap nativeAs24 = native;
    ASSERT_TRUE(nativeAs24.ConvertTo24Bit());
    EXPECT_EQ(PxCountDiff(nativeAs24, wide), 0);
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 5)
            ASSERT_EQ(native.GetPixel(x, y), wide.GetPixel(x, y)) << x << "," << y;
    // The ink values match ImageMagick's raw CMYK output.
    const fs::path raw = Dir() / "native_cmyk.raw";
    ASSERT_TRUE(Tool({"convert", cmyk.string(), "-depth", "8", "cmyk:" + raw.string()}));
    const std::vector<uint8_t> ink = ReadBytes(raw);
    ASSERT_EQ(ink.size(), size_t(64 * 48 * 4));
    int off = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64 * 4; ++x)
            off += std::abs(int(native.Scanline(y)[x]) - int(ink[size_t(y) * 64 * 4 + size_t(x)])) > 1;
    EXPECT_EQ(off, 0);
}

TEST(JpegCodec, ScaledDecodingMatchesTheReferenceDecoder)
{
    const TPxBitmap pic = TestPicture(203, 151);
    const fs::path f = CJpeg("scaled.jpg", pic, {});
    struct {
        uint8_t Scale;
        int Denominator;
    } cases[] = {{1, 1}, {2, 2}, {3, 4}, {4, 8}};
    for (const auto &c : cases) {
        TIOParams p;
        p.JPEGScale = c.Scale;
        TPxBitmap ours;
        ASSERT_FALSE(ReadFile(f, ours, p)) << int(c.Scale);
        TPxBitmap ref = DJpeg(f, {"-scale", "1/" + std::to_string(c.Denominator)});
        EXPECT_EQ(p.JPEGScaleUsed, c.Denominator);
        ASSERT_EQ(ours.Width(), ref.Width()) << c.Denominator;
        ASSERT_EQ(ours.Height(), ref.Height()) << c.Denominator;
        EXPECT_EQ(p.Width, ref.Width());
        EXPECT_EQ(PxCountDiff(ours, ref), 0) << c.Denominator;
        EXPECT_EQ(p.JPEGOriginalWidth, 203);
    }
}

TEST(JpegCodec, AutomaticScalePicksTheLargestReductionThatStillCovers)
{
    TPxBitmap big(4000, 3000, px8gray);
    TIOParams wp;
    wp.JPEGColorSpace = 1;
    wp.JPEGQuality = 10;
    const std::vector<uint8_t> data = Encode(big, wp);
    struct {
        int WantW, WantH, Denominator, OutW, OutH;
    } cases[] = {{600, 400, 4, 1000, 750}, {1000, 800, 2, 2000, 1500}, {0, 0, 1, 4000, 3000},
                 {5000, 100, 1, 4000, 3000}, {500, 375, 8, 500, 375}};
    for (const auto &c : cases) {
        TIOParams p;
        p.JPEGScale = 0;
        p.Width = c.WantW;
        p.Height = c.WantH;
        TPxBitmap none;
        ASSERT_FALSE(Decode(data, none, p, true));
        EXPECT_EQ(p.JPEGScaleUsed, c.Denominator) << c.WantW << "x" << c.WantH;
        EXPECT_EQ(p.Width, c.OutW);
        EXPECT_EQ(p.Height, c.OutH);
        EXPECT_TRUE(none.Empty()); // parameters only
    }
    // Asking for a thumbnail the file lacks still scales by the wanted size.
    TIOParams tp;
    tp.JPEGScale = 0;
    tp.Width = 600;
    tp.Height = 400;
    tp.SetUseEXIFThumbnail(true);
    TPxBitmap pic;
    ASSERT_FALSE(Decode(data, pic, tp));
    EXPECT_EQ(pic.Width(), 1000);
    EXPECT_EQ(tp.JPEGScaleUsed, 4);
}

// The EXIF orientation turns the picture as ImageMagick's auto-orient does, and only
// when asked.
TEST(JpegCodec, OrientationIsAppliedLikeImageMagick)
{
    if (!Tool({"sh", "-c", "command -v exiftool >/dev/null"}))
        GTEST_SKIP() << "exiftool missing";
    const TPxBitmap pic = Asymmetric(48, 32);
    TIOParams wp;
    wp.JPEGQuality = 95;
    wp.JPEGChromaSubsampling = 0;
    const std::vector<uint8_t> data = Encode(pic, wp);
    for (int o = 1; o <= 8; ++o) {
        const fs::path f = Dir() / ("orient" + std::to_string(o) + ".jpg");
        WriteBytes(f, data);
        ASSERT_TRUE(Tool({"exiftool", "-q", "-overwrite_original", "-n", "-Orientation=" + std::to_string(o),
                          f.string()}));
        const TPxBitmap ref = Magick(f, {"-auto-orient"});
        TIOParams p;
        p.JPEGApplyOrientation = true;
        TPxBitmap ours;
        ASSERT_FALSE(ReadFile(f, ours, p)) << o;
        EXPECT_EQ(p.EXIFOrientation, o);
        ASSERT_EQ(ours.Width(), ref.Width()) << o;
        ASSERT_EQ(ours.Height(), ref.Height()) << o;
        EXPECT_GT(Psnr(ours, ref), 40) << "orientation " << o;

        TIOParams plain;
        TPxBitmap asStored;
        ASSERT_FALSE(ReadFile(f, asStored, plain));
        EXPECT_EQ(asStored.Width(), 48) << o;
    }
}

TEST(JpegCodec, BrokenAndForeignInputAborts)
{
    const TPxBitmap pic = TestPicture(128, 128);
    TIOParams wp;
    const std::vector<uint8_t> good = Encode(pic, wp);
    wp.JPEGProgressive = true;
    const std::vector<uint8_t> prog = Encode(pic, wp);
    auto cut = [](const std::vector<uint8_t> &d, double f) {
        return std::vector<uint8_t>(d.begin(), d.begin() + long(double(d.size()) * f));
    };
    auto prefixed = [&](size_t n) {
        std::vector<uint8_t> d(n, 0x20);
        d.insert(d.end(), good.begin(), good.end());
        return d;
    };
    std::vector<uint8_t> corrupt = good;
    for (size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i)
        corrupt[i] = 0xFF;
    std::vector<uint8_t> badSOF = good;
    int sof = FindSegment(badSOF, 0xC0);
    ASSERT_GT(sof, 0);
    badSOF[size_t(sof) + 9] = 7; // seven components
    // Size fields enlarged past what the data fills: mostly empty pictures.
    auto enlarged = [](std::vector<uint8_t> d, int field) {
        const int at = FindSegment(d, 0xC0) >= 0 ? FindSegment(d, 0xC0) : FindSegment(d, 0xC2);
        d[size_t(at + field)] = 2; // 128 becomes 512 + 128
        return d;
    };
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
        bool Aborts;
    } cases[] = {
        {"whole", good, false},
        {"99 bytes before", prefixed(99), false},
        {"100 bytes before", prefixed(100), true},
        {"empty", {}, true},
        {"soi only", {0xFF, 0xD8, 0xFF}, true},
        {"cut in the header", cut(good, 0.05), true},
        {"cut in the data", cut(good, 0.6), true},
        {"progressive cut", cut(prog, 0.5), true},
        {"no end marker", cut(good, 1.0 - 2.0 / double(good.size())), false},
        {"bad component count", badSOF, true},
        {"height enlarged", enlarged(good, 5), true},
        {"width enlarged", enlarged(good, 7), true},
        {"progressive height enlarged", enlarged(prog, 5), true},
        {"png", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0, 0, 13}, true},
    };
    for (const auto &c : cases) {
        TIOParams p;
        TPxBitmap bmp;
        EXPECT_EQ(Decode(c.Data, bmp, p), c.Aborts) << c.Name;
        if (c.Aborts)
            EXPECT_TRUE(bmp.Empty()) << c.Name; // no half picture
        else
            EXPECT_EQ(bmp.Width(), 128) << c.Name;
    }
    // Damaged entropy data either fails or is counted as warnings, never silently.
    TIOParams p;
    TPxBitmap bmp;
    const bool aborted = Decode(corrupt, bmp, p);
    EXPECT_TRUE(aborted || p.JPEGWarningCount > 0);
}

TEST(JpegCodec, ResolutionFromJfifOrExif)
{
    const TPxBitmap pic = TestPicture(16, 16);
    TIOParams wp;
    wp.DpiX = wp.DpiY = 300;
    const std::vector<uint8_t> base = Encode(pic, wp);
    const int app0 = FindSegment(base, 0xE0);
    ASSERT_EQ(app0, 2);
    auto jfif = [&](uint8_t unit, uint16_t x, uint16_t y) {
        std::vector<uint8_t> d = base;
        d[2 + 11] = unit;
        d[2 + 12] = uint8_t(x >> 8);
        d[2 + 13] = uint8_t(x);
        d[2 + 14] = uint8_t(y >> 8);
        d[2 + 15] = uint8_t(y);
        return d;
    };
    auto exif = [&](double res, int unit) {
        TIOParams ep;
        ep.EXIFXResolution = ep.EXIFYResolution = res;
        ep.EXIFResolutionUnit = unit;
        std::vector<uint8_t> block = BuildEXIFBlock(ep);
        // The writer always stores inch; patch the unit for the centimetre case.
        return InsertAfterSOI(WithoutSegment(base, 0xE0), Segment(0xE1, block));
    };
    struct {
        const char *Name;
        std::vector<uint8_t> Data;
        int DpiX, DpiY;
    } cases[] = {
        {"jfif dots per cm", jfif(2, 28, 28), 71, 71},
        {"jfif dpi", jfif(1, 300, 150), 300, 150},
        {"jfif aspect only", jfif(0, 1, 1), 1, 1},
        {"no jfif, no exif", WithoutSegment(base, 0xE0), 1, 1},
        {"exif 72 dpi", exif(72, 2), 72, 72},
    };
    for (const auto &c : cases) {
        TIOParams p;
        TPxBitmap bmp;
        ASSERT_FALSE(Decode(c.Data, bmp, p)) << c.Name;
        EXPECT_EQ(p.DpiX, c.DpiX) << c.Name;
        EXPECT_EQ(p.DpiY, c.DpiY) << c.Name;
    }
}

TEST(JpegCodec, ExifCentimetreResolution)
{
    if (!Tool({"sh", "-c", "command -v exiftool >/dev/null"}))
        GTEST_SKIP() << "exiftool missing";
    const TPxBitmap pic = TestPicture(16, 16);
    TIOParams wp;
    const fs::path f = Dir() / "exif_cm.jpg";
    WriteBytes(f, WithoutSegment(Encode(pic, wp), 0xE0));
    ASSERT_TRUE(Tool({"exiftool", "-q", "-overwrite_original", "-n", "-XResolution=28.35", "-YResolution=28.35",
                      "-ResolutionUnit=3", f.string()}));
    TIOParams p;
    TPxBitmap bmp;
    ASSERT_FALSE(ReadFile(f, bmp, p));
    EXPECT_EQ(p.DpiX, 72);
    EXPECT_EQ(p.EXIFResolutionUnit, 3);
    EXPECT_NEAR(p.EXIFXResolution, 28.35, 1e-9);

    // A resolution no int holds once turned into dots per inch still reads.
    ASSERT_TRUE(Tool({"exiftool", "-q", "-overwrite_original", "-n", "-XResolution=2000000000", f.string()}));
    TIOParams huge;
    ASSERT_FALSE(ReadFile(f, bmp, huge));
    EXPECT_EQ(bmp.Width(), 16);
    EXPECT_GT(huge.DpiX, 0);
}

TEST(JpegCodec, MarkersAreKeptAndWrittenBack)
{
    const TPxBitmap pic = TestPicture(16, 16);
    TIOParams wp;
    std::vector<uint8_t> d = Encode(pic, wp);
    // After the writer's JFIF header: a second APP0, a comment, APP3, APP14 (Adobe) and APP15.
    std::vector<uint8_t> extra;
    for (auto seg : {Segment(0xE0, {'J', 'F', 'X', 'X', 0, 0x10}), Segment(0xFE, {'h', 'e', 'l', 'l', 'o'}),
                     Segment(0xE3, {1, 2, 3}), Segment(0xEE, {'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 1}),
                     Segment(0xEF, {9})})
        extra.insert(extra.end(), seg.begin(), seg.end());
    const size_t after = 2 + 2 + ((size_t(d[4]) << 8) | d[5]);
    d.insert(d.begin() + long(after), extra.begin(), extra.end());

    TIOParams p;
    TPxBitmap bmp;
    ASSERT_FALSE(Decode(d, bmp, p));
    const std::vector<uint8_t> kinds = {0xE0, 0xFE, 0xE3, 0xEE, 0xEF};
    ASSERT_EQ(p.JPEGMarkers.GetCount(), int(kinds.size()));
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(p.JPEGMarkers.GetMarkerKind(int(i)), kinds[i]);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(p.JPEGMarkers.GetMarkerData(1)), 5), "hello");

    // Written back in order, Adobe left to the library (none for YCbCr).
    const std::vector<uint8_t> again = Encode(bmp, p);
    TIOParams q;
    TPxBitmap b2;
    ASSERT_FALSE(Decode(again, b2, q));
    const std::vector<uint8_t> back = {0xE0, 0xFE, 0xE3, 0xEF};
    ASSERT_EQ(q.JPEGMarkers.GetCount(), int(back.size()));
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(q.JPEGMarkers.GetMarkerKind(int(i)), back[i]);
    EXPECT_EQ(FindSegment(again, 0xEE), -1);

    // Metadata off: nothing kept.
    TIOParams skip;
    skip.SkipMetadata = true;
    ASSERT_FALSE(Decode(d, b2, skip));
    EXPECT_EQ(skip.JPEGMarkers.GetCount(), 0);
}

TEST(JpegCodec, OversizeMarkerIsDroppedNotFatal)
{
    const TPxBitmap pic = TestPicture(16, 16);
    TIOParams wp;
    std::vector<uint8_t> big(65535, 'x');
    ASSERT_TRUE(wp.JPEGMarkers.AppendMarker(0xE2, big.data(), 65535));
    wp.JPEGMarkers.AppendMarker(0xFE, "kept", 4);
    bool aborted = true;
    const std::vector<uint8_t> d = Encode(pic, wp, &aborted);
    EXPECT_FALSE(aborted);
    TIOParams p;
    TPxBitmap bmp;
    ASSERT_FALSE(Decode(d, bmp, p));
    ASSERT_EQ(p.JPEGMarkers.GetCount(), 1);
    EXPECT_EQ(p.JPEGMarkers.GetMarkerKind(0), 0xFE);
}

TEST(JpegCodec, WriterOptionsReachTheFile)
{
    const TPxBitmap pic = TestPicture(64, 32);
    struct {
        const char *Name;
        uint8_t Subsampling;
        bool Progressive;
        int DpiX;
        const char *Sampling; // as ImageMagick reports it
    } cases[] = {{"444", 0, false, 96, "1x1,1x1,1x1"}, {"422", 1, false, 300, "2x1,1x1,1x1"},
                 {"420 progressive", 2, true, 0, "2x2,1x1,1x1"}};
    for (const auto &c : cases) {
        TIOParams wp;
        wp.JPEGChromaSubsampling = c.Subsampling;
        wp.JPEGProgressive = c.Progressive;
        wp.DpiX = wp.DpiY = c.DpiX;
        const fs::path f = Dir() / (std::string("opts_") + c.Name + ".jpg");
        WriteBytes(f, Encode(pic, wp));
        bool ok = false;
        const std::string info = RunOutput({"identify", "-format", "%[jpeg:sampling-factor] %[interlace] %x", f.string()}, &ok);
        ASSERT_TRUE(ok) << c.Name;
        EXPECT_NE(info.find(c.Sampling), std::string::npos) << c.Name << ": " << info;
        EXPECT_NE(info.find(c.Progressive ? "JPEG" : "None"), std::string::npos) << c.Name << ": " << info;
        const int dpi = c.DpiX ? c.DpiX : kPxDefaultDpi;
        EXPECT_NE(info.find(std::to_string(dpi)), std::string::npos) << c.Name << ": " << info;
        TIOParams p;
        TPxBitmap b;
        ASSERT_FALSE(Decode(ReadBytes(f), b, p));
        EXPECT_EQ(p.JPEGProgressive, c.Progressive);
        EXPECT_EQ(p.DpiX, dpi);
    }
}

// The estimate gives back the quality a file was written with, by cjpeg and by us.
TEST(JpegCodec, QualityEstimateFindsTheWrittenQuality)
{
    const TPxBitmap pic = TestPicture(32, 32);
    for (int q : {25, 40, 50, 65, 75, 85, 90, 95, 100}) {
        const fs::path theirs = CJpeg("q" + std::to_string(q) + ".jpg", pic, {"-quality", std::to_string(q)});
        EXPECT_EQ(EstimateJPEGFileQuality(theirs.string()), q) << "cjpeg " << q;
        TIOParams wp;
        wp.JPEGQuality = q;
        const fs::path ours = Dir() / ("ours_q" + std::to_string(q) + ".jpg");
        WriteBytes(ours, Encode(pic, wp));
        EXPECT_EQ(EstimateJPEGFileQuality(ours.string()), q) << "ours " << q;
        // Both tables on their own say the same.
        std::vector<uint8_t> bytes = ReadBytes(ours);
        TPxReadOnlyMemoryStream m(bytes.data(), bytes.size());
        std::vector<int> each;
        ASSERT_EQ(EstimateDQTQualities(m, each), 2);
        EXPECT_EQ(each[0], q);
        EXPECT_EQ(each[1], q);
    }
    // A file without tables gives 0.
    const fs::path none = Dir() / "no_dqt.jpg";
    WriteBytes(none, {0xFF, 0xD8, 0xFF, 0xFE, 0, 4, 'h', 'i', 0xFF, 0xD9});
    EXPECT_EQ(EstimateJPEGFileQuality(none.string()), 0);
}

TEST(JpegCodec, TransparentPixelsAreFlattenedOntoWhite)
{
    TPxBitmap pic(32, 16);
    pic.Fill(PxRGB(200, 0, 0));
    TPxMask &a = pic.AlphaChannel(255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            a.At(x, y) = 0;
    a.Full = false;
    TIOParams wp;
    wp.JPEGQuality = 95;
    bool aborted = true;
    const std::vector<uint8_t> d = Encode(pic, wp, &aborted);
    ASSERT_FALSE(aborted);
    ASSERT_TRUE(pic.HasAlphaChannel()); // the caller's picture keeps its alpha
    EXPECT_EQ(pic.AlphaChannelPtr()->At(0, 0), 0);
    EXPECT_EQ(pic.GetPixel(0, 0), PxRGB(200, 0, 0));
    TIOParams p;
    TPxBitmap b;
    ASSERT_FALSE(Decode(d, b, p));
    const TRGB left = b.GetPixel(4, 8), right = b.GetPixel(28, 8);
    EXPECT_GT(left.g, 240);
    EXPECT_GT(left.b, 240);
    EXPECT_LT(right.g, 30);
    EXPECT_GT(right.r, 170);
}

TEST(JpegCodec, WriterFailuresAbort)
{
    const TPxBitmap pic = TestPicture(64, 64);
    TIOParams wp;
    TPxMemoryStream full;
    full.SetLimit(300); // a disk that fills up
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    EXPECT_NO_THROW(WriteJPEGImage(full, pic, wp, pr));
    EXPECT_TRUE(abort);

    TPxBitmap empty;
    TPxMemoryStream s;
    abort = false;
    WriteJPEGImage(s, empty, wp, pr);
    EXPECT_TRUE(abort);
    EXPECT_EQ(s.Size(), 0);

    // A 1-bit picture is written from a colour copy.
    TPxBitmap mono(40, 8, px1bit);
    mono.Fill(PxRGB(255, 255, 255));
    abort = false;
    TPxMemoryStream m;
    WriteJPEGImage(m, mono, wp, pr);
    EXPECT_FALSE(abort);
    TIOParams p;
    TPxBitmap b;
    ASSERT_FALSE(Decode(m.Data(), b, p));
    EXPECT_GT(b.GetPixel(20, 4).g, 245);
}

TEST(JpegCodec, ProgressIsReportedAndAbortStopsTheRead)
{
    const TPxBitmap pic = TestPicture(64, 256);
    TIOParams wp;
    const std::vector<uint8_t> d = Encode(pic, wp);
    TPxReadOnlyMemoryStream s(d.data(), d.size());
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    int last = -1, calls = 0;
    pr.Fn = [&](TPicIO *, int per) {
        last = per;
        if (++calls == 10)
            abort = true; // the user cancels
    };
    TIOParams p;
    TPxBitmap b;
    ReadJPEGImage(s, nullptr, b, p, pr, false, false, true, false, false);
    EXPECT_TRUE(abort);
    EXPECT_EQ(calls, 10);
    EXPECT_LT(last, 100);
    EXPECT_TRUE(b.Empty());
}

TEST(JpegCodec, StartAndLengthOfAnEmbeddedJpeg)
{
    const TPxBitmap pic = TestPicture(16, 16);
    TIOParams wp;
    const std::vector<uint8_t> jpg = Encode(pic, wp);
    std::vector<uint8_t> d(37, 0);
    d.insert(d.end(), jpg.begin(), jpg.end());
    d.insert(d.end(), {1, 2, 3, 4, 5});
    TPxReadOnlyMemoryStream s(d.data(), d.size());
    s.Seek(5, TPxSeekOrigin::Begin);
    EXPECT_EQ(FindJPEGStart(s), 37);
    EXPECT_EQ(s.Position(), 5);
    s.Seek(37, TPxSeekOrigin::Begin);
    EXPECT_EQ(GetJPEGStreamLength(s), int64_t(jpg.size()));
    EXPECT_EQ(s.Position(), 37);
    // Without an end marker the length runs to the end of the stream.
    TPxReadOnlyMemoryStream cut(jpg.data(), jpg.size() - 2);
    EXPECT_EQ(GetJPEGStreamLength(cut), int64_t(jpg.size() - 2));
}

// Through the component: what we save opens in ImageMagick, and exiftool reads the EXIF,
// IPTC and comment we wrote.
TEST(JpegCodec, SavedFileCarriesMetadataForExiftool)
{
    if (!Tool({"sh", "-c", "command -v exiftool >/dev/null"}))
        GTEST_SKIP() << "exiftool missing";
    TPxBitmap pic = TestPicture(80, 60);
    TPicIO io(&pic);
    io.Params.EXIFPresent = true;
    io.Params.EXIFMake = "Brisklane";
    io.Params.EXIFModel = "Capture 1";
    io.Params.EXIFArtist = "Tester";
    io.Params.EXIFDateTime = "2026:12:27 10:11:12";
    io.Params.EXIFUserCommentCode = std::string("ASCII\0\0\0", 8);
    io.Params.EXIFUserComment = "screen shot";
    io.Params.SetEXIFOrientation(1);
    io.Params.EXIFXPTitle = u"\u6807\u9898";
    io.Params.IPTCInfo.AddRecord(2, 120, 7, "caption");
    io.Params.IPTCInfo.AddRecord(2, 25, 4, "blue");
    io.Params.IPTCInfo.AddRecord(2, 25, 5, "green");
    io.Params.JPEGMarkers.AppendMarker(0xFE, "made here", 9);
    io.Params.JPEGQuality = 90;
    const std::string f = Path("with_meta.jpg");
    io.SaveToFile(f);
    ASSERT_FALSE(io.Aborting);

    bool ok = false;
    const std::string out = RunOutput({"exiftool", "-S", "-Make", "-Model", "-Artist", "-ModifyDate", "-UserComment",
                                       "-XPTitle", "-Caption-Abstract", "-Keywords", "-Comment", "-ExifImageWidth",
                                       "-Orientation", f},
                                      &ok);
    ASSERT_TRUE(ok);
    for (const char *want : {"Make: Brisklane", "Model: Capture 1", "Artist: Tester", "ModifyDate: 2026:12:27 10:11:12",
                             "UserComment: screen shot", "XPTitle: \u6807\u9898", "Caption-Abstract: caption",
                             "Keywords: blue, green", "Comment: made here", "ExifImageWidth: 80",
                             "Orientation: Horizontal (normal)"})
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
    const std::string warn = RunOutput({"exiftool", "-S", "-Warning", "-Error", f});
    EXPECT_EQ(warn, "") << warn;
    EXPECT_GT(Psnr(Magick(f), pic), 27);

    // And we read our own file back the same.
    TPxBitmap back;
    TPicIO rd(&back);
    rd.LoadFromFile(f);
    ASSERT_FALSE(rd.Aborting);
    EXPECT_EQ(rd.Params.EXIFMake, "Brisklane");
    EXPECT_EQ(rd.Params.EXIFUserComment, "screen shot");
    EXPECT_EQ(rd.Params.EXIFXPTitle, u"\u6807\u9898");
    ASSERT_EQ(rd.Params.IPTCInfo.GetCount(), 3);
    EXPECT_EQ(rd.Params.IPTCInfo.GetDataSet(2), 25);
    EXPECT_EQ(back.Width(), 80);
}

TEST(JpegCodec, TooLargeMetadataDoesNotFailTheSave)
{
    TPxBitmap pic = TestPicture(32, 32);
    TPicIO io(&pic);
    std::vector<uint8_t> caption(40000, 'c');
    io.Params.IPTCInfo.AddRecord(2, 120, int(caption.size()), caption.data());
    io.Params.IPTCInfo.AddRecord(2, 122, int(caption.size()), caption.data());
    io.Params.EXIFPresent = true;
    io.Params.EXIFUserComment.assign(70000, 'u');
    io.Params.EXIFMake = "Big";
    const std::string f = Path("oversize_meta.jpg");
    io.SaveToFile(f);
    ASSERT_FALSE(io.Aborting);
    TPxBitmap back;
    TPicIO rd(&back);
    rd.LoadFromFile(f);
    ASSERT_FALSE(rd.Aborting);
    EXPECT_EQ(back.Width(), 32);
    EXPECT_EQ(rd.Params.IPTCInfo.GetCount(), 0);
    EXPECT_FALSE(rd.Params.EXIFPresent);
}

namespace {
// Splits a JPEG into a tables-only datastream (SOI, DQT, DHT, EOI) and the abbreviated image
// without them, as TIFF files keep them.
void SplitTables(const std::vector<uint8_t> &d, std::vector<uint8_t> &tables, std::vector<uint8_t> &image)
{
    tables = {0xFF, 0xD8};
    image = {0xFF, 0xD8};
    size_t i = 2;
    while (i + 4 <= d.size() && d[i] == 0xFF && d[i + 1] != 0xDA) {
        const size_t len = 2 + ((size_t(d[i + 2]) << 8) | d[i + 3]);
        std::vector<uint8_t> &to = d[i + 1] == 0xDB || d[i + 1] == 0xC4 ? tables : image;
        to.insert(to.end(), d.begin() + long(i), d.begin() + long(i + len));
        i += len;
    }
    image.insert(image.end(), d.begin() + long(i), d.end());
    tables.insert(tables.end(), {0xFF, 0xD9});
}
} // namespace

// The TIFF reader's uses: tables kept apart from the image, YCbCr rows left as they are,
// and plain (not Adobe-inverted) CMYK samples.
TEST(JpegCodec, TablesStreamRawYCbCrAndPlainCmyk)
{
    const TPxBitmap pic = TestPicture(48, 32, false);
    TIOParams wp;
    wp.JPEGQuality = 95;
    const std::vector<uint8_t> whole = Encode(pic, wp);
    std::vector<uint8_t> tables, image;
    SplitTables(whole, tables, image);
    ASSERT_GT(tables.size(), 100u);
    TPxBitmap ref;
    TIOParams rp;
    ASSERT_FALSE(Decode(whole, ref, rp));

    auto read = [](const std::vector<uint8_t> &img, const std::vector<uint8_t> *tbl, TPxBitmap &out, bool raw,
                   bool invert) {
        TPxReadOnlyMemoryStream s(img.data(), img.size());
        TPxReadOnlyMemoryStream t(tbl ? tbl->data() : nullptr, tbl ? tbl->size() : 0);
        bool abort = false;
        TPxProgressRec pr = PxSilentProgress(&abort);
        TIOParams p;
        ReadJPEGImage(s, tbl ? &t : nullptr, out, p, pr, false, raw, false, invert, false);
        return !abort;
    };
    TPxBitmap viaTables;
    ASSERT_TRUE(read(image, &tables, viaTables, false, false));
    EXPECT_EQ(PxCountDiff(viaTables, ref), 0);
    TPxBitmap noTables;
    EXPECT_FALSE(read(image, nullptr, noTables, false, false)); // the image alone has no tables

    // Raw YCbCr: a flat colour comes out as its Y, Cb, Cr bytes.
    TPxBitmap flat(16, 16);
    flat.Fill(PxRGB(200, 100, 50));
    const std::vector<uint8_t> flatJpg = Encode(flat, wp);
    TPxBitmap raw;
    ASSERT_TRUE(read(flatJpg, nullptr, raw, true, false));
    const uint8_t *px = raw.Scanline(8) + 8 * 3;
    const double y = 0.299 * 200 + 0.587 * 100 + 0.114 * 50;
    EXPECT_NEAR(px[0], y, 2);
    EXPECT_NEAR(px[1], 128 + (50 - y) * 0.564, 2);
    EXPECT_NEAR(px[2], 128 + (200 - y) * 0.713, 2);

    // CMYK: our file stores inverted samples; read as plain ones the colours invert.
    TIOParams cp;
    cp.JPEGColorSpace = 3;
    cp.JPEGQuality = 95;
    const std::vector<uint8_t> cmyk = Encode(flat, cp);
    TPxBitmap adobe, plain;
    ASSERT_TRUE(read(cmyk, nullptr, adobe, false, false));
    ASSERT_TRUE(read(cmyk, nullptr, plain, false, true));
    const TRGB a = adobe.GetPixel(8, 8), b = plain.GetPixel(8, 8);
    EXPECT_NEAR(a.r, 200, 4);
    EXPECT_NEAR(a.g, 100, 4);
    EXPECT_NEAR(a.b, 50, 4);
    EXPECT_NE(a, b);
}
