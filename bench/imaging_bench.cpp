// Times the whole-image hot paths of the imaging layer on a 3840 x 2160 picture.
// bench/imaging_compare.sh runs the same operations in vips and ImageMagick.

#include "platform/imaging/Filters.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Resample.h"

#include "FileMode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// The picture of $BLC_IMAGING_BENCH_INPUT (binary PPM, as the compare script writes it for
// the reference tools too), else a generated 3840 x 2160 one.
TPxBitmap ReadPpm(const char *path)
{
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxv = 0;
    f >> magic >> w >> h >> maxv;
    f.get();
    TPxBitmap b;
    if (!f || magic != "P6" || maxv != 255 || !b.Allocate(w, h, px24bit))
        return {};
    std::string row(size_t(w) * 3, '\0');
    for (int y = 0; y < h && f.read(row.data(), std::streamsize(row.size())); ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(row[x * 3]), uint8_t(row[x * 3 + 1]), uint8_t(row[x * 3 + 2]));
    return b;
}

const TPxBitmap &Picture()
{
    static const TPxBitmap pic = [] {
        if (const char *in = std::getenv("BLC_IMAGING_BENCH_INPUT")) {
            TPxBitmap b = ReadPpm(in);
            if (!b.Empty())
                return b;
        }
        TPxBitmap b(3840, 2160, px24bit);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                b.Row24(y)[x] = PxRGB(uint8_t(x * 255 / 3840), uint8_t(128 + 127 * std::sin((x + y) * 0.05)),
                                      uint8_t(((x / 64) ^ (y / 64)) & 1 ? 230 : 20));
        return b;
    }();
    return pic;
}

void BM_ResampleLanczos3Half(benchmark::State &st)
{
    const TPxBitmap &p = Picture();
    for (auto _ : st)
        benchmark::DoNotOptimize(PxResample(p, p.Width() / 2, p.Height() / 2, rfLanczos3));
}

void BM_ResampleLanczos3Double(benchmark::State &st)
{
    const TPxBitmap &p = Picture();
    for (auto _ : st)
        benchmark::DoNotOptimize(PxResample(p, p.Width() * 2, p.Height() * 2, rfLanczos3));
}

void BM_ResampleFastLinearPreview(benchmark::State &st)
{
    const TPxBitmap &p = Picture();
    for (auto _ : st)
        benchmark::DoNotOptimize(PxResample(p, 360, 203, rfFastLinear));
}

void BM_GaussianBlur(benchmark::State &st)
{
    TPxBitmap work = Picture();
    for (auto _ : st) {
        PxGaussianBlur(work, double(st.range(0)));
        benchmark::ClobberMemory();
    }
}

void BM_RotateAnyAngle(benchmark::State &st)
{
    const TPxBitmap &p = Picture();
    const auto q = TRotateQuality(st.range(0));
    for (auto _ : st)
        benchmark::DoNotOptimize(PxRotate(p, 30.0, PxRGB(255, 255, 255), q));
}

// The same operations as whole processes (`--file OP IN OUT [ARG]`), for imaging_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    return {
        {"resize-half", [](TPxBitmap &b, auto &) { b = PxResample(b, b.Width() / 2, b.Height() / 2, rfLanczos3); return !b.Empty(); }},
        {"resize-double", [](TPxBitmap &b, auto &) { b = PxResample(b, b.Width() * 2, b.Height() * 2, rfLanczos3); return !b.Empty(); }},
        {"blur", [](TPxBitmap &b, auto &a) { PxGaussianBlur(b, a.empty() ? 3.0 : std::stod(a[0])); return true; }},
        {"rotate30", [](TPxBitmap &b, auto &a) {
             b = PxRotate(b, 30.0, PxRGB(255, 255, 255), !a.empty() && a[0] == "bicubic" ? rqBicubic : rqBilinear);
             return !b.Empty();
         }},
    };
}

} // namespace

BENCHMARK(BM_ResampleLanczos3Half)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleLanczos3Double)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResampleFastLinearPreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GaussianBlur)->Arg(3)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RotateAnyAngle)->Arg(rqBilinear)->Arg(rqBicubic)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return benchfile::Main(argc, argv, FileOps(), BLC_RUN_BENCHMARKS); }
