#pragma once
// Shared by the format tests: running the reference tools, temporary folders, pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "formats/PicIO.h"

#include <zlib.h>

extern char **environ;

namespace iotest {

// Runs a tool with an argument vector; stdout goes to `out` when given. Returns the exit code.
inline int RunTool(const std::vector<std::string> &argv, std::string *out = nullptr)
{
    std::vector<char *> a;
    for (const std::string &s : argv)
        a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    int pipeFd[2] = {-1, -1};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (out) {
        if (pipe(pipeFd) != 0)
            return -1;
        posix_spawn_file_actions_adddup2(&fa, pipeFd[1], 1);
        posix_spawn_file_actions_addclose(&fa, pipeFd[0]);
    } else {
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    int rc = posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (out) {
        close(pipeFd[1]);
        if (rc == 0) {
            char buf[4096];
            ssize_t n;
            while ((n = read(pipeFd[0], buf, sizeof buf)) > 0)
                out->append(buf, size_t(n));
        }
        close(pipeFd[0]);
    }
    if (rc != 0)
        return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

class TTempDir {
public:
    explicit TTempDir(const char *tag)
    {
        std::string t = (std::filesystem::temp_directory_path() / (std::string("blc_") + tag + "_XXXXXX")).string();
        std::vector<char> b(t.begin(), t.end());
        b.push_back(0);
        Path = mkdtemp(b.data());
    }
    ~TTempDir() { std::filesystem::remove_all(Path); }
    std::string operator/(const std::string &n) const { return (Path / n).string(); }
    std::filesystem::path Path;
};

inline std::vector<uint8_t> Slurp(const std::string &p)
{
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

inline void Spit(const std::string &p, const std::vector<uint8_t> &d)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char *>(d.data()), std::streamsize(d.size()));
}

// A colourful picture with `colours` distinct values at most (0: many).
inline TPxBitmap Picture(int w, int h, int colours = 0, uint32_t seed = 1)
{
    TPxBitmap b(w, h);
    uint32_t s = seed;
    auto rnd = [&] {
        s = s * 1103515245u + 12345u;
        return (s >> 16) & 0x7FFF;
    };
    std::vector<TRGB> pal;
    for (int i = 0; i < colours; ++i)
        pal.push_back(PxRGB(uint8_t(rnd()), uint8_t(rnd()), uint8_t(rnd())));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = colours ? pal[size_t((x / 3 + y * 7 + int(rnd() % 3)) % colours)]
                                    : PxRGB(uint8_t(x * 255 / std::max(1, w - 1)), uint8_t(y * 255 / std::max(1, h - 1)),
                                            uint8_t(rnd()));
    return b;
}

// Binary PPM / PGM, the exchange format with the reference tools.
inline void WritePPM(const std::string &p, const TPxBitmap &b)
{
    std::string head = "P6\n" + std::to_string(b.Width()) + " " + std::to_string(b.Height()) + "\n255\n";
    std::vector<uint8_t> d(head.begin(), head.end());
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            TRGB c = b.GetPixel(x, y);
            d.insert(d.end(), {c.r, c.g, c.b});
        }
    Spit(p, d);
}

// Reads a P6 or P5 file written by the tools (8-bit).
inline bool ReadPNM(const std::string &p, TPxBitmap &b)
{
    std::vector<uint8_t> d = Slurp(p);
    size_t i = 0;
    auto token = [&]() {
        while (i < d.size() && (isspace(d[i]) || d[i] == '#')) {
            if (d[i] == '#')
                while (i < d.size() && d[i] != '\n')
                    ++i;
            else
                ++i;
        }
        std::string t;
        while (i < d.size() && !isspace(d[i]))
            t += char(d[i++]);
        return t;
    };
    std::string magic = token();
    int w = std::stoi(token()), h = std::stoi(token()), max = std::stoi(token());
    ++i;
    if ((magic != "P6" && magic != "P5") || max != 255)
        return false;
    const int ch = magic == "P6" ? 3 : 1;
    if (d.size() < i + size_t(w) * size_t(h) * size_t(ch))
        return false;
    b.Allocate(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t *q = &d[i + (size_t(y) * size_t(w) + size_t(x)) * size_t(ch)];
            b.Row24(y)[x] = ch == 3 ? PxRGB(q[0], q[1], q[2]) : PxRGB(q[0], q[0], q[0]);
        }
    return true;
}

// Largest channel difference between two pictures of one size (-1 when sizes differ).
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

// Appends a PNG chunk (length, type, data, CRC) to `png`.
inline void PngChunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data)
{
    const uint32_t n = uint32_t(data.size());
    png.insert(png.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    const uint32_t c = uint32_t(crc32(0, body.data(), uInt(body.size())));
    png.insert(png.end(), {uint8_t(c >> 24), uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
}

// What ImageMagick decodes from a file, as 8-bit colour.
inline bool MagickPixels(const std::string &file, TPxBitmap &out, const TTempDir &dir)
{
    std::string ppm = dir / "magick_out.ppm";
    if (RunTool({"convert", file, "-alpha", "off", "-depth", "8", "ppm:" + ppm}) != 0)
        return false;
    return ReadPNM(ppm, out);
}

// ImageMagick's alpha of a file as a grey picture.
inline bool MagickAlpha(const std::string &file, TPxBitmap &out, const TTempDir &dir)
{
    std::string pgm = dir / "magick_alpha.pgm";
    if (RunTool({"convert", file, "-alpha", "extract", "-depth", "8", "pgm:" + pgm}) != 0)
        return false;
    return ReadPNM(pgm, out);
}

} // namespace iotest
