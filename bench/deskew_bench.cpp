// The scanner board's deskew of one page: the skew measure with its passes and the
// bicubic turn on the page's border colour. BLC_DESKEW_BENCH_INPUT names a BMP page (the
// script passes the page ImageMagick deskews too); without it a ruled page is made up.

#include "formats/PicIO.h"
#include "output/ScanDeskew.h"
#include "platform/imaging/Geometry.h"

#include "FileMode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

TPxBitmap Input()
{
    if (const char *path = std::getenv("BLC_DESKEW_BENCH_INPUT")) {
        TPxBitmap b;
        TPicIO io(&b);
        io.LoadFromFile(path);
        if (!b.Empty()) {
            b.ConvertTo24Bit();
            return b;
        }
    }
    TPxBitmap b(2480, 3508, px24bit);
    b.Fill(PxRGB(250, 250, 248));
    for (int y = 200; y < 3300; y += 60)
        for (int x = 200; x < 2280; ++x)
            if ((x / 40) % 5 != 4)
                for (int t = 0; t < 20; ++t)
                    b.Row24(y + t)[x] = PxRGB(20, 20, 20);
    return PxRotate(b, 3, PxRGB(250, 250, 248), rqBilinear);
}

void BM_DeskewPage(benchmark::State &state)
{
    const TPxBitmap page = Input();
    for (auto _ : state) {
        TPxBitmap copy = page;
        const double angle = DetectSkewAngle(copy);
        if (SkewWorthStraightening(angle))
            RotatePageBitmap(copy, angle);
        benchmark::DoNotOptimize(copy.Bits());
    }
}
BENCHMARK(BM_DeskewPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same measure and turn as a whole process (`--file deskew IN OUT`), for deskew_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    return {{"deskew", [](TPxBitmap &b, const std::vector<std::string> &) {
                 const double angle = DetectSkewAngle(b);
                 if (SkewWorthStraightening(angle))
                     RotatePageBitmap(b, angle);
                 return !b.Empty();
             }}};
}

} // namespace

int main(int argc, char **argv) { return benchfile::Main(argc, argv, FileOps(), BLC_RUN_BENCHMARKS); }
