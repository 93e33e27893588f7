#pragma once
// Test helpers: PPM/PGM exchange with the reference tools, running them without a shell,
// synthetic pictures and PSNR.

#include "platform/bitmap/PxBitmap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace imgtest {

inline std::filesystem::path TempDir()
{
    static std::filesystem::path dir = [] {
        char tmpl[] = "/tmp/blc_imaging_XXXXXX";
        const char *d = mkdtemp(tmpl);
        return std::filesystem::path(d ? d : "/tmp");
    }();
    return dir;
}

inline bool WritePpm(const std::filesystem::path &path, const TPxBitmap &bmp)
{
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << bmp.Width() << " " << bmp.Height() << "\n255\n";
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            TRGB c = bmp.GetPixel(x, y);
            char px[3] = {char(c.r), char(c.g), char(c.b)};
            f.write(px, 3);
        }
    return bool(f);
}

inline bool WritePgmAlpha(const std::filesystem::path &path, const TPxMask &m)
{
    std::ofstream f(path, std::ios::binary);
    f << "P5\n" << m.Width << " " << m.Height << "\n255\n";
    f.write(reinterpret_cast<const char *>(m.Data.data()), std::streamsize(m.Data.size()));
    return bool(f);
}

// Reads binary P6 (or P5 into grey colour); empty bitmap on any error.
inline TPxBitmap ReadPnm(const std::filesystem::path &path)
{
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    f >> magic;
    auto skip = [&f] {
        while (f && (f.peek() == '#' || std::isspace(f.peek()))) {
            if (f.peek() == '#') {
                std::string line;
                std::getline(f, line);
            } else {
                f.get();
            }
        }
    };
    skip();
    f >> w;
    skip();
    f >> h;
    skip();
    f >> maxv;
    f.get();
    if (!f || (magic != "P6" && magic != "P5") || w <= 0 || h <= 0 || maxv != 255)
        return {};
    TPxBitmap bmp(w, h, px24bit);
    const int n = magic == "P6" ? 3 : 1;
    std::vector<unsigned char> row(size_t(w) * n);
    for (int y = 0; y < h; ++y) {
        f.read(reinterpret_cast<char *>(row.data()), std::streamsize(row.size()));
        if (!f)
            return {};
        for (int x = 0; x < w; ++x)
            bmp.Row24(y)[x] = n == 3 ? PxRGB(row[x * 3], row[x * 3 + 1], row[x * 3 + 2])
                                     : PxRGB(row[x], row[x], row[x]);
    }
    return bmp;
}

// Runs a program with an argument vector; true when it exited with 0.
inline bool RunTool(const std::vector<std::string> &args)
{
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// True when the program is on PATH.
inline bool HaveTool(const std::string &name)
{
    const char *path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string file = dirs.substr(start, end - start) + "/" + name;
        if (access(file.c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// A smooth picture with some detail: gradients, a ring pattern and a few hard edges.
inline TPxBitmap TestPicture(int w, int h, bool hardEdges = true)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            double fx = double(x) / w, fy = double(y) / h;
            double ring = 0.5 + 0.5 * std::sin(std::hypot(fx - 0.5, fy - 0.5) * 40.0);
            int r = int(255 * fx);
            int g = int(255 * ring);
            int bl = int(255 * fy);
            if (hardEdges && x > w / 3 && x < w / 2 && y > h / 3 && y < h / 2)
                r = g = bl = 20;
            b.Row24(y)[x] = PxRGB(uint8_t(r), uint8_t(g), uint8_t(bl));
        }
    return b;
}

// PSNR in dB over the rectangle [x0, x0 + w) x [y0, y0 + h) of both pictures (same offsets).
inline double Psnr(const TPxBitmap &a, const TPxBitmap &b, int x0, int y0, int w, int h, int bx0 = -1,
                   int by0 = -1)
{
    if (bx0 < 0) {
        bx0 = x0;
        by0 = y0;
    }
    double se = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TRGB p = a.GetPixel(x0 + x, y0 + y), q = b.GetPixel(bx0 + x, by0 + y);
            se += (p.r - q.r) * (p.r - q.r) + (p.g - q.g) * (p.g - q.g) + (p.b - q.b) * (p.b - q.b);
        }
    double mse = se / (3.0 * w * h);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

inline double Psnr(const TPxBitmap &a, const TPxBitmap &b) { return Psnr(a, b, 0, 0, a.Width(), a.Height()); }


inline int PxCountDiff(const TPxBitmap &a, const TPxBitmap &b)
{
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            n += !(a.GetPixel(x, y) == b.GetPixel(x, y));
    return n;
}

} // namespace imgtest
