// The whole-process side of the compare scripts: `PROGRAM --file OP IN OUT [ARG...]` reads
// IN, runs one operation on it as the benchmark does in memory, writes OUT and exits, so
// that our run and the peer tool's run are the same kind of thing (a process that reads
// one file and writes one). Binary PPM in and out: both sides read and write the same
// uncompressed files; any other name goes through the image I/O component, by its type.
#pragma once

#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "platform/bitmap/PxBitmap.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace benchfile {

inline bool EndsWith(const std::string &s, const char *tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// A binary PPM (maxval 255), mapped and copied a row at a time with red and blue swapped.
inline bool ReadPpm(const std::string &path, TPxBitmap &b)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || fstat(fd, &st) != 0 || st.st_size < 16) {
        if (fd >= 0)
            close(fd);
        return false;
    }
    const size_t size = size_t(st.st_size);
    void *m = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    close(fd);
    if (m == MAP_FAILED)
        return false;
    const auto *file = static_cast<const uint8_t *>(m);
    int w = 0, h = 0, maxv = 0, used = 0;
    const std::string head(reinterpret_cast<const char *>(file), std::min<size_t>(size, 64));
    const bool ok = std::sscanf(head.c_str(), "P6 %d %d %d%n", &w, &h, &maxv, &used) == 3 && w > 0 && h > 0 &&
                    maxv == 255 && size_t(used) + 1 + size_t(w) * 3 * size_t(h) <= size &&
                    b.AllocateForWriting(w, h);
    if (ok) {
        const uint8_t *pixels = file + used + 1;
        for (int y = 0; y < h; ++y)
            CopySwapRedBlue(b.Scanline(y), pixels + size_t(y) * size_t(w) * 3, size_t(w));
    }
    munmap(m, size);
    return ok;
}

inline bool WritePpm(const std::string &path, const TPxBitmap &src)
{
    TPxBitmap conv;
    const TPxBitmap *b = &src;
    if (src.PixelFormat() != px24bit) {
        conv = src;
        if (!conv.ConvertTo24Bit())
            return false;
        b = &conv;
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", b->Width(), b->Height());
    std::vector<uint8_t> row(size_t(b->Width()) * 3);
    bool ok = true;
    for (int y = 0; y < b->Height() && ok; ++y) {
        CopySwapRedBlue(row.data(), b->Scanline(y), size_t(b->Width()));
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    return std::fclose(f) == 0 && ok;
}

// Files other than PPM go through one image I/O component, as the editor opens and saves a
// picture: what the load put in its parameters (a GIF's palette, a PNG's level) is there
// for the save.
inline bool Load(const std::string &path, TPicIO &io, TPxBitmap &b)
{
    if (EndsWith(path, ".ppm"))
        return ReadPpm(path, b);
    io.LoadFromFile(path);
    return !io.Aborting && !b.Empty();
}

inline bool Save(const std::string &path, TPicIO &io)
{
    if (path == "/dev/null")
        return true; // a read-only run: the picture is dropped, as the peer's null: output
    if (EndsWith(path, ".ppm"))
        return WritePpm(path, *io.PxBitmap());
    io.SaveToFile(path);
    return !io.Aborting;
}

// An operation changes the picture in place; ARG... are the words after OUT. False: failed.
using TFileOp = std::function<bool(TPxBitmap &, const std::vector<std::string> &)>;

// -1 when argv is not a file run; otherwise the process's exit status (0 done, 1 failed,
// 2 a wrong command line). Besides the program's own operations there are always "copy"
// (the picture as read) and "interlaced" (the same, saved interlaced).
inline int RunFileMode(int argc, char **argv, std::map<std::string, TFileOp> ops)
{
    if (argc < 2 || std::strcmp(argv[1], "--file") != 0)
        return -1;
    ops.emplace("copy", [](TPxBitmap &, const std::vector<std::string> &) { return true; });
    ops.emplace("interlaced", [](TPxBitmap &, const std::vector<std::string> &) { return true; });
    if (argc < 5 || !ops.count(argv[2])) {
        std::fprintf(stderr, "usage: %s --file OP IN OUT [ARG...]; OP one of:", argv[0]);
        for (const auto &kv : ops)
            std::fprintf(stderr, " %s", kv.first.c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    TPxBitmap b;
    TPicIO io(&b);
    if (!Load(argv[3], io, b)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[3]);
        return 1;
    }
    const std::vector<std::string> args(argv + 5, argv + argc);
    if (!ops.at(argv[2])(b, args)) {
        std::fprintf(stderr, "%s: %s failed\n", argv[0], argv[2]);
        return 1;
    }
    if (std::strcmp(argv[2], "interlaced") == 0) {
        io.Params.GIFInterlaced = true;
        io.Params.PNGInterlaced = true;
    }
    if (!Save(argv[4], io)) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[4]);
        return 1;
    }
    return 0;
}

// The main of a benchmark program with a file mode: a file run when asked for, else the
// benchmarks.
template <class Benchmarks> int Main(int argc, char **argv, std::map<std::string, TFileOp> ops, Benchmarks run)
{
    if (const int rc = RunFileMode(argc, argv, std::move(ops)); rc >= 0)
        return rc;
    return run(argc, argv);
}

} // namespace benchfile

// The Google Benchmark run, for benchfile::Main.
#define BLC_RUN_BENCHMARKS                                                                                             \
    [](int argc, char **argv) {                                                                                        \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
