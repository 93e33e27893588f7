// The drawing board's undo history beside the editor's undo list, on a long scrolling
// capture (1920 x 30000) under 200 objects: ten fills, each recorded before it changes
// the picture, then five undos and five redos. Counters: ms per push, undo and redo, and
// the MiB the ten steps hold. board_undo_compare.sh prints the two side by side.
#include "drawboard/board/BoardUndo.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "platform/view/PicView.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QColor>

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

namespace {

constexpr int kW = 1920, kH = 30000, kCards = 10;

// A long web page: grey margins, ten framed cards of text lines, a coloured picture in each.
TPxBitmap LongPage()
{
    TPxBitmap b(kW, kH, px24bit);
    const int cardH = kH / kCards;
    for (int y = 0; y < kH; ++y) {
        TRGB *row = b.Row24(y);
        const int cy = y % cardH;
        for (int x = 0; x < kW; ++x) {
            TRGB c = PxRGB(250, 250, 250);
            if (x < 60 || x >= kW - 60 || cy < 20 || cy >= cardH - 20)
                c = PxRGB(200, 200, 205); // margin
            else if (x == 60 || x == kW - 61 || cy == 20 || cy == cardH - 21)
                c = PxRGB(120, 120, 130); // the card's frame
            else if (cy >= 100 && cy < 400 && x >= 1200 && x < 1700)
                c = PxRGB(uint8_t(x / 3), uint8_t(cy / 2), 140); // a picture
            else if ((cy % 28) >= 8 && (cy % 28) < 20 && x > 100 && x < 1150 && ((x * 7 + y * 3) % 11) < 4)
                c = PxRGB(30, 30, 30); // text
            row[x] = c;
        }
    }
    return b;
}

// Fill number i: the background of card i becomes a colour.
void Fill(TPxBitmap &b, int i)
{
    const int cardH = kH / kCards;
    FloodFillAt(b, 80, (i % kCards) * cardH + 40, QColor::fromHsv((i * 37) % 360, 60, 240));
}

void AddObjects(TPicVect &v)
{
    for (int i = 0; i < 200; ++i) {
        TPxVObject o;
        o.Kind = (i % 3 == 0) ? vokLINE : vokBOX;
        o.X1 = 100 + (i * 37) % 1600;
        o.Y1 = 100 + i * 145;
        o.X2 = o.X1 + 150;
        o.Y2 = o.Y1 + 80;
        o.PenColor = 0x0000FF;
        o.PenWidth = 3;
        v.Layer().AddObject(o);
    }
}

double Ms(const std::function<void()> &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

struct TSide {
    std::function<void()> Push, Undo, Redo;
    std::function<TPxBitmap &()> Picture;
    std::function<size_t()> Memory;
};

void Run(benchmark::State &state, const TSide &side)
{
    double push = 0, undo = 0, redo = 0, held = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            push += Ms(side.Push);
            Fill(side.Picture(), i);
        }
        held = double(side.Memory());
        for (int i = 0; i < 5; ++i)
            undo += Ms(side.Undo);
        for (int i = 0; i < 5; ++i)
            redo += Ms(side.Redo);
    }
    const double n = double(state.iterations());
    state.counters["push_ms"] = push / (10 * n);
    state.counters["undo_ms"] = undo / (5 * n);
    state.counters["redo_ms"] = redo / (5 * n);
    state.counters["held_MiB"] = held / (1 << 20);
}

void BM_BoardUndoHistory(benchmark::State &state)
{
    TPicVect v;
    v.SetBitmap(LongPage());
    AddObjects(v);
    TBoardUndo u(v);
    Run(state, {[&] { u.PushUndo(true); }, [&] { u.Undo(); }, [&] { u.Redo(); },
                [&]() -> TPxBitmap & { return v.Bitmap(); }, [&] { return u.MemoryBytes(); }});
}
BENCHMARK(BM_BoardUndoHistory)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditorUndoList(benchmark::State &state)
{
    TPicView v;
    v.SetBitmap(LongPage());
    Run(state, {[&] { v.Proc().SaveUndo("Fill"); }, [&] { v.Proc().Undo(); }, [&] { v.Proc().Redo(); },
                [&]() -> TPxBitmap & { return v.Bitmap(); },
                [&] { return v.Proc().UndoList().MemoryBytes() + v.Proc().RedoList().MemoryBytes(); }});
}
BENCHMARK(BM_EditorUndoList)->Iterations(1)->Unit(benchmark::kMillisecond);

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
