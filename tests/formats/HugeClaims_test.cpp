// Tiny files that claim huge pictures fail before the picture is allocated: what a reader
// may allocate follows what the file can hold.
#include <gtest/gtest.h>

#include <array>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "formats/PicIO.h"
#include "io_tools.h"
#include "tests/formats/TiffBuilder.h"

namespace {

using iotest::PngChunk;

// A page of `w` x `h` 8-bit grey with one strip of a few bytes.
std::vector<uint8_t> TinyTiff(uint32_t w, uint32_t h, uint16_t compression, const std::vector<uint8_t> &strip)
{
    TTiffBuilder b(true);
    const uint32_t at = b.Here();
    b.Append(strip.data(), strip.size());
    b.Long(256, {w});
    b.Long(257, {h});
    b.Short(258, {8});
    b.Short(259, {compression});
    b.Short(262, {1});
    b.Long(273, {at});
    b.Short(277, {1});
    b.Long(279, {uint32_t(strip.size())});
    b.Set32(4, b.Directory());
    return b.Bytes;
}

// An interlaced 16-bit RGB PNG of `w` x `h` whose data is a few zero bytes.
std::vector<uint8_t> TinyPng(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    PngChunk(png, "IHDR",
          {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24), uint8_t(h >> 16),
           uint8_t(h >> 8), uint8_t(h), 16, 2, 0, 0, 1});
    std::vector<uint8_t> raw(4096, 0), z(8192);
    uLongf zn = uLongf(z.size());
    compress2(z.data(), &zn, raw.data(), uLong(raw.size()), 9);
    z.resize(zn);
    PngChunk(png, "IDAT", z);
    PngChunk(png, "IEND", {});
    return png;
}

// A PCX header of `w` x `h` (8 bits, `planes` planes, RLE or not) and `data` bytes of runs.
std::vector<uint8_t> TinyPcx(int w, int h, int planes, bool rle, size_t data)
{
    std::vector<uint8_t> f(128, 0);
    f[0] = 0x0A;
    f[1] = 5;
    f[2] = rle ? 1 : 0;
    f[3] = 8;
    f[8] = uint8_t((w - 1) & 0xFF);
    f[9] = uint8_t((w - 1) >> 8);
    f[10] = uint8_t((h - 1) & 0xFF);
    f[11] = uint8_t((h - 1) >> 8);
    f[65] = uint8_t(planes);
    f[66] = uint8_t(w & 0xFF);
    f[67] = uint8_t(w >> 8);
    for (size_t i = 0; i < data; i += 2)
        f.insert(f.end(), {0xFF, 0x93}); // runs of 63
    return f;
}

// A JPEG of `w` x `h` claiming `claimW` x `claimH` in its frame header: made progressive by
// our writer, or with one scan a component by cjpeg (a sequential file of several scans).
std::vector<uint8_t> TinyJpeg(bool progressive, int claimW, int claimH)
{
    const int w = 16, h = 16;
    TPxBitmap b = iotest::Picture(w, h);
    std::vector<uint8_t> f;
    if (progressive) {
        TPicIO io(&b);
        io.Params.JPEGProgressive = true;
        TPxMemoryStream s;
        io.SaveToStreamJPEG(s);
        EXPECT_FALSE(io.Aborting);
        f = s.Data();
    } else {
        iotest::TTempDir dir("hugejpeg");
        iotest::WritePPM(dir / "s.ppm", b);
        iotest::Spit(dir / "scans", {'0', ';', '1', ';', '2', ';'});
        EXPECT_EQ(iotest::RunTool({"cjpeg", "-scans", dir / "scans", "-outfile", dir / "s.jpg", dir / "s.ppm"}), 0);
        f = iotest::Slurp(dir / "s.jpg");
    }
    // The frame header: FF C0..C2, length, precision, height, width.
    for (size_t i = 2; i + 9 < f.size(); ++i)
        if (f[i] == 0xFF && f[i + 1] >= 0xC0 && f[i + 1] <= 0xC2) {
            f[i + 5] = uint8_t(claimH >> 8);
            f[i + 6] = uint8_t(claimH);
            f[i + 7] = uint8_t(claimW >> 8);
            f[i + 8] = uint8_t(claimW);
            return f;
        }
    ADD_FAILURE() << "no frame header";
    return f;
}

// A GIF on a screen of `screenW` x `screenH` with black and grey and the given frames (left,
// top, width, height), each coded as one grey pixel and three black ones (more than a frame
// of one pixel holds).
std::vector<uint8_t> TinyGif(int screenW, int screenH, const std::vector<std::array<int, 4>> &frames)
{
    std::vector<uint8_t> f = {'G', 'I', 'F', '8', '9', 'a'};
    auto put16 = [&f](int v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)}); };
    put16(screenW);
    put16(screenH);
    f.insert(f.end(), {0x80, 0, 0, 0, 0, 0, 128, 128, 128});
    for (const auto &r : frames) {
        f.push_back(',');
        for (int v : r)
            put16(v);
        // Code size 2, least significant bit first: clear (4), indices 1, 0, 0 in three bits,
        // 0 and the end (5) in four (the table has reached 8 entries).
        f.insert(f.end(), {0 /* no local table */, 2, 3, 0x0C, 0x00, 0x05, 0});
    }
    f.push_back(';');
    return f;
}

