// The decoration engine on a 3840 x 2160 picture: shadow 3/3, frame 3 and a watermark (the
// set ImageMagick does beside it), the full set with torn and faded edges, and the
// reflection dialog's OK on a 2.9 Mpx picture. BLC_DECORATION_BENCH_INPUT and
// BLC_DECORATION_BENCH_MARK name a BMP input and a PNG watermark (the script passes the
// files ImageMagick times too); without them made-up pictures are used.

#include "editor/effects/EdgeEffects.h"
#include "editor/effects/Reflection.h"
#include "formats/PicIO.h"

#include "FileMode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

TPxBitmap Load(const char *env)
{
    TPxBitmap b;
    if (const char *path = std::getenv(env)) {
        TPicIO io;
        io.SetAttachedBitmap(&b);
        io.LoadFromFile(path);
    }
    return b;
}

const TPxBitmap &Picture()
{
    static const TPxBitmap pic = [] {
        TPxBitmap b = Load("BLC_DECORATION_BENCH_INPUT");
        if (b.Empty()) {
            b = TPxBitmap(3840, 2160, px24bit);
            for (int y = 0; y < 2160; ++y)
                for (int x = 0; x < 3840; ++x)
                    b.Row24(y)[x] = PxRGB(uint8_t(x * 7 + y), uint8_t(y * 3), uint8_t((x ^ y) & 0xFF));
        }
        return b;
    }();
    return pic;
}

const TPxBitmap &Mark()
{
    static const TPxBitmap mark = [] {
        TPxBitmap b = Load("BLC_DECORATION_BENCH_MARK");
        if (b.Empty()) {
            b = TPxBitmap(400, 200, px24bit);
            b.Fill(PxRGB(0, 200, 0));
            TPxMask &a = b.AlphaChannel(255);
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 400; ++x)
                    a.At(x, y) = uint8_t((x + y) & 0xFF);
        }
        return b;
    }();
    return mark;
}

TEdgeEffects ShadowFrameMark()
{
    TEdgeEffects e;
    e.ShadowOffset = 3;
    e.ShadowBlur = 3;
    e.ShadowDark = 8;
    e.FrameWidth = 3;
    e.FrameColor = PxRGB(255, 0, 0);
    e.Watermark = &Mark();
    e.WatermarkPos = 6;
    e.WatermarkX = e.WatermarkY = -35;
    e.WatermarkTrans = 10;
    return e;
}

void BM_ShadowFrameMark(benchmark::State &state)
{
    const TEdgeEffects e = ShadowFrameMark();
    for (auto _ : state) {
        TPxBitmap out = EdgeEffectsApplied(Picture(), e);
        benchmark::DoNotOptimize(out.Row24(0));
    }
}

void BM_FullSet(benchmark::State &state)
{
    TEdgeEffects e = ShadowFrameMark();
    e.TornSize = 10;
    e.TornSides = esRight | esBottom;
    e.FadeSize = 4;
    e.FadeSides = esTop | esLeft;
    for (auto _ : state) {
        TPxBitmap out = EdgeEffectsApplied(Picture(), e);
        benchmark::DoNotOptimize(out.Row24(0));
    }
}

void BM_ReflectionOk(benchmark::State &state)
{
    static const TPxBitmap src = [] {
        TPxBitmap b(2080, 1400, px24bit); // 2.9 Mpx
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x)
                b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), uint8_t(x ^ y));
        return b;
    }();
    TReflection r;
    r.Rotate = 20;
    r.Size = 50;
    r.Distance = 10;
    r.Opacity = 80;
    for (auto _ : state) {
        TPxBitmap out = ReflectionApplied(src, r, false);
        benchmark::DoNotOptimize(out.Row24(0));
    }
}

// Shadow, frame and watermark as a whole process (`--file shadow-frame-mark IN OUT`; the
// watermark is $BLC_DECORATION_BENCH_MARK), for decoration_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    return {{"shadow-frame-mark", [](TPxBitmap &b, const std::vector<std::string> &) {
                 b = EdgeEffectsApplied(b, ShadowFrameMark());
                 return !b.Empty();
             }}};
}

} // namespace

BENCHMARK(BM_ShadowFrameMark)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FullSet)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReflectionOk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char **argv) { return benchfile::Main(argc, argv, FileOps(), BLC_RUN_BENCHMARKS); }
