// Repaint time of the image view on a 4K capture and the memory its undo steps take:
// the editor repaints on every scroll and zoom step, and keeps up to 50 whole-picture steps.
#include "view/PicView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A desktop-like capture: flat panels, a gradient title band and rows of "text".
TPxBitmap Capture4K()
{
    TPxBitmap b(3840, 2160, px24bit);
    for (int y = 0; y < b.Height(); ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < b.Width(); ++x) {
            TRGB c = ((x / 640 + y / 540) & 1) ? PxRGB(240, 240, 240) : PxRGB(32, 96, 160);
            if (y < 60)
                c = PxRGB(uint8_t(x * 255 / 3840), 80, 120);
            else if ((y % 24) < 12 && ((x * 7 + y) % 13) < 5)
                c = PxRGB(20, 20, 20);
            row[x] = c;
        }
    }
    return b;
}

// A photo-like picture: smooth colour plus noise, which deflate barely shrinks.
TPxBitmap Photo4K()
{
    TPxBitmap b(3840, 2160, px24bit);
    std::mt19937 rng(7);
    for (int y = 0; y < b.Height(); ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < b.Width(); ++x) {
            const int n = int(rng() % 32);
            row[x] = PxRGB(uint8_t((x / 16 + n) & 255), uint8_t((y / 9 + n) & 255), uint8_t((x + y) / 24 + n));
        }
    }
    return b;
}

struct View {
    TPicView v;
    explicit View(double zoom, TResampleFilter filter)
    {
        v.resize(1920, 1080);
        v.show();
        QApplication::processEvents();
        v.SetBitmap(Capture4K());
        v.SetZoomFilter(filter);
        v.SetNoZoomFilterWhenZoomIn(true);
        v.SetZoom(zoom);
    }
};

// Args: zoom percent, filter number. Every iteration is a full rebuild of the buffer,
// as after a picture change.
void BM_RepaintAfterChange(benchmark::State &state)
{
    View w(double(state.range(0)), TResampleFilter(state.range(1)));
    for (auto _ : state) {
        w.v.Update();
        w.v.viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintAfterChange)
    ->Args({100, rfNone})
    ->Args({100, rfFastLinear})
    ->Args({33, rfNone})
    ->Args({33, rfFastLinear})
    ->Args({33, rfLanczos1})
    ->Args({400, rfFastLinear})
    ->Unit(benchmark::kMillisecond);

// A scroll step: the view moves, the picture is unchanged.
void BM_RepaintScroll(benchmark::State &state)
{
    View w(double(state.range(0)), TResampleFilter(state.range(1)));
    int dy = 1;
    for (auto _ : state) {
        w.v.SetViewY(w.v.ViewY() + dy);
        dy = -dy;
        w.v.viewport()->repaint();
    }
}
BENCHMARK(BM_RepaintScroll)->Args({100, rfNone})->Args({100, rfFastLinear})->Unit(benchmark::kMillisecond);

// The marching ants step: only the marks are redrawn over the kept buffer.
void BM_RepaintMarksOnly(benchmark::State &state)
{
    View w(100, rfFastLinear);
    w.v.SelectEllipse(200, 200, 1800, 1000);
    w.v.SetMarkOuter(70);
    w.v.viewport()->repaint();
    for (auto _ : state)
        w.v.viewport()->repaint();
}
BENCHMARK(BM_RepaintMarksOnly)->Unit(benchmark::kMillisecond);

// Ten undo steps, each a small edit of the one before (an annotation drawn, a region
// blurred); counters give the memory held against the raw size of ten pictures.
void UndoSteps(benchmark::State &state, TPxBitmap pic)
{
    const double raw10 = double(pic.SizeInBytes()) * 10;
    double held = 0;
    for (auto _ : state) {
        TPicUndoList list;
        for (int i = 0; i < 10; ++i) {
            for (int y = 300 + i * 40; y < 340 + i * 40; ++y)
                for (int x = 500; x < 900; ++x)
                    pic.Row24(y)[x] = PxRGB(255, 0, uint8_t(i * 20));
            list.Push(pic, "step");
        }
        held = double(list.MemoryBytes());
        benchmark::DoNotOptimize(held);
    }
    state.counters["held_MiB"] = held / (1 << 20);
    state.counters["raw10_MiB"] = raw10 / (1 << 20);
    state.counters["ratio"] = held / raw10;
}
void BM_UndoTenStepsCapture(benchmark::State &state) { UndoSteps(state, Capture4K()); }
void BM_UndoTenStepsPhoto(benchmark::State &state) { UndoSteps(state, Photo4K()); }
BENCHMARK(BM_UndoTenStepsCapture)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_UndoTenStepsPhoto)->Unit(benchmark::kMillisecond)->Iterations(3);

// Restoring the oldest of ten steps rebuilds it through the chain of differences.
void BM_UndoRestoreOldest(benchmark::State &state)
{
    TPxBitmap pic = Capture4K();
    TPicUndoList list;
    for (int i = 0; i < 10; ++i) {
        pic.Row24(500 + i)[700] = PxRGB(1, 2, 3);
        list.Push(pic, "s");
    }
    TPxBitmap out;
    for (auto _ : state)
        list.Get(9, out);
}
BENCHMARK(BM_UndoRestoreOldest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
