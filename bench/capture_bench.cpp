// A whole-process full-screen capture of the monitor under the pointer (1920 x 1080 on
// the test desktop) saved as PNG, beside scrot and maim doing the same on the same
// display. Started as "capture_bench --capture-png FILE" the program does one capture
// through the capture routines and the I/O component's PNG writer and exits; the
// benchmarks time that process and the reference tools' processes, start-up included.
#include "capture/DesktopGrab.h"
#include "formats/PicIO.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string gSelf;
std::string gOut;

int CaptureToPng(const char *file)
{
    // BLC_CAPTURE_BENCH_TRACE set: the time of each step on stderr.
    const bool trace = std::getenv("BLC_CAPTURE_BENCH_TRACE") != nullptr;
    auto t0 = std::chrono::steady_clock::now();
    auto step = [&](const char *what) {
        if (!trace)
            return;
        const auto t = std::chrono::steady_clock::now();
        std::fprintf(stderr, "%-8s %7.1f ms\n", what, std::chrono::duration<double, std::milli>(t - t0).count());
        t0 = t;
    };
    TPxBitmap bmp;
    x11::TRect monitor;
    x11::TPoint drawnAt;
    if (!GrabCurrentMonitor(bmp, false, monitor, drawnAt)) {
        std::fprintf(stderr, "capture_bench: no screen to grab\n");
        return 2;
    }
    step("grab");
    TPicIO io(&bmp);
    io.SaveToFile(file);
    step("png");
    return io.Aborting ? 3 : 0;
}

// Runs a program with an argument vector and waits for it; false when it failed.
bool Run(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Time(benchmark::State &state, const std::vector<std::string> &args)
{
    if (!Run(args)) {
        state.SkipWithError(("could not run " + args[0]).c_str());
        return;
    }
    for (auto _ : state)
        if (!Run(args)) {
            state.SkipWithError(("failed: " + args[0]).c_str());
            return;
        }
}

void BM_OursFullScreenPng(benchmark::State &state) { Time(state, {gSelf, "--capture-png", gOut + "/ours.png"}); }
void BM_ScrotFullScreenPng(benchmark::State &state)
{
    Time(state, {"scrot", "-o", "-a", "0,0,1920,1080", gOut + "/scrot.png"});
}
void BM_MaimFullScreenPng(benchmark::State &state)
{
    Time(state, {"maim", "-u", "-g", "1920x1080+0+0", gOut + "/maim.png"});
}

BENCHMARK(BM_OursFullScreenPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_ScrotFullScreenPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_MaimFullScreenPng)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--capture-png") == 0)
        return CaptureToPng(argv[2]);
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    gSelf = n > 0 ? std::string(self, size_t(n)) : std::string(argv[0]);
    const char *out = std::getenv("BLC_CAPTURE_BENCH_OUT");
    gOut = out && *out ? out : "/tmp";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
