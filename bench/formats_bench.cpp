// PNG and BMP encode and decode of screenshot-like pictures (1920 x 1080 and 3840 x 2160).
// The PNG save runs at level 9 with its deflate bands in parallel and, beside it, as one
// single zlib stream; the counters give the file sizes.
//   formats_bench --write-samples=DIR   writes DIR/shot_<w>x<h>.{ppm,png,bmp} for
//                                       formats_compare.sh and exits.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "formats/BmpCodec.h"
#include "formats/PicIO.h"
#include "formats/PngCodec.h"

#include "FileMode.h"

namespace {

// Desktop-like content: flat panels, title bar gradients, lines of glyph-like marks, and a
// photo area with noise.
TPxBitmap Screenshot(int w, int h)
{
    TPxBitmap b(w, h);
    b.Fill(PxRGB(236, 236, 236));
    uint32_t s = 12345;
    auto rnd = [&] {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    };
    const int scale = w / 1920;
    uint32_t Alphabet[40];
    for (uint32_t &g : Alphabet)
        g = rnd() | (rnd() << 24);
    for (int win = 0; win < 6; ++win) {
        const int x0 = int(rnd() % uint32_t(w * 2 / 3)), y0 = int(rnd() % uint32_t(h * 2 / 3));
        const int ww = w / 4 + int(rnd() % uint32_t(w / 4)), wh = h / 4 + int(rnd() % uint32_t(h / 3));
        const TRGB panel = PxRGB(uint8_t(200 + rnd() % 56), uint8_t(200 + rnd() % 56), uint8_t(200 + rnd() % 56));
        for (int y = y0; y < std::min(h, y0 + wh); ++y) {
            TRGB *row = b.Row24(y);
            for (int x = x0; x < std::min(w, x0 + ww); ++x) {
                if (y - y0 < 28 * scale)
                    row[x] = PxRGB(uint8_t(40 + (x - x0) * 60 / ww), uint8_t(80 + (x - x0) * 80 / ww), 160);
                else
                    row[x] = panel;
            }
        }
        // Text: words set from a fixed alphabet of glyphs, as a screen's text is.
        for (int line = y0 + 40 * scale; line + 12 * scale < std::min(h, y0 + wh); line += 18 * scale)
            for (int x = x0 + 8; x + 10 < std::min(w, x0 + ww);) {
                const int g = int(rnd() % 40);
                const int glyph = 5 + g % 4;
                for (int gy = 0; gy < 11 * scale; ++gy)
                    for (int gx = 0; gx < glyph; ++gx)
                        if ((Alphabet[g] >> ((gx * 3 + gy / scale) % 32)) & 1)
                            b.Row24(line + gy)[x + gx] = PxRGB(30, 30, 30);
                x += glyph + 2 + ((rnd() % 6) == 0 ? 6 : 0);
            }
    }
    // A photo region.
    for (int y = h / 2; y < h / 2 + h / 5; ++y)
        for (int x = w / 10; x < w / 10 + w / 5; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t((x * 3 + y + rnd() % 16) & 255), uint8_t((y * 2 + rnd() % 16) & 255),
                                  uint8_t((x + y * 3 + rnd() % 16) & 255));
    return b;
}

// A binary 8-bit PPM of the given size, or an empty bitmap.
TPxBitmap ReadPPM(const char *path, int w, int h)
{
    TPxBitmap b;
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int fw = 0, fh = 0, max = 0;
    if (!(f >> magic >> fw >> fh >> max) || magic != "P6" || fw != w || fh != h || max != 255)
        return b;
    f.get();
    b.Allocate(w, h);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int y = 0; y < h && f.read(reinterpret_cast<char *>(row.data()), std::streamsize(row.size())); ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(row[size_t(x) * 3], row[size_t(x) * 3 + 1], row[size_t(x) * 3 + 2]);
    return b;
}

// BLC_FORMATS_BENCH_INPUT_<h> names a PPM screenshot of that size (formats_compare.sh
// renders real text for it); without it a synthetic one is drawn.
const TPxBitmap &Shot(int w, int h)
{
    static std::map<int, TPxBitmap> cache;
    auto it = cache.find(w);
    if (it == cache.end()) {
        const char *in = std::getenv(("BLC_FORMATS_BENCH_INPUT_" + std::to_string(h)).c_str());
        TPxBitmap b = in ? ReadPPM(in, w, h) : TPxBitmap();
        it = cache.emplace(w, b.Empty() ? Screenshot(w, h) : std::move(b)).first;
    }
    return it->second;
}

std::vector<uint8_t> Encode(const TPxBitmap &b, TPxFileType type, int threads)
{
    TIOParams p;
    p.PNGCompression = 9;
    TPxMemoryStream s;
    bool ab = false;
    TPxProgressRec pr = PxSilentProgress(&ab);
    if (type == pxftPNG)
        WritePNGImage(s, b, p, pr, threads);
    else
        WriteBMPImage(s, b, p, pr);
    return s.Data();
}

void PngSave(benchmark::State &st, int threads)
{
    const TPxBitmap &b = Shot(int(st.range(0)), int(st.range(1)));
    size_t size = 0;
    for (auto _ : st) {
        std::vector<uint8_t> d = Encode(b, pxftPNG, threads);
        size = d.size();
        benchmark::DoNotOptimize(d.data());
    }
    st.counters["bytes"] = double(size);
}

void BM_PngSaveLevel9(benchmark::State &st) { PngSave(st, 0); }
void BM_PngSaveLevel9SingleStream(benchmark::State &st) { PngSave(st, 1); }

void Load(benchmark::State &st, TPxFileType type)
{
    const std::vector<uint8_t> d = Encode(Shot(int(st.range(0)), int(st.range(1))), type, 0);
    for (auto _ : st) {
        TPxReadOnlyMemoryStream s(d.data(), d.size());
        TPxBitmap b;
        TIOParams p;
        bool ab = false;
        TPxProgressRec pr = PxSilentProgress(&ab);
        if (type == pxftPNG)
            ReadPNGImage(s, b, p, pr, false);
        else
            ReadBMPImage(s, b, 0, p, pr, false, false, false);
        if (ab)
            st.SkipWithError("read failed");
        benchmark::DoNotOptimize(b.Bits());
    }
}

void BM_PngLoad(benchmark::State &st) { Load(st, pxftPNG); }
void BM_BmpLoad(benchmark::State &st) { Load(st, pxftBMP); }

void BM_BmpSave(benchmark::State &st)
{
    const TPxBitmap &b = Shot(int(st.range(0)), int(st.range(1)));
    for (auto _ : st) {
        std::vector<uint8_t> d = Encode(b, pxftBMP, 0);
        benchmark::DoNotOptimize(d.data());
    }
}

#define SIZES Args({1920, 1080})->Args({3840, 2160})->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()
BENCHMARK(BM_PngSaveLevel9)->SIZES;
BENCHMARK(BM_PngSaveLevel9SingleStream)->SIZES;
BENCHMARK(BM_PngLoad)->SIZES;
BENCHMARK(BM_BmpSave)->SIZES;
BENCHMARK(BM_BmpLoad)->SIZES;

void WriteSamples(const std::string &dir)
{
    for (auto [w, h] : {std::pair{1920, 1080}, std::pair{3840, 2160}}) {
        const TPxBitmap &b = Shot(w, h);
        const std::string base = dir + "/shot_" + std::to_string(w) + "x" + std::to_string(h);
        std::ofstream ppm(base + ".ppm", std::ios::binary);
        ppm << "P6\n" << w << " " << h << "\n255\n";
        std::vector<uint8_t> row(size_t(w) * 3);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const TRGB c = b.Row24(y)[x];
                row[size_t(x) * 3] = c.r;
                row[size_t(x) * 3 + 1] = c.g;
                row[size_t(x) * 3 + 2] = c.b;
            }
            ppm.write(reinterpret_cast<const char *>(row.data()), std::streamsize(row.size()));
        }
        for (auto [type, ext] : {std::pair{pxftPNG, ".png"}, std::pair{pxftBMP, ".bmp"}}) {
            std::vector<uint8_t> d = Encode(b, type, 0);
            std::ofstream(base + ext, std::ios::binary).write(reinterpret_cast<const char *>(d.data()), std::streamsize(d.size()));
        }
    }
}

} // namespace

// Loads a PNG file and saves it again at level 9 the way the editor does (through the image
// I/O and a file), for the memory comparison: the process's peak is what is measured.
int LoadSave(const std::string &in, const std::string &out)
{
    TPxBitmap b;
    TPicIO io(&b);
    io.LoadFromFile(in);
    if (io.Aborting || b.Empty())
        return 1;
    io.Params.PNGCompression = 9;
    io.SaveToFile(out);
    return io.Aborting ? 1 : 0;
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-samples=", 16) == 0) {
            WriteSamples(argv[i] + 16);
            return 0;
        }
        if (std::strcmp(argv[i], "--load-save") == 0 && i + 2 < argc)
            return LoadSave(argv[i + 1], argv[i + 2]);
    }
    // `--file copy IN OUT`: a PNG or BMP save (IN a PPM) or load (OUT /dev/null) as a process.
    if (const int rc = benchfile::RunFileMode(argc, argv, {}); rc >= 0)
        return rc;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
