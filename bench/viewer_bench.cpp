// The full-screen viewer from loading a photograph to its first painted fit view on a
// 1920 x 1080 monitor: what the user waits for after dropping a camera picture on the panel.
#include "editor/FullScreenPreview.h"
#include "formats/PicIO.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>

namespace {

// A camera-like 6000 x 4000 photograph: smooth colour with fine noise, quality 90.
bool MakePhoto(const char *path)
{
    TPxBitmap b(6000, 4000, px24bit);
    std::mt19937 rng(11);
    for (int y = 0; y < b.Height(); ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < b.Width(); ++x) {
            const int n = int(rng() % 24);
            row[x] = PxRGB(uint8_t((x / 24 + n) & 255), uint8_t((y / 16 + n) & 255), uint8_t(((x + y) / 40 + n) & 255));
        }
    }
    TPicIO io(&b);
    io.Params.JPEGQuality = 90;
    io.SaveToFile(path);
    return !io.Aborting;
}

// Loads the file into a viewer over 1920 x 1080 and paints its fit view once.
bool FirstFitView(const char *path, QImage &screen)
{
    TProgramSettings settings;
    TFullScreenPreview viewer(nullptr, settings);
    viewer.setGeometry(0, 0, 1920, 1080);
    viewer.show();
    QApplication::processEvents();
    viewer.FileName = QString::fromLocal8Bit(path);
    if (!viewer.LoadImage() || viewer.Pic->IsEmpty())
        return false;
    viewer.ZoomToFit();
    viewer.Pic->viewport()->render(&screen);
    return true;
}

std::string gInput;

void BM_FirstFitView(benchmark::State &state)
{
    QImage screen(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state)
        if (!FirstFitView(gInput.c_str(), screen))
            state.SkipWithError("the photograph did not load");
}
BENCHMARK(BM_FirstFitView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-input") == 0)
        return MakePhoto(argv[2]) ? 0 : 1;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--first-view") == 0) {
        QImage screen(1920, 1080, QImage::Format_RGB32);
        return FirstFitView(argv[2], screen) ? 0 : 1;
    }
    const char *tmp = std::getenv("TMPDIR");
    gInput = std::string(tmp && *tmp ? tmp : "/tmp") + "/viewer_bench_photo.jpg";
    if (!MakePhoto(gInput.c_str()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(gInput.c_str());
    return 0;
}
