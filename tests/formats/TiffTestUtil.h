#pragma once
// Helpers of the TIFF tests: running the reference tools with an argument vector, reading
// their PPM output, and files in a temporary folder.

#include "formats/IOParams.h"
#include "formats/TiffReader.h"
#include "formats/TiffWriter.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tifftest {

// Runs a program; stdout goes to `out` when given. True when it exited with 0.
inline bool RunTool(const std::vector<std::string> &args, const std::string &out = {})
{
    pid_t pid = fork();
    if (pid == 0) {
        int devnull = open("/dev/null", O_WRONLY);
        if (!out.empty()) {
            int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(fd, 1);
        } else {
            dup2(devnull, 1);
        }
        dup2(devnull, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline std::vector<uint8_t> ReadFile(const std::string &name)
{
    std::ifstream f(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

inline void WriteFile(const std::string &name, const std::vector<uint8_t> &b)
{
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

// A binary PPM (P6, maxval 255) as a 24-bit bitmap; empty on anything else.
inline TPxBitmap ReadPPM(const std::string &name)
{
    TPxBitmap b;
    std::vector<uint8_t> d = ReadFile(name);
    size_t pos = 0;
    auto token = [&]() {
        while (pos < d.size()) {
            if (d[pos] == '#') {
                while (pos < d.size() && d[pos] != '\n')
                    ++pos;
            } else if (std::isspace(d[pos])) {
                ++pos;
            } else {
                break;
            }
        }
        std::string t;
        while (pos < d.size() && !std::isspace(d[pos]))
            t += char(d[pos++]);
        return t;
    };
    if (token() != "P6")
        return b;
    int w = std::atoi(token().c_str()), h = std::atoi(token().c_str()), mx = std::atoi(token().c_str());
    ++pos;
    if (mx != 255 || w <= 0 || h <= 0 || d.size() < pos + size_t(w) * size_t(h) * 3)
        return b;
    b.Allocate(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *p = &d[pos + (size_t(y) * size_t(w) + size_t(x)) * 3];
            b.Row24(y)[x] = PxRGB(p[0], p[1], p[2]);
        }
    return b;
}

// ImageMagick's reading of one page, as 8-bit RGB.
inline TPxBitmap MagickPage(const std::string &tif, int page, const std::string &dir)
{
    std::string out = dir + "/magick.ppm";
    if (!RunTool({"convert", tif + "[" + std::to_string(page) + "]", "-alpha", "off", "-depth", "8", "ppm:" + out}))
        return {};
    return ReadPPM(out);
}

// Largest channel difference over all pixels; -1 when the sizes differ.
inline int MaxDiff(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return -1;
    int m = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            TRGB p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            m = std::max({m, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    return m;
}

struct TTempDir {
    std::string Path;
    TTempDir()
    {
        char t[] = "/tmp/blc-tiff-XXXXXX";
        Path = mkdtemp(t);
    }
    ~TTempDir() { std::filesystem::remove_all(Path); }
    std::string operator/(const std::string &n) const { return Path + "/" + n; }
};

// Reads page `index` of a TIFF file with the codec; `aborted` tells the outcome.
inline TPxBitmap ReadTiff(const std::string &file, int index, bool &aborted, TIOParams *params = nullptr,
                          int *pages = nullptr)
{
    TIOParams own;
    TIOParams &p = params ? *params : own;
    p.TIFFImageIndex = index;
    TPxFileStream s(file, TPxFileMode::OpenRead);
    aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    TPxBitmap b;
    int n = ReadTIFFImage(&b, s, &p, pr, false);
    if (pages)
        *pages = n;
    return b;
}

inline bool WriteTiff(const std::string &file, const TPxBitmap &b, TIOParams &p)
{
    TPxFileStream s(file, TPxFileMode::Create);
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    WriteTIFFImage(s, false, &b, p, pr);
    s.Close();
    return !aborted;
}

// Sets value `index` of a SHORT or LONG tag of the first directory, wherever it is stored
// (inline or out of line, either byte order). False when the tag is not there.
inline bool PatchTiffTag(std::vector<uint8_t> &f, uint16_t tag, uint32_t index, uint32_t value)
{
    if (f.size() < 8)
        return false;
    const bool intel = f[0] == 'I';
    auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint32_t(f[at + size_t(intel ? i : n - 1 - i)]) << (8 * i);
        return v;
    };
    auto put = [&](size_t at, int n, uint32_t v) {
        for (int i = 0; i < n; ++i)
            f[at + size_t(intel ? i : n - 1 - i)] = uint8_t(v >> (8 * i));
    };
    const size_t ifd = get(4, 4);
    if (ifd + 2 > f.size())
        return false;
    const uint32_t n = get(ifd, 2);
    for (uint32_t i = 0; i < n && ifd + 2 + (i + 1) * 12 <= f.size(); ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        if (get(e, 2) != tag)
            continue;
        const uint32_t type = get(e + 2, 2), count = get(e + 4, 4);
        const int size = type == 3 ? 2 : type == 4 ? 4 : 0;
        if (!size || index >= count)
            return false;
        const size_t at = uint64_t(count) * uint64_t(size) <= 4 ? e + 8 : get(e + 8, 4);
        if (at + (index + 1) * size_t(size) > f.size())
            return false;
        put(at + index * size_t(size), size, value);
        return true;
    }
    return false;
}

// The count and the stored place of a tag of the first directory (0, 0 when absent).
inline std::pair<uint32_t, size_t> TiffTagPlace(const std::vector<uint8_t> &f, uint16_t tag)
{
    const bool intel = f[0] == 'I';
    auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v |= uint32_t(f[at + size_t(intel ? i : n - 1 - i)]) << (8 * i);
        return v;
    };
    const size_t ifd = get(4, 4);
    const uint32_t n = get(ifd, 2);
    for (uint32_t i = 0; i < n; ++i) {
        const size_t e = ifd + 2 + size_t(i) * 12;
        if (get(e, 2) == tag)
            return {get(e + 4, 4), e + 8};
    }
    return {0, 0};
}

// A picture with flat areas, a gradient and a few hard edges.
inline TPxBitmap Picture(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t r = uint8_t(x * 255 / std::max(1, w - 1)), g = uint8_t(y * 255 / std::max(1, h - 1));
            uint8_t bl = uint8_t(((x / 16 + y / 16) % 2) ? 200 : 40);
            if (x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2)
                r = g = bl = 255;
            b.Row24(y)[x] = PxRGB(r, g, bl);
        }
    return b;
}

} // namespace tifftest
