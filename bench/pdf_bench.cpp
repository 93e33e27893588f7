// A 20-page PDF document of 1920 x 1080 pages, written to memory: Flate pages (the
// default) and JPEG pages. pdf_compare.sh runs img2pdf on the same pictures.
//   pdf_bench --write-samples=DIR   writes DIR/page_<n>.ppm (the 20 pictures) and exits.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/IOParams.h"
#include "formats/PicIO.h"
#include "output/PageTools.h"
#include "output/PdfComposer.h"
#include "platform/bitmap/PxStream.h"

#include "FileMode.h"

#include <QGuiApplication>

namespace {

// Desktop-like pages: flat panels, text-like marks and a noisy photo band, each a bit different.
TPxBitmap Page(int n)
{
    TPxBitmap b(1920, 1080);
    uint32_t s = 777u + uint32_t(n);
    auto rnd = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    for (int y = 0; y < 1080; ++y) {
        TRGB *row = b.Row24(y);
        for (int x = 0; x < 1920; ++x) {
            if (y < 30)
                row[x] = PxRGB(58, 110, uint8_t(165 + n));
            else if (y > 700 && y < 950 && x > 1000 && x < 1800)
                row[x] = PxRGB(uint8_t(x + rnd() % 40), uint8_t(y + rnd() % 40), uint8_t(rnd()));
            else if ((y / 16) % 2 == 0 && (rnd() % 7) == 0)
                row[x] = PxRGB(32, 32, 32);
            else
                row[x] = PxRGB(250, 250, 250);
        }
    }
    return b;
}

const std::vector<TPxBitmap> &Pages()
{
    static const std::vector<TPxBitmap> pages = [] {
        std::vector<TPxBitmap> v;
        for (int i = 0; i < 20; ++i)
            v.push_back(Page(i));
        return v;
    }();
    return pages;
}

void WriteDocument(benchmark::State &state, int compression)
{
    const auto &pages = Pages();
    int64_t bytes = 0;
    for (auto _ : state) {
        TPxMemoryStream out;
        TPxBitmap bmp = pages[0];
        TPicIO io(&bmp);
        io.Params.PDFCompression = uint8_t(compression);
        io.Params.JPEGQuality = 80;
        io.BeginPDFStream(out);
        for (const TPxBitmap &p : pages) {
            bmp = p;
            io.AddPageToPDF();
        }
        io.EndPDFStream();
        bytes = out.Size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

void BM_PdfFlate20(benchmark::State &state) { WriteDocument(state, 0); }
void BM_PdfJpeg20(benchmark::State &state) { WriteDocument(state, 4); }
BENCHMARK(BM_PdfFlate20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfJpeg20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same 20 pictures through the page composer in batch, as the images-to-PDF converter
// runs it: Letter, margins of 0.3 inch, page numbers, Flate pages.
void BM_PdfComposerBatch20(benchmark::State &state)
{
    const auto &pages = Pages();
    TallestMonitorHeightHook = [] { return 1080; };
    TIOParams options;
    options.PDFPageSize = 2;
    options.PDFQuality = 0;
    options.PDFShowPageNumber = true;
    int64_t bytes = 0;
    for (auto _ : state) {
        TPxMemoryStream out;
        TPxBitmap work;
        TPicIO io(&work);
        io.BeginPDFStream(out);
        TPdfBatch batch;
        for (const TPxBitmap &p : pages)
            CountImagePdfPages(p, options, batch);
        for (const TPxBitmap &p : pages)
            SaveImagesAsPdf(p, options, QString(), &io, nullptr, &batch);
        io.EndPDFStream();
        bytes = out.Size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_PdfComposerBatch20)->Unit(benchmark::kMillisecond)->UseRealTime();

bool WriteSamples(const std::string &dir)
{
    const auto &pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string f = dir + "/page_" + std::to_string(i) + ".ppm";
        FILE *fp = std::fopen(f.c_str(), "wb");
        if (!fp)
            return false;
        std::fprintf(fp, "P6\n1920 1080\n255\n");
        for (int y = 0; y < 1080; ++y)
            for (int x = 0; x < 1920; ++x) {
                const TRGB c = pages[i].Row24(y)[x];
                const unsigned char px[3] = {c.r, c.g, c.b};
                std::fwrite(px, 1, 3, fp);
            }
        std::fclose(fp);
    }
    return true;
}

} // namespace

// `--pdf OUT IN.ppm...`: the pictures as the pages of one PDF file (Flate pages), as a whole
// process that reads the files img2pdf reads, for pdf_compare.sh.
int WritePdfFile(int argc, char **argv)
{
    TPxBitmap bmp;
    TPicIO io(&bmp);
    io.Params.PDFCompression = 0;
    io.BeginPDFFile(argv[2]);
    for (int i = 3; i < argc; ++i) {
        if (!benchfile::ReadPpm(argv[i], bmp))
            return 1;
        io.AddPageToPDF();
        if (io.Aborting)
            return 1;
    }
    io.EndPDFFile();
    return io.Aborting ? 1 : 0;
}

int main(int argc, char **argv)
{
    if (argc > 3 && std::strcmp(argv[1], "--pdf") == 0)
        return WritePdfFile(argc, argv);
    // The footers are drawn with a font: a GUI application without a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--write-samples=", 16) == 0)
            return WriteSamples(argv[i] + 16) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
