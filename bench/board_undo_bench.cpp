// The drawing board's undo history beside the editor's undo list, on a long scrolling
// capture (1920 x 30000) under 200 objects: ten fills, each recorded before it changes
// the picture, then five undos and five redos. Counters: ms per push, undo and redo, and
// the MiB the ten steps hold; also on a photo-like picture of that size, which deflate
// barely shrinks. board_undo_compare.sh prints the two side by side.
#include "drawboard/board/BoardUndo.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "view/PicView.h"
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

// A photo-like page: smooth colour plus noise, which deflate barely shrinks.
TPxBitmap LongPhoto()
{
    TPxBitmap b(kW, kH, px24bit);
    uint32_t r = 7;
    for (int y = 0; y < kH; ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < kW; ++x) {
            r = r * 1664525u + 1013904223u;
            const int n = int(r >> 27);
            row[x] = PxRGB(uint8_t((x / 16 + n) & 255), uint8_t((y / 64 + n) & 255), uint8_t((x + y) / 96 + n));
        }
    }
    return b;
}

// Change number i: on the capture a fill of card i's background; on the photo, where a
// flood fill stops at once, a rectangle of card i filled as a deleted selection is.
void Fill(TPxBitmap &b, int i, bool photo)
{
    const int cardH = kH / kCards;
    const QColor c = QColor::fromHsv((i * 37) % 360, 60, 240);
    if (!photo) {
        FloodFillAt(b, 80, (i % kCards) * cardH + 40, c);
        return;
    }
    const TRGB v = PxRGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
    for (int y = (i % kCards) * cardH + 100; y < (i % kCards) * cardH + 1100; ++y)
        for (int x = 200; x < 1400; ++x)
            b.Row24(y)[x] = v;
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

void Run(benchmark::State &state, const TSide &side, bool photo)
{
    double push = 0, undo = 0, redo = 0, held = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            push += Ms(side.Push);
            Fill(side.Picture(), i, photo);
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

// Arg: 0 the capture, 1 the photo.
void BM_BoardUndoHistory(benchmark::State &state)
{
    const bool photo = state.range(0) != 0;
    TPicVect v;
    v.SetBitmap(photo ? LongPhoto() : LongPage());
    AddObjects(v);
    TBoardUndo u(v);
    Run(state, {[&] { u.PushUndo(true); }, [&] { u.Undo(); }, [&] { u.Redo(); },
                [&]() -> TPxBitmap & { return v.Bitmap(); }, [&] { return u.MemoryBytes(); }},
        photo);
}
BENCHMARK(BM_BoardUndoHistory)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EditorUndoList(benchmark::State &state)
{
    const bool photo = state.range(0) != 0;
    TPicView v;
    v.SetBitmap(photo ? LongPhoto() : LongPage());
    Run(state, {[&] { v.Proc().SaveUndo("Fill"); }, [&] { v.Proc().Undo(); }, [&] { v.Proc().Redo(); },
                [&]() -> TPxBitmap & { return v.Bitmap(); },
                [&] { return v.Proc().UndoList().MemoryBytes() + v.Proc().RedoList().MemoryBytes(); }},
        photo);
}
BENCHMARK(BM_EditorUndoList)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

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