// Reads in a child process; 0 when the read failed and the child grew by less than 150 MB,
// 1 when the read succeeded, 2 when it took more memory than that.
int ReadInChild(const std::vector<uint8_t> &file, TPxFileType type)
{
    const pid_t pid = fork();
    if (pid == 0) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        TPxReadOnlyMemoryStream s(file.data(), file.size());
        TPxBitmap b;
        TPicIO io(&b);
        io.LoadFromStreamFormat(s, type);
        getrusage(RUSAGE_SELF, &after);
        if (!io.Aborting)
            _exit(1);
        _exit(after.ru_maxrss - before.ru_maxrss > 150 * 1024 ? 2 : 0);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

} // namespace

TEST(HugeClaims, TinyFilesFailBeforeTheBigAllocation)
{
    struct TCase {
        const char *Name;
        std::vector<uint8_t> File;
        TPxFileType Type;
    } cases[] = {
        {"TIFF 200,000,000 x 1, 8 bytes", TinyTiff(200'000'000, 1, 1, std::vector<uint8_t>(8, 7)), pxftTIFF},
        {"TIFF 20,000 x 10,000 PackBits, 4 bytes", TinyTiff(20'000, 10'000, 32773, {0x81, 0, 0x81, 0}), pxftTIFF},
        {"TIFF 20,000 x 10,000 deflate, 40 bytes", TinyTiff(20'000, 10'000, 8, std::vector<uint8_t>(40, 0)), pxftTIFF},
        {"interlaced 16-bit PNG 10,000 x 10,000", TinyPng(10'000, 10'000), pxftPNG},
        {"PCX 24-bit RLE 12,000 x 12,000, 600 bytes", TinyPcx(12'000, 12'000, 3, true, 600), pxftPCX},
        {"PCX 24-bit plain 12,000 x 12,000, 600 bytes", TinyPcx(12'000, 12'000, 3, false, 600), pxftPCX},
        {"progressive JPEG 14,142 x 14,142", TinyJpeg(true, 14'142, 14'142), pxftJPEG},
        {"JPEG of three sequential scans 14,142 x 14,142", TinyJpeg(false, 14'142, 14'142), pxftJPEG},
        {"GIF frame 14,142 x 14,142, 36 bytes", TinyGif(14'142, 14'142, {{0, 0, 14'142, 14'142}}), pxftGIF},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.File.size(), 1024u);
        EXPECT_EQ(ReadInChild(c.File, c.Type), 0);
    }
}

// A screen is no picture of its own: beyond what the file's data could paint, the frames on
// it make the screen, each at its place; frames placed far out on it are refused. A screen
// in proportion stays whole.
TEST(HugeClaims, GifScreenOutOfProportionShrinksToItsFrames)
{
    struct TCase {
        const char *Name;
        std::vector<uint8_t> File;
        int Width, Height; // 0: refused
    } cases[] = {
        {"two dots on a screen of 14,142 x 14,142", TinyGif(14'142, 14'142, {{0, 0, 1, 1}, {5, 3, 2, 2}}), 7, 5},
        {"two dots on a screen of 60 x 40", TinyGif(60, 40, {{0, 0, 1, 1}, {5, 3, 2, 2}}), 60, 40},
        {"a dot far out on a screen of 14,142 x 14,142", TinyGif(14'142, 14'142, {{0, 0, 1, 1}, {14'000, 14'000, 1, 1}}), 0, 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.File.size(), 100u);
        const pid_t pid = fork();
        if (pid == 0) {
            rusage before{}, after{};
            getrusage(RUSAGE_SELF, &before);
            TPxReadOnlyMemoryStream s(c.File.data(), c.File.size());
            TPxBitmap b;
            TPicIO io(&b);
            io.Params.GIFImageIndex = 1;
            io.LoadFromStreamFormat(s, pxftGIF);
            getrusage(RUSAGE_SELF, &after);
            if (after.ru_maxrss - before.ru_maxrss > 150 * 1024)
                _exit(2);
            if (io.Aborting)
                _exit(c.Width == 0 ? 0 : 3);
            if (c.Width == 0 || b.Width() != c.Width || b.Height() != c.Height || !b.HasAlphaChannel())
                _exit(4);
            // Both frames' pixels at their places.
            const TPxMask &a = *b.AlphaChannelPtr();
            const TRGB grey = PxRGB(128, 128, 128), black = PxRGB(0, 0, 0);
            _exit(b.GetPixel(0, 0) == grey && b.GetPixel(5, 3) == grey && b.GetPixel(6, 4) == black &&
                          a.At(0, 0) == 255 && a.At(5, 3) == 255 && a.At(6, 4) == 255
                      ? 0
                      : 5);
        }
        int st = 0;
        waitpid(pid, &st, 0);
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 0);
    }
}
