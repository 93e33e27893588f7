// Full-screen grab of one 1920x1080 monitor into a 24-bit bitmap, through shared memory
// and through plain requests, beside ImageMagick's `import` of the same area (a
// reference that also pays for its own start-up and encoding, so only a rough scale).
#include "platform/x11/ScreenGrabber.h"

#include <benchmark/benchmark.h>

#include <QProcess>
#include <QStandardPaths>

namespace {

const x11::TRect kMonitor = x11::RectFromSize(0, 0, 1920, 1080);

void Grab(benchmark::State &state, x11::TScreenGrabber::TMethod method)
{
    x11::TScreenGrabber g(method);
    TPxBitmap out(1920, 1080);
    if (!g.GrabInto(kMonitor, out, 0, 0)) {
        state.SkipWithError(("no screen to grab: " + g.LastError()).c_str());
        return;
    }
    for (auto _ : state) {
        bool ok = g.GrabInto(kMonitor, out, 0, 0);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.Bits());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 1920 * 1080 * 3);
    state.SetLabel(g.UsedSharedMemory() ? "shared memory" : "plain requests");
}

void BM_GrabSharedMemory(benchmark::State &state) { Grab(state, x11::TScreenGrabber::gmAuto); }
void BM_GrabPlain(benchmark::State &state) { Grab(state, x11::TScreenGrabber::gmPlain); }

void BM_ReferenceImport(benchmark::State &state)
{
    const QString import = QStandardPaths::findExecutable("import");
    if (import.isEmpty() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("ImageMagick import or a display is missing");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(import, {"-window", "root", "-crop", "1920x1080+0+0", "-depth", "8", "rgb:-"});
        p.waitForFinished(30000);
        benchmark::DoNotOptimize(p.readAllStandardOutput().size());
    }
}

} // namespace

BENCHMARK(BM_GrabSharedMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceImport)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
