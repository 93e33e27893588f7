// Flips, quarter turns and conversions of screen-sized pictures: the editor runs
// these on whole captures, so they must stay well under a frame on a 4K picture.
#include "platform/bitmap/PxBitmap.h"

#include <benchmark/benchmark.h>

namespace {

TPxBitmap Picture4K(TPxPixelFormat f)
{
    TPxBitmap b(3840, 2160, f);
    for (int y = 0; y < b.Height(); ++y) {
        uint8_t *row = b.Scanline(y);
        for (size_t i = 0; i < b.RowLen(); ++i)
            row[i] = uint8_t(i * 7 + size_t(y) * 13);
    }
    return b;
}

void BM_FlipHorizontal24(benchmark::State &state)
{
    TPxBitmap b = Picture4K(px24bit);
    for (auto _ : state) {
        b.FlipHorizontal();
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_FlipHorizontal24)->Unit(benchmark::kMillisecond);

void BM_FlipVertical24(benchmark::State &state)
{
    TPxBitmap b = Picture4K(px24bit);
    for (auto _ : state) {
        b.FlipVertical();
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_FlipVertical24)->Unit(benchmark::kMillisecond);

void BM_RotateQuarter24(benchmark::State &state)
{
    TPxBitmap b = Picture4K(px24bit);
    const int q = int(state.range(0));
    for (auto _ : state) {
        b.RotateQuarters(q);
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_RotateQuarter24)->Arg(1)->Arg(-1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor under a quarter turn: a fresh picture of the turned size.
void BM_Allocate24(benchmark::State &state)
{
    for (auto _ : state) {
        TPxBitmap b(2160, 3840, px24bit);
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_Allocate24)->Unit(benchmark::kMillisecond);

void BM_RotateQuarter24Alpha(benchmark::State &state)
{
    TPxBitmap b = Picture4K(px24bit);
    b.AlphaChannel(200);
    for (auto _ : state) {
        b.RotateQuarters(1);
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_RotateQuarter24Alpha)->Unit(benchmark::kMillisecond);

void BM_ConvertTo24(benchmark::State &state)
{
    const TPxBitmap src = Picture4K(TPxPixelFormat(state.range(0)));
    for (auto _ : state) {
        TPxBitmap b = src;
        b.ConvertTo24Bit();
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_ConvertTo24)->Arg(px1bit)->Arg(px8gray)->Arg(pxCMYK)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
