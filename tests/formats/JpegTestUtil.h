#pragma once
// Helpers of the JPEG, EXIF and IPTC tests: files in a private folder, the reference
// tools run by argument vector, and our codec on memory.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "platform/bitmap/PxStream.h"
#include "platform/imaging/ImagingTestUtil.h"

namespace jpegtest {

namespace fs = std::filesystem;

// A private folder for the run, removed at exit.
inline fs::path Dir()
{
    struct THolder {
        fs::path Path;
        ~THolder()
        {
            std::error_code ec;
            if (!Path.empty())
                fs::remove_all(Path, ec);
        }
    };
    static THolder dir = [] {
        char tmpl[] = "/tmp/blc_jpeg_XXXXXX";
        const char *d = mkdtemp(tmpl);
        return THolder{d ? fs::path(d) : fs::path()};
    }();
    return dir.Path.empty() ? fs::temp_directory_path() : dir.Path;
}

inline std::vector<uint8_t> ReadBytes(const fs::path &p)
{
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path &p, const std::vector<uint8_t> &b)
{
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

// Runs a program (no shell) and returns what it printed on standard output; `ok` tells
// whether it exited with 0.
inline std::string RunOutput(const std::vector<std::string> &args, bool *ok = nullptr)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            dup2(devnull, 2);
        close(fds[0]);
        close(fds[1]);
        std::vector<char *> argv;
        for (auto &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (ok)
        *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return out;
}

inline bool Tool(const std::vector<std::string> &args) { return imgtest::RunTool(args); }

// Our writer onto memory.
inline std::vector<uint8_t> Encode(const TPxBitmap &bmp, TIOParams &p, bool *aborted = nullptr)
{
    TPxMemoryStream s;
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    WriteJPEGImage(s, bmp, p, pr);
    if (aborted)
        *aborted = abort;
    return s.Data();
}

// Our reader from memory; returns the abort flag.
inline bool Decode(const std::vector<uint8_t> &data, TPxBitmap &bmp, TIOParams &p,
                   bool paramsOnly = false)
{
    TPxReadOnlyMemoryStream s(data.data(), data.size());
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    JPEGReadStream(s, bmp, p, paramsOnly, pr);
    return abort;
}

// A picture in which every quarter differs, so that a wrong turn or flip shows.
inline TPxBitmap Asymmetric(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool right = x >= w / 2, bottom = y >= h / 2;
            TRGB c = !right && !bottom ? PxRGB(230, 30, 30)
                     : right && !bottom ? PxRGB(30, 200, 40)
                     : !right          ? PxRGB(30, 40, 220)
                                       : PxRGB(240, 240, 40);
            b.Row24(y)[x] = c;
        }
    return b;
}

} // namespace jpegtest
