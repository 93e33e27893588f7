// The drawing board's fill on a 3840 x 2160 screenshot-like picture: the connected desktop
// background (around windows, a task bar and icons) filled from one click, with the undo
// step the board records first. `--write FILE` writes the same picture as a binary PPM
// for board_fill_compare.sh, which times ImageMagick's flood fill of the same area.
#include "drawboard/board/BoardUndo.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "shell/WindowUtils.h"

#include "FileMode.h"

#include <QApplication>
#include <QColor>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kW = 3840, kH = 2160;
constexpr int kClickX = 20, kClickY = 20; // on the desktop background

TPxBitmap Screenshot()
{
    TPxBitmap b(kW, kH, px24bit);
    for (int y = 0; y < kH; ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < kW; ++x) {
            TRGB c = PxRGB(58, 110, 165); // the desktop
            const bool bar = y >= kH - 60;
            const bool icon = x >= 40 && x < 104 && (y % 140) >= 80 && (y % 140) < 144 && y < 1400;
            const bool win1 = x >= 400 && x < 2200 && y >= 200 && y < 1500;
            const bool win2 = x >= 1800 && x < 3500 && y >= 900 && y < 1900;
            if (bar) {
                c = PxRGB(40, 40, 48);
            } else if (icon) {
                c = PxRGB(uint8_t(200 + x % 40), 180, uint8_t(60 + y % 50));
            } else if (win1 || win2) {
                const int top = win2 ? 900 : 200, left = win2 ? 1800 : 400;
                if (y - top < 32)
                    c = PxRGB(220, 224, 230); // title bar
                else if (((y - top) % 24) >= 8 && ((y - top) % 24) < 18 && ((x - left) * 7 + y * 3) % 13 < 5)
                    c = PxRGB(20, 20, 20); // text
                else
                    c = PxRGB(255, 255, 255);
            }
            row[x] = c;
        }
    }
    return b;
}

double Ms(const std::function<void()> &f)
{
    const auto s = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
}

void BM_BoardFill(benchmark::State &state)
{
    const TPxBitmap pic = Screenshot();
    double fill = 0, undo = 0;
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TPicVect v;
        v.SetBitmap(pic);
        TBoardUndo u(v);
        u.PushUndo(false); // the opening step
        state.ResumeTiming();
        undo += Ms([&] { u.PushUndo(true); });
        fill += Ms([&] { FloodFillAt(v.Bitmap(), kClickX, kClickY, QColor(255, 0, 0)); });
        benchmark::DoNotOptimize(v.Bitmap().GetPixel(kClickX, kClickY));
        ++n;
    }
    state.counters["fill_ms"] = fill / n;
    state.counters["undo_ms"] = undo / n;
    state.counters["total_ms"] = (fill + undo) / n;
}
BENCHMARK(BM_BoardFill)->Iterations(3)->Unit(benchmark::kMillisecond);

bool WritePpm(const char *path)
{
    const TPxBitmap b = Screenshot();
    FILE *f = std::fopen(path, "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", kW, kH);
    std::vector<uint8_t> line(size_t(kW) * 3);
    for (int y = 0; y < kH; ++y) {
        const TRGB *row = b.Row24(y);
        for (int x = 0; x < kW; ++x) {
            line[size_t(x) * 3] = row[x].r;
            line[size_t(x) * 3 + 1] = row[x].g;
            line[size_t(x) * 3 + 2] = row[x].b;
        }
        std::fwrite(line.data(), 1, line.size(), f);
    }
    return std::fclose(f) == 0;
}

// The board's fill from the same click as a whole process (`--file fill IN OUT`), for
// board_fill_compare.sh.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    return {{"fill", [](TPxBitmap &b, const std::vector<std::string> &) {
                 FloodFillAt(b, kClickX, kClickY, QColor(255, 0, 0));
                 return true;
             }}};
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return WritePpm(argv[2]) ? 0 : 1;
    if (const int rc = benchfile::RunFileMode(argc, argv, FileOps()); rc >= 0)
        return rc;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
