// Tiny files that claim huge pictures fail before the picture is allocated: what a reader
// may allocate follows what the file can hold.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include "formats/PicIO.h"
#include "tests/formats/TiffBuilder.h"

namespace {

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

void Chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data)
{
    const uint32_t n = uint32_t(data.size());
    png.insert(png.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t c = uint32_t(crc32(0, body.data(), uInt(body.size())));
    png.insert(png.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
}

// An interlaced 16-bit RGB PNG of `w` x `h` whose data is a few zero bytes.
std::vector<uint8_t> TinyPng(uint32_t w, uint32_t h)
{
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    Chunk(png, "IHDR",
          {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24), uint8_t(h >> 16),
           uint8_t(h >> 8), uint8_t(h), 16, 2, 0, 0, 1});
    std::vector<uint8_t> raw(4096, 0), z(8192);
    uLongf zn = uLongf(z.size());
    compress2(z.data(), &zn, raw.data(), uLong(raw.size()), 9);
    z.resize(zn);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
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
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_LT(c.File.size(), 1024u);
        EXPECT_EQ(ReadInChild(c.File, c.Type), 0);
    }
}
