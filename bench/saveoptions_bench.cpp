// Trial saves of the save-options dialog (encode into memory and read back) on a
// 1920 x 1080 screenshot-like picture. `--make-input FILE` writes the picture as PPM for
// the comparison script; `--trial FORMAT FILE` runs one trial on it and exits (the PPM read
// as the file-level programs read it, mapped, the red/blue swap in the copy).
#include "FileMode.h"
#include "formats/GifLzw.h"
#include "formats/LzwHooks.h"
#include "formats/PicIO.h"
#include "formats/TiffLzw.h"
#include "formats/dialogs/TrialSave.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Flat panels, a gradient, thin lines and some "text" noise: what screenshots are made of.
TPxBitmap Screenshot()
{
    TPxBitmap b(1920, 1080, px24bit);
    uint32_t seed = 12345;
    for (int y = 0; y < b.Height(); ++y) {
        uint8_t *p = b.Scanline(y);
        for (int x = 0; x < b.Width(); ++x, p += 3) {
            uint8_t r = 240, g = 240, bl = 240;
            if (y < 40) {
                r = 60; g = uint8_t(90 + y); bl = 160;
            } else if (x < 300) {
                r = g = bl = 225;
            }
            if ((y % 24) > 8 && (y % 24) < 18 && x > 320 && x < 1800) {
                seed = seed * 1103515245u + 12345u;
                if ((seed >> 16) % 3 == 0)
                    r = g = bl = uint8_t(30 + (seed >> 24) % 60);
            }
            if (x % 480 == 0 || y % 270 == 0)
                r = g = bl = 180;
            p[0] = bl; p[1] = g; p[2] = r;
        }
    }
    return b;
}

void Install()
{
    DefaultGIFLZWDecoder() = GIFLZWDecode;
    DefaultGIFLZWEncoder() = GIFLZWEncode;
    DefaultTIFFLZWDecoder() = TIFFLZWStripDecode;
    DefaultTIFFLZWEncoder() = TIFFLZWStripEncode;
}

bool Request(const std::string &format, TTrialRequest &r)
{
    r.Params = std::make_unique<TIOParams>();
    TIOParams &p = *r.Params;
    if (format == "jpeg") {
        r.Page = TSaveOptionsPage::JPEG;
        p.JPEGQuality = 75;
    } else if (format == "png") {
        r.Page = TSaveOptionsPage::PNG;
        p.PNGCompression = 9;
    } else if (format == "tiff") {
        r.Page = TSaveOptionsPage::TIFF;
        p.TIFFCompression = 5;
    } else if (format == "gif") {
        r.Page = TSaveOptionsPage::GIF;
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 1;
    } else {
        return false;
    }
    return true;
}

void BM_Trial(benchmark::State &state, const char *format)
{
    Install();
    const TPxBitmap shot = Screenshot();
    for (auto _ : state) {
        TTrialRequest r;
        Request(format, r);
        TTrialResult res = RunTrialSave(shot, r);
        if (!res.Ok)
            state.SkipWithError("trial failed");
        benchmark::DoNotOptimize(res.Size);
    }
}
BENCHMARK_CAPTURE(BM_Trial, jpeg_q75, "jpeg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Trial, png_level9, "png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Trial, tiff_lzw, "tiff")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Trial, gif_256, "gif")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-input") == 0) {
        const TPxBitmap shot = Screenshot();
        std::ofstream f(argv[2], std::ios::binary);
        f << "P6\n" << shot.Width() << ' ' << shot.Height() << "\n255\n";
        for (int y = 0; y < shot.Height(); ++y) {
            const uint8_t *p = shot.Scanline(y);
            for (int x = 0; x < shot.Width(); ++x) {
                const char px[3] = {char(p[3 * x + 2]), char(p[3 * x + 1]), char(p[3 * x])};
                f.write(px, 3);
            }
        }
        return f ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--trial") == 0) {
        Install();
        TPxBitmap shot;
        TTrialRequest r;
        if (!benchfile::ReadPpm(argv[3], shot) || !Request(argv[2], r))
            return 2;
        return RunTrialSave(shot, r).Ok ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
