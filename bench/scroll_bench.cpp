// Scrolling capture: packing plus the combined vertical matching of one 1920 x 1080
// frame pair (a text page on white scrolled 57 rows, a photo-like page scrolled 57 rows,
// two identical frames) beside one shared-memory grab of that rectangle; the time a
// real scroll step of the test window costs beyond the prescribed pauses; and the peak
// memory of a 1920 x 50,000 stitch on the simulated window.
#include "capture/FrameMatcher.h"
#include "capture/StitchEngine.h"
#include "capture/X11ScrollDesktop.h"
#include "capture/stitch/SimDesktop.h"
#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr int kW = 1920, kH = 1080;

// A page of dark "words" on white text lines, 18 rows a line.
TRGB TextAt(int x, int y)
{
    const int line = y / 18, row = y % 18;
    if (row < 4 || row > 14)
        return PxRGB(255, 255, 255);
    const uint32_t word = uint32_t(line * 131 + x / 37) * 2654435761u;
    const int inWord = x % 37;
    if (inWord > int(20 + (word >> 28)))
        return PxRGB(255, 255, 255); // the gap between words
    const uint32_t ink = uint32_t(x * 7 + y * 13 + line) * 2246822519u;
    return (ink >> 29) < 3 ? PxRGB(20, 20, 20) : PxRGB(255, 255, 255);
}

TRGB PhotoAt(int x, int y)
{
    const TRGB n = stitchtest::PageAt(x, y);
    return PxRGB(uint8_t((x / 8 + n.r % 8) & 255), uint8_t((y / 5 + n.g % 8) & 255), uint8_t(((x + y) / 11 + n.b % 8) & 255));
}

TPxBitmap Frame(TRGB (*at)(int, int), int from)
{
    TPxBitmap b(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            b.Row24(y)[x] = at(x, y + from);
    return b;
}

void PairBench(benchmark::State &state, TRGB (*at)(int, int), int shift)
{
    TFrameMatcher m;
    m.Target = {0, 0, kW - 1, kH - 1};
    m.PrevFrame = Frame(at, 0);
    m.CurFrame = Frame(at, shift);
    const x11::TRect screen{0, 0, 4000, 4000};
    int got = 0;
    for (auto _ : state) {
        m.PackFrame(1, screen);
        m.PackFrame(2, screen);
        got = m.CombinedVerticalShift(0, -1, 0, 3);
        benchmark::DoNotOptimize(got);
    }
    state.counters["shift"] = got;
}

void BM_PackAndMatch_Text57(benchmark::State &s) { PairBench(s, TextAt, 57); }
void BM_PackAndMatch_Photo57(benchmark::State &s) { PairBench(s, PhotoAt, 57); }
void BM_PackAndMatch_Identical(benchmark::State &s) { PairBench(s, PhotoAt, 0); }
BENCHMARK(BM_PackAndMatch_Text57)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackAndMatch_Photo57)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackAndMatch_Identical)->Unit(benchmark::kMillisecond);

void BM_SharedMemoryGrab(benchmark::State &state)
{
    if (!qApp) {
        state.SkipWithError("no display");
        return;
    }
    x11::TScreenGrabber g;
    TPxBitmap out(kW, kH);
    g.GrabInto(x11::RectFromSize(0, 0, kW, kH), out, 0, 0); // sets up the shared memory
    for (auto _ : state)
        g.GrabInto(x11::RectFromSize(0, 0, kW, kH), out, 0, 0);
    state.counters["shm"] = g.UsedSharedMemory();
}
BENCHMARK(BM_SharedMemoryGrab)->Unit(benchmark::kMillisecond);

// The X11 desktop with the pauses counted.
class TTimedDesktop : public TX11ScrollDesktop {
public:
    void Pause(int ms) override
    {
        QElapsedTimer t;
        t.start();
        TX11ScrollDesktop::Pause(ms);
        Paused += t.nsecsElapsed();
    }
    qint64 Paused = 0;
};

void BM_RealScrollStep(benchmark::State &state)
{
    if (!qApp) {
        state.SkipWithError("no display");
        return;
    }
    for (auto _ : state) {
        QProcess child;
        child.start(QStringLiteral(BLC_SCROLL_CHILD), {"--page", "1800", "20000", "--view", "1800", "900", "--at", "0", "0"});
        child.waitForStarted(5000);
        QByteArray out;
        QElapsedTimer w;
        w.start();
        while (w.elapsed() < 10000 && !out.contains('\n')) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        const QList<QByteArray> f = out.trimmed().split(' ');
        x11::TRect client;
        if (f.size() != 10 || !x11::GetWindowRectNoFrame(x11::TWindowHandle(f[1].toULongLong()), client)) {
            state.SkipWithError("the scrolling window did not start");
            return;
        }
        QThread::msleep(300);
        TTimedDesktop d;
        TStitchEngine e(d);
        e.DelayBeforeScroll = 0;
        d.Stop = [&] { return e.History.size() >= 50; };
        QElapsedTimer t;
        t.start();
        e.StitchWindow(client);
        const double wall = double(t.nsecsElapsed()), busy = wall - double(d.Paused);
        const double steps = double(std::max<size_t>(1, e.History.size()));
        state.counters["steps"] = steps;
        state.counters["ms_per_step_beyond_pauses"] = busy / steps / 1e6;
        state.counters["ms_per_step_total"] = wall / steps / 1e6;
        child.kill();
        child.waitForFinished(3000);
    }
}
BENCHMARK(BM_RealScrollStep)->Iterations(1)->Unit(benchmark::kMillisecond);

long RssKiB()
{
    std::ifstream f("/proc/self/status");
    std::string k;
    long v = 0;
    while (f >> k)
        if (k == "VmRSS:") {
            f >> v;
            return v;
        }
    return 0;
}

void BM_Stitch1920x50000Memory(benchmark::State &state)
{
    for (auto _ : state) {
        stitchtest::TSimDesktop sim;
        sim.Left = sim.Top = 0;
        sim.Width = sim.PageW = 1920;
        sim.HeaderRows = 40;
        sim.ViewRows = 1000;
        sim.FooterRows = 24;
        sim.PageH = 50000;
        sim.Step = 250;
        sim.CachePage = false;
        long peakRss = 0;
        sim.OnGrab = [&] { peakRss = std::max(peakRss, RssKiB()); };
        const long before = RssKiB();
        TStitchEngine e(sim);
        e.StitchWindow(sim.WindowRect());
        peakRss = std::max(peakRss, RssKiB());
        const double result = double(e.Result.Width()) * e.Result.Height() * 3 / 1024;
        state.counters["rows"] = e.Result.Height();
        state.counters["result_MiB"] = result / 1024;
        state.counters["peak_growth_MiB"] = double(peakRss - before) / 1024;
        state.counters["bound_MiB"] = (1.25 * result + 64 * 1024) / 1024;
    }
}
BENCHMARK(BM_Stitch1920x50000Memory)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    std::unique_ptr<QApplication> app;
    if (std::getenv("DISPLAY"))
        app = std::make_unique<QApplication>(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
