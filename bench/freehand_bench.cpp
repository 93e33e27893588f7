// Cutting a freehand path out of a capture: a 5000-point path that winds three times
// round the middle of a 3840 x 2160 picture (loops crossing each other, so the nonzero
// rule and the even-odd rule differ), made into a region and cut with white outside, as
// the freehand overlay finishes. Beside it ImageMagick draws the same polygon with the
// nonzero rule as a mask and composites the picture over white through it; its start-up,
// read and write alone (the same files, no drawing) are timed too, so that the script
// can compare the drawing and compositing work itself.
#include "capture/PxRegion.h"
#include "capture/ShapedCapture.h"

#include "FileMode.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

constexpr int kW = 3840, kH = 2160, kPoints = 5000;
const char *const kConvert = "/usr/bin/convert";

std::vector<x11::TPoint> WindingPath()
{
    std::vector<x11::TPoint> pts;
    pts.reserve(kPoints);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kPoints; ++i) {
        const double t = double(i) / kPoints;
        const double a = 2 * pi * 3 * t, r = 0.35 + 0.1 * std::sin(2 * pi * 17 * t);
        pts.push_back({int(kW / 2 + r * kH * std::cos(a) * 1.6), int(kH / 2 + r * kH * std::sin(a))});
    }
    return pts;
}

TPxBitmap Picture()
{
    TPxBitmap b(kW, kH, px24bit);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x * 7 + y), uint8_t(y * 5 + (x >> 3)), uint8_t(x ^ y));
    return b;
}

void BM_OursPolygonCut(benchmark::State &state)
{
    const std::vector<x11::TPoint> pts = WindingPath();
    const TPxBitmap source = Picture();
    TClipRegions clips;
    for (auto _ : state) {
        state.PauseTiming();
        TPxBitmap bmp = source;
        state.ResumeTiming();
        const TPxRegion region = TPxRegion::Polygon(pts);
        TRGB key = PxRGB(255, 255, 255);
        if (!ComposeShapedCapture(bmp, region.Bounds(), {region}, PxRGB(255, 255, 255), clips, &key)) {
            state.SkipWithError("the cut failed");
            return;
        }
        benchmark::DoNotOptimize(bmp.Row24(0));
    }
    state.counters["bands"] = double(TPxRegion::Polygon(pts).Rects().size());
}

std::string gDir;

bool Run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The picture as a binary PPM (the quickest file for ImageMagick to read), written once.
bool WriteInputs()
{
    static bool done = false, ok = false;
    if (done)
        return ok;
    done = true;
    const TPxBitmap b = Picture();
    std::ofstream ppm(gDir + "/src.ppm", std::ios::binary);
    ppm << "P6\n" << kW << ' ' << kH << "\n255\n";
    std::vector<char> row(size_t(kW) * 3);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const TRGB c = b.Row24(y)[x];
            row[size_t(x) * 3] = char(c.r);
            row[size_t(x) * 3 + 1] = char(c.g);
            row[size_t(x) * 3 + 2] = char(c.b);
        }
        ppm.write(row.data(), std::streamsize(row.size()));
    }
    ok = ppm.good();
    return ok;
}

// The path as one drawing argument (the usual security policy refuses "@file").
std::string DrawArgument()
{
    std::string d = "fill-rule nonzero fill white polygon";
    for (const x11::TPoint &p : WindingPath())
        d += ' ' + std::to_string(p.X) + ',' + std::to_string(p.Y);
    return d;
}

void TimeConvert(benchmark::State &state, const std::vector<std::string> &args)
{
    if (!WriteInputs() || !Run(args)) {
        state.SkipWithError("ImageMagick's convert did not run");
        return;
    }
    for (auto _ : state)
        if (!Run(args)) {
            state.SkipWithError("convert failed");
            return;
        }
}

void BM_ImageMagickPolygonCut(benchmark::State &state)
{
    const std::string size = std::to_string(kW) + "x" + std::to_string(kH);
    TimeConvert(state, {kConvert, "-size", size, "xc:white", gDir + "/src.ppm", "(", "-size", size, "xc:black",
                        "-draw", DrawArgument(), ")", "-composite", "-depth", "8", gDir + "/cut.ppm"});
}

void BM_ImageMagickReadWriteOnly(benchmark::State &state)
{
    TimeConvert(state, {kConvert, gDir + "/src.ppm", gDir + "/copy.ppm"});
}

BENCHMARK(BM_OursPolygonCut)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ImageMagickPolygonCut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImageMagickReadWriteOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The same cut as a whole process (`--file cut IN OUT`), for freehand_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    return {{"cut", [](TPxBitmap &b, const std::vector<std::string> &) {
                 const TPxRegion region = TPxRegion::Polygon(WindingPath());
                 TClipRegions clips;
                 TRGB key = PxRGB(255, 255, 255);
                 return ComposeShapedCapture(b, region.Bounds(), {region}, PxRGB(255, 255, 255), clips, &key);
             }}};
}

} // namespace

int main(int argc, char **argv)
{
    if (const int rc = benchfile::RunFileMode(argc, argv, FileOps()); rc >= 0)
        return rc;
    if (argc == 2 && std::string(argv[1]) == "--print-polygon") {
        std::puts(DrawArgument().c_str());
        return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "--write-input") {
        gDir = argv[2];
        return WriteInputs() ? 0 : 1;
    }
    const char *out = std::getenv("BLC_FREEHAND_BENCH_OUT");
    gDir = out && *out ? out : "/tmp";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
