// Printing: one preview pass of a 3840 x 2160 picture, and a 600-dpi job of a 1920 x 20000
// capture into a PDF file, both through the print window's own code. print_compare.sh
// runs ImageMagick on the same work.
//   print_bench --write-samples=DIR  writes DIR/preview.ppm with DIR/preview_size.txt (the
//   size the preview draws it at) and DIR/tile_<n>.ppm (the job's page crops), then exits.

#include <benchmark/benchmark.h>

#include "output/PageTools.h"
#include "output/PrintCanvas.h"
#include "output/PrintLayout.h"
#include "output/PrintWindow.h"
#include "view/PicView.h"
#include "shell/ProgramSettings.h"

#include "FileMode.h"
#include "platform/bitmap/qt/PxBitmapQt.h"

#include <QApplication>
#include <QDir>
#include <QPrinter>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

// A desktop-like capture: title bars, text-like marks, a photo band.
TPxBitmap Capture(int w, int h)
{
    TPxBitmap b(w, h);
    uint32_t s = 12345u;
    auto rnd = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (int y = 0; y < h; ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < w; ++x) {
            if (y % 900 < 30)
                row[x] = PxRGB(58, 110, 165);
            else if (y % 900 > 500 && y % 900 < 700 && x > w / 2)
                row[x] = PxRGB(uint8_t(x + rnd() % 40), uint8_t(y + rnd() % 40), uint8_t(rnd()));
            else if ((y / 16) % 2 == 0 && (rnd() % 7) == 0)
                row[x] = PxRGB(32, 32, 32);
            else
                row[x] = PxRGB(250, 250, 250);
        }
    }
    return b;
}

const TPxBitmap &Big() { static const TPxBitmap b = Capture(3840, 2160); return b; }
const TPxBitmap &Long() { static const TPxBitmap b = Capture(1920, 20000); return b; }

// The preview's printer: Letter at 600 dpi, landscape, the preview box of the window.
constexpr TPrinterPage kPage{6600, 5100, 600, 600};
constexpr int kBoxW = 377, kBoxH = 288;

TPrintPlacement Placement()
{
    TPrintPlacement pl;
    pl.Margins = {0.3, 0.3, 0.3, 0.3};
    pl.SizeCode = scFitToArea;
    pl.Filter = rfLanczos3;
    return pl;
}

void BM_PrintPreview3840(benchmark::State &state)
{
    const TPxBitmap &img = Big();
    for (auto _ : state) {
        QImage p = DrawPrintPreview(kBoxW, kBoxH, kPage, img, 96, 96, Placement());
        benchmark::DoNotOptimize(p.constBits());
    }
}
BENCHMARK(BM_PrintPreview3840)->Unit(benchmark::kMillisecond);

std::unique_ptr<QPrinter> PdfPrinter(const QString &file)
{
    auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
    p->setOutputFormat(QPrinter::PdfFormat);
    p->setResolution(600);
    p->setPageSize(QPageSize(QPageSize::Letter));
    p->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    p->setOutputFileName(file);
    return p;
}

void BM_PrintJob600(benchmark::State &state)
{
    const QString file = QDir::tempPath() + QStringLiteral("/blc-print-bench.pdf");
    auto printer = PdfPrinter(file);
    TPrintWindow::PrinterOverride = printer.get();
    TallestMonitorHeightHook = [] { return 1080; };
    TProgramSettings settings;
    settings.Print_Orientation = 0;
    for (auto _ : state) {
        TPrintWindow w(nullptr, settings);
        w.TempPic->SetBitmap(Long());
        w.TempPic->SetDpi(96);
        w.FormShow();
        w.FormActivate();
        w.BntPrintClick();
        if (!w.Printed)
            state.SkipWithError("the job failed");
    }
    TPrintWindow::PrinterOverride = nullptr;
    QFile::remove(file);
}
BENCHMARK(BM_PrintJob600)->Unit(benchmark::kMillisecond)->Iterations(2);

