// JPEG encode and decode of a 2560 x 1440 screenshot (the size users save most), scaled
// decoding for previews, and the quality estimate. jpeg_compare.sh runs the file-level
// cases beside cjpeg and djpeg.
#include "formats/IOParams.h"
#include "formats/JpegCodec.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Flat panels, text-like speckles and a gradient, like a desktop capture.
TPxBitmap Screenshot(int w, int h)
{
    TPxBitmap b(w, h);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool panel = (x / 320 + y / 200) % 3 == 0;
            const bool text = (y % 18) < 11 && (x % 9) < 5 && rng() % 3 == 0;
            const uint8_t v = text ? 20 : panel ? 240 : uint8_t(x * 255 / w);
            b.Row24(y)[x] = PxRGB(v, uint8_t(panel ? 240 : y * 255 / h), uint8_t(text ? 30 : 200));
        }
    return b;
}

std::vector<uint8_t> Encode(const TPxBitmap &b, TIOParams &p)
{
    TPxMemoryStream s;
    bool abort = false;
    TPxProgressRec pr = PxSilentProgress(&abort);
    WriteJPEGImage(s, b, p, pr);
    return s.Data();
}

const TPxBitmap &Shot()
{
    static const TPxBitmap b = Screenshot(2560, 1440);
    return b;
}

const std::vector<uint8_t> &ShotJpeg()
{
    static const std::vector<uint8_t> d = [] {
        TIOParams p;
        return Encode(Shot(), p);
    }();
    return d;
}

void BM_Encode(benchmark::State &state)
{
    TIOParams p;
    p.JPEGQuality = 80;
    p.JPEGOptimalHuffman = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Encode(Shot(), p).size());
}
BENCHMARK(BM_Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State &state)
{
    const std::vector<uint8_t> &d = ShotJpeg();
    for (auto _ : state) {
        TPxReadOnlyMemoryStream s(d.data(), d.size());
        TIOParams p;
        p.JPEGScale = uint8_t(state.range(0));
        TPxBitmap b;
        bool abort = false;
        TPxProgressRec pr = PxSilentProgress(&abort);
        JPEGReadStream(s, b, p, false, pr);
        benchmark::DoNotOptimize(b.Bits());
    }
}
// 1 full size, 2 half, 3 quarter, 4 eighth.
BENCHMARK(BM_Decode)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_QualityEstimate(benchmark::State &state)
{
    const std::vector<uint8_t> &d = ShotJpeg();
    for (auto _ : state) {
        TPxReadOnlyMemoryStream s(d.data(), d.size());
        std::vector<int> q;
        benchmark::DoNotOptimize(EstimateDQTQualities(s, q));
    }
}
BENCHMARK(BM_QualityEstimate)->Unit(benchmark::kMicrosecond);

// A photo-like picture: smooth shading with fine grain, which leaves no flat blocks.
TPxBitmap Photo(int w, int h)
{
    TPxBitmap b(w, h);
    std::mt19937 rng(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double fx = double(x) / w, fy = double(y) / h;
            const int grain = int(rng() % 17) - 8;
            auto ch = [&](double v) { return uint8_t(std::clamp(int(v) + grain, 0, 255)); };
            b.Row24(y)[x] = PxRGB(ch(128 + 100 * std::sin(fx * 9 + fy * 4)),
                                  ch(128 + 90 * std::cos(fx * 5 - fy * 11)),
                                  ch(110 + 80 * std::sin((fx + fy) * 17)));
        }
    return b;
}

bool WritePpm(const std::string &path, const TPxBitmap &b)
{
    std::ofstream ppm(path, std::ios::binary);
    ppm << "P6\n" << b.Width() << " " << b.Height() << "\n255\n";
    std::vector<char> row(size_t(b.Width()) * 3);
    for (int y = 0; y < b.Height(); ++y) {
        for (int x = 0; x < b.Width(); ++x) {
            const TRGB c = b.Row24(y)[x];
            row[size_t(x) * 3] = char(c.r);
            row[size_t(x) * 3 + 1] = char(c.g);
            row[size_t(x) * 3 + 2] = char(c.b);
        }
        ppm.write(row.data(), std::streamsize(row.size()));
    }
    return bool(ppm);
}

bool WriteFile(const std::string &path, const std::vector<uint8_t> &d)
{
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char *>(d.data()), std::streamsize(d.size()));
    return bool(f);
}

// shot.* is the 2560 x 1440 screenshot, shot1080.* a 1920 x 1080 one, photo.* a 3840 x 2160
// photo; each as PPM (the encoders' input) and as our JPEG (the decoders' input).
int MakeInputs(const std::string &dir)
{
    TIOParams p;
    const TPxBitmap shot1080 = Screenshot(1920, 1080), photo = Photo(3840, 2160);
    const bool ok = WritePpm(dir + "/shot.ppm", Shot()) && WriteFile(dir + "/shot.jpg", ShotJpeg()) &&
                    WritePpm(dir + "/shot1080.ppm", shot1080) &&
                    WriteFile(dir + "/shot1080.jpg", Encode(shot1080, p)) &&
                    WritePpm(dir + "/photo.ppm", photo) && WriteFile(dir + "/photo.jpg", Encode(photo, p));
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-inputs") == 0)
        return MakeInputs(argv[2]);
    Shot(); // the inputs are made before any timing
    ShotJpeg();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
