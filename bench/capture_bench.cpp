// A whole-process full-screen capture of the monitor under the pointer (1920 x 1080 on
// the test desktop) saved as PNG (the capture_png program), beside scrot and maim doing the
// same on the same display; the benchmarks time those processes, start-up included.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char **environ;

namespace {

std::string gOut;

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

void BM_OursFullScreenPng(benchmark::State &state) { Time(state, {BLC_CAPTURE_PNG, gOut + "/ours.png"}); }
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
    const char *out = std::getenv("BLC_CAPTURE_BENCH_OUT");
    gOut = out && *out ? out : "/tmp";
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