bool WriteSamples(const std::string &dir)
{
    auto writePpm = [](const std::string &path, const TPxBitmap &b) {
        FILE *f = std::fopen(path.c_str(), "wb");
        if (!f)
            return false;
        std::fprintf(f, "P6\n%d %d\n255\n", b.Width(), b.Height());
        std::string row(size_t(b.Width()) * 3, '\0');
        for (int y = 0; y < b.Height(); ++y) {
            const TRGB *p = b.Row24(y);
            for (int x = 0; x < b.Width(); ++x) {
                row[3 * size_t(x)] = char(p[x].r);
                row[3 * size_t(x) + 1] = char(p[x].g);
                row[3 * size_t(x) + 2] = char(p[x].b);
            }
            std::fwrite(row.data(), 1, row.size(), f);
        }
        return std::fclose(f) == 0;
    };
    if (!writePpm(dir + "/preview.ppm", Big()) || !writePpm(dir + "/capture.ppm", Long()))
        return false;
    const double s = PrintPreviewScale(kPage, kBoxW, kBoxH);
    const int bw = int(kPage.Width * s), bh = int(kPage.Height * s);
    const int ppi = int(s * kPage.DpiX);
    const TPrintPlacement pl = Placement();
    const QRect r = PrintImageRect(bw, bh, ppi, ppi, pl.Margins, 1, 1, scFitToArea, 0, 0, Big().Width(),
                                   Big().Height(), 96, 96);
    if (FILE *f = std::fopen((dir + "/preview_size.txt").c_str(), "w")) {
        std::fprintf(f, "%dx%d\n", r.width(), r.height());
        std::fclose(f);
    }
    // The job's tiles, as the layout cuts them.
    const TPrinterPage letter{5100, 6600, 600, 600};
    TPrintSetup setup;
    setup.Margins = pl.Margins;
    const TPrintGeometry g = ComputePrintGeometry(1920, 20000, 96, 96, letter, setup.Margins);
    const TPrintDecision d = DecidePrintLayout(1920, 20000, g, setup, 1080);
    for (int n = 1; n <= d.PageCount; ++n)
        if (!writePpm(dir + "/tile_" + std::to_string(1000 + n) + ".ppm", ExtractPageTile(Long(), d, n)))
            return false;
    return true;
}

// Whole-process sides for print_compare.sh: `--file preview IN OUT` draws the preview of
// the picture read from IN; `--job OUT.pdf IN` prints the capture read from IN at 600 dpi
// into a PDF file.
std::map<std::string, benchfile::TFileOp> FileOps()
{
    return {{"preview", [](TPxBitmap &b, const std::vector<std::string> &) {
                 b = PxFromQImage(DrawPrintPreview(kBoxW, kBoxH, kPage, b, 96, 96, Placement()));
                 return !b.Empty();
             }}};
}

int PrintJobFile(const char *out, const char *in)
{
    TPxBitmap capture;
    if (!benchfile::ReadPpm(in, capture))
        return 1;
    auto printer = PdfPrinter(QString::fromLocal8Bit(out));
    TPrintWindow::PrinterOverride = printer.get();
    TallestMonitorHeightHook = [] { return 1080; };
    TProgramSettings settings;
    settings.Print_Orientation = 0;
    TPrintWindow w(nullptr, settings);
    w.TempPic->SetBitmap(capture);
    w.TempPic->SetDpi(96);
    w.FormShow();
    w.FormActivate();
    w.BntPrintClick();
    TPrintWindow::PrinterOverride = nullptr;
    return w.Printed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const int rc = benchfile::RunFileMode(argc, argv, FileOps()); rc >= 0)
        return rc;
    if (argc == 4 && std::strcmp(argv[1], "--job") == 0)
        return PrintJobFile(argv[2], argv[3]);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write-samples=", 16) == 0)
            return WriteSamples(argv[i] + 16) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
