// Building the magnifier's lens for one mouse move: the snapshot area under the lens
// scaled to the lens and the cross-hair drawn in, on a 3200 x 1080 desktop of two
// monitors. Two cases: a 900 x 900 lens at 4x (pixel repetition) and a whole 1920 x 1080
// monitor at 2x with smoothing; the lens moves a few pixels between runs, as it does.
#include "capture/ScreenMagnifier.h"

#include "FileMode.h"
#include "platform/bitmap/qt/PxBitmapQt.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

const TPxBitmap &Desktop()
{
    static TPxBitmap d = [] {
        TPxBitmap b(3200, 1080, px24bit);
        std::mt19937 rng(7);
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                b.Row24(y)[x] = TRGB{uint8_t(rng()), uint8_t(x + y), uint8_t(x ^ y)};
        return b;
    }();
    return d;
}

void Lens(benchmark::State &state, const TLensOptions &o, int lensW, int lensH)
{
    const x11::TRect monA{0, 0, 1920, 1080};
    int k = 0;
    QImage lens; // kept between moves, as the magnifier keeps it
    for (auto _ : state) {
        const x11::TPoint c{900 + (k % 7), 500 + (k % 5)};
        ++k;
        BuildLensImage(lens, Desktop(), monA, o, c, lensW, lensH);
        benchmark::DoNotOptimize(lens.constBits());
    }
}

void BM_Lens900At4x(benchmark::State &state)
{
    TLensOptions o;
    o.Ratio = 4;
    o.Size = 900;
    o.Smooth = false;
    o.CrossHair = true;
    Lens(state, o, 900, 900);
}
BENCHMARK(BM_Lens900At4x)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LensWholeMonitorAt2xSmooth(benchmark::State &state)
{
    TLensOptions o;
    o.Ratio = 2;
    o.Size = 0;
    o.Smooth = true;
    Lens(state, o, 1920, 1080);
}
BENCHMARK(BM_LensWholeMonitorAt2xSmooth)->Unit(benchmark::kMillisecond)->UseRealTime();

// One lens as a whole process (`--file lens900|lens-whole DESKTOP OUT`): the desktop read
// from a file, the lens at (900, 500) written out, for magnifier_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    auto lens = [](bool whole) {
        return [whole](TPxBitmap &b, const std::vector<std::string> &) {
            TLensOptions o;
            o.Ratio = whole ? 2 : 4;
            o.Size = whole ? 0 : 900;
            o.Smooth = whole;
            o.CrossHair = true;
            QImage img;
            BuildLensImage(img, b, x11::TRect{0, 0, 1920, 1080}, o, x11::TPoint{900, 500}, whole ? 1920 : 900,
                           whole ? 1080 : 900);
            b = PxFromQImage(img);
            return !b.Empty();
        };
    };
    return {{"lens900", lens(false)}, {"lens-whole", lens(true)}};
}

} // namespace

int main(int argc, char **argv) { return benchfile::Main(argc, argv, FileOps(), BLC_RUN_BENCHMARKS); }
