// The rotate dialog's OK path with the automatic crop: a 4K screen and a tall scrolling
// capture, a small and a larger angle. BLC_ROTATE_BENCH_INPUT_4K / _TALL name BMP inputs
// (the script passes the pictures ImageMagick times too); without them a made-up picture
// of the same size is used.

#include "editor/RotateAnyDegree.h"
#include "formats/PicIO.h"

#include "FileMode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

TPxBitmap Input(const char *env, int w, int h)
{
    if (const char *path = std::getenv(env)) {
        TPicIO io;
        TPxBitmap b;
        io.SetAttachedBitmap(&b);
        io.LoadFromFile(path);
        if (!b.Empty())
            return b;
    }
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 7 + y), uint8_t(y * 3), uint8_t((x ^ y) & 0xFF));
    return b;
}

const TPxBitmap &Picture(bool tall)
{
    static const TPxBitmap k4 = Input("BLC_ROTATE_BENCH_INPUT_4K", 3840, 2160);
    static const TPxBitmap kTall = Input("BLC_ROTATE_BENCH_INPUT_TALL", 1920, 20000);
    return tall ? kTall : k4;
}

// Arg 0: 0 the 4K picture, 1 the tall one; arg 1: the angle in tenths of a degree.
void BM_RotateOkAutoCrop(benchmark::State &state)
{
    const TPxBitmap &src = Picture(state.range(0) == 1);
    const double angle = state.range(1) / 10.0;
    for (auto _ : state) {
        TPxBitmap b = src;
        const TRotateOutcome o = RotatePicture(b, angle, true, PxRGB(255, 255, 255), true);
        benchmark::DoNotOptimize(o);
        benchmark::DoNotOptimize(b.Width());
    }
}

// The same OK path as a whole process (`--file rotate IN OUT ANGLE`), for rotate_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    return {{"rotate", [](TPxBitmap &b, const std::vector<std::string> &a) {
                 const TRotateOutcome o = RotatePicture(b, a.empty() ? 12.2 : std::stod(a[0]), true, PxRGB(255, 255, 255), true);
                 (void)o;
                 return !b.Empty();
             }}};
}

} // namespace

BENCHMARK(BM_RotateOkAutoCrop)
    ->Args({0, 5})
    ->Args({0, 122})
    ->Args({1, 5})
    ->Args({1, 122})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char **argv) { return benchfile::Main(argc, argv, FileOps(), BLC_RUN_BENCHMARKS); }
