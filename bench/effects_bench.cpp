// The editor's effect routines on a 3840 x 2160 picture, as their OK paths run them.
// BLC_EFFECTS_BENCH_INPUT names a BMP input (the script passes the picture ImageMagick
// times too); without it a made-up picture of the same size is used.

#include "editor/effects/ColorAdjust.h"
#include "editor/effects/ColorEffects.h"
#include "editor/effects/Lighting.h"
#include "editor/effects/SharpBlur.h"
#include "formats/PicIO.h"
#include "platform/imaging/Resample.h"

#include "FileMode.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

const TPxBitmap &Picture()
{
    static const TPxBitmap pic = [] {
        TPxBitmap b;
        if (const char *path = std::getenv("BLC_EFFECTS_BENCH_INPUT")) {
            TPicIO io;
            io.SetAttachedBitmap(&b);
            io.LoadFromFile(path);
        }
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

TPxBitmap Reduced(const TPxBitmap &src)
{
    const double f = std::min(1200.0 / src.Width(), 1200.0 / src.Height());
    return PxResample(src, int(src.Width() * f + 0.5), int(src.Height() * f + 0.5), rfLanczos2);
}

// The OK paths, each changing the picture in place.
void Blur100(TPxBitmap &b) { GaussianBlurRect(b, 0, 0, b.Width() - 1, b.Height() - 1, BlurRadiusOfAmount(100)); }

void Sharpen(TPxBitmap &b)
{
    const TPxBitmap src = b;
    SharpenRect(src, b, 0, 0, b.Width() - 1, b.Height() - 1, 4, 50);
}

void OilOk(TPxBitmap &b)
{
    TPxBitmap w = Reduced(b);
    OilPaint(w, 0, 0, w.Width() - 1, w.Height() - 1, 4, 50);
    b = PxResample(w, b.Width(), b.Height(), rfLanczos2);
}

void SketchOk(TPxBitmap &b)
{
    TPxBitmap w = Reduced(b);
    MakeSketchBase(w);
    ApplyGammaToChannels(w, 7, SketchGammaOfAmount(10));
    b = PxResample(w, b.Width(), b.Height(), rfLanczos2);
}

void ColorAll(TPxBitmap &b)
{
    TColorAdjustParams p;
    p.Brightness = 10;
    p.Contrast = 20;
    p.Red = 5;
    p.Hue = 30;
    p.Saturation = 20;
    p.Gamma = 1.2;
    ApplyColorAdjustment(b, b, p, 0, 0, b.Width() - 1, b.Height() - 1);
}

void Sepia(TPxBitmap &b) { ApplySepia(b, PxRectOf(b.Width(), b.Height())); }

// The lighting dialog's OK: both masks made from the picture, then the blend with every
// parameter set.
void LightingOk(TPxBitmap &b)
{
    const TLightingParams p{60, -40, 20, 30};
    TPxBitmap coarse, fine;
    BuildLightingLayers(b, coarse, fine);
    BlendShadowsHighlights(b, b, &coarse, &fine, p, 0, 0, b.Width() - 1, b.Height() - 1);
}

void Run(benchmark::State &state, void (*op)(TPxBitmap &))
{
    for (auto _ : state) {
        TPxBitmap b = Picture();
        op(b);
        benchmark::DoNotOptimize(b.Row24(0));
    }
}

void BM_Blur100(benchmark::State &state) { Run(state, Blur100); }
void BM_Sharpen(benchmark::State &state) { Run(state, Sharpen); }
void BM_OilOk(benchmark::State &state) { Run(state, OilOk); }
void BM_SketchOk(benchmark::State &state) { Run(state, SketchOk); }
void BM_ColorAll(benchmark::State &state) { Run(state, ColorAll); }
void BM_Sepia(benchmark::State &state) { Run(state, Sepia); }
void BM_LightingOk(benchmark::State &state) { Run(state, LightingOk); }

// The same OK paths as whole processes (`--file OP IN OUT`), for effects_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    const std::pair<const char *, void (*)(TPxBitmap &)> table[] = {
        {"Blur100", Blur100}, {"Sharpen", Sharpen}, {"OilOk", OilOk},           {"SketchOk", SketchOk},
        {"ColorAll", ColorAll}, {"Sepia", Sepia}, {"LightingOk", LightingOk}};
    std::map<std::string, benchfile::TFileOp> ops;
    for (const auto &[name, op] : table)
        ops[name] = [op](TPxBitmap &b, const std::vector<std::string> &) {
            op(b);
            return !b.Empty();
        };
    return ops;
}

} // namespace

BENCHMARK(BM_Blur100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OilOk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SketchOk)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ColorAll)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Sepia)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LightingOk)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv) { return benchfile::Main(argc, argv, FileOps(), BLC_RUN_BENCHMARKS); }
