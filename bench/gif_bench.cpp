// GIF LZW on a 1920 x 1080 screenshot-like picture of 256 colours, and whole-file read and
// read-then-write of a GIF. gif_compare.sh runs the file cases beside giflib and gifsicle on
// the same file (GIF_BENCH_INPUT names it; without it the file is made here).
#include "formats/GifCodec.h"
#include "formats/GifLzw.h"
#include "formats/IOParams.h"
#include "formats/PicIO.h"

#include "FileMode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace {

constexpr int kW = 1920, kH = 1080;

// Flat panels, text-like speckles and a dithered gradient, as indices.
std::vector<uint8_t> Indices()
{
    std::vector<uint8_t> px(size_t(kW) * size_t(kH));
    std::mt19937 rng(3);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            bool panel = (x / 320 + y / 200) % 3 == 0;
            bool text = (y % 18) < 11 && (x % 9) < 5 && (rng() % 3 == 0);
            uint8_t v = panel ? 200 : uint8_t((x * 64 / kW) + (rng() % 2) + 64 * (y * 3 / kH));
            px[size_t(y) * kW + size_t(x)] = text ? 255 : v;
        }
    return px;
}

std::vector<uint8_t> InputFile()
{
    if (const char *f = std::getenv("GIF_BENCH_INPUT")) {
        std::ifstream in(f, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<uint8_t> idx = Indices();
    TPxBitmap b(kW, kH, px8pal);
    b.Palette.resize(256);
    for (int i = 0; i < 256; ++i)
        b.Palette[size_t(i)] = PxRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
    for (int y = 0; y < kH; ++y)
        std::copy(idx.begin() + long(y) * kW, idx.begin() + long(y + 1) * kW, b.Scanline(y));
    TIOParams p;
    TPxMemoryStream s;
    bool ab = false;
    TPxProgressRec pr = PxSilentProgress(&ab);
    WriteGIFImage(s, b, p, pr);
    return s.Data();
}

void BM_GifLzwEncode(benchmark::State &st)
{
    const std::vector<uint8_t> px = Indices();
    for (auto _ : st) {
        std::vector<uint8_t> codes = GIFLZWEncodeBuffer(px.data(), px.size(), 8);
        benchmark::DoNotOptimize(codes.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(px.size()));
}
BENCHMARK(BM_GifLzwEncode)->Unit(benchmark::kMillisecond);

void BM_GifLzwDecode(benchmark::State &st)
{
    const std::vector<uint8_t> px = Indices();
    const std::vector<uint8_t> codes = GIFLZWEncodeBuffer(px.data(), px.size(), 8);
    std::vector<uint8_t> out(px.size());
    for (auto _ : st) {
        bool ok = GIFLZWDecodeBuffer(codes.data(), codes.size(), 8, out.data(), out.size());
        benchmark::DoNotOptimize(ok);
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(px.size()));
}
BENCHMARK(BM_GifLzwDecode)->Unit(benchmark::kMillisecond);

// Whole file to a 24-bit picture (what gif2rgb does).
void BM_GifFileRead(benchmark::State &st)
{
    const std::vector<uint8_t> file = InputFile();
    for (auto _ : st) {
        TPxReadOnlyMemoryStream s(file.data(), file.size());
        TPxBitmap b;
        TIOParams p;
        bool ab = false;
        TPxProgressRec pr = PxSilentProgress(&ab);
        int frames = 0;
        ReadGIFImage(s, b, frames, p, pr, false, false);
        if (ab)
            st.SkipWithError("read failed");
        benchmark::DoNotOptimize(b.Bits());
    }
}
BENCHMARK(BM_GifFileRead)->Unit(benchmark::kMillisecond);

// Decode and encode again with the same palette (what gifsicle --interlace does).
void BM_GifFileRecode(benchmark::State &st)
{
    const std::vector<uint8_t> file = InputFile();
    for (auto _ : st) {
        TPxReadOnlyMemoryStream s(file.data(), file.size());
        TPxBitmap b;
        TIOParams p;
        p.NativePixelFormat = true;
        bool ab = false;
        TPxProgressRec pr = PxSilentProgress(&ab);
        int frames = 0;
        ReadGIFImage(s, b, frames, p, pr, false, false);
        p.GIFInterlaced = true;
        TPxMemoryStream out;
        WriteGIFImage(out, b, p, pr);
        if (ab)
            st.SkipWithError("recode failed");
        benchmark::DoNotOptimize(out.Data().data());
    }
}
BENCHMARK(BM_GifFileRecode)->Unit(benchmark::kMillisecond);

} // namespace

// `--file copy|interlaced IN.gif OUT.gif`: a GIF opened and saved again as the editor does it
// (through the image I/O component), as a whole process for gif_compare.sh.
int main(int argc, char **argv) { return benchfile::Main(argc, argv, {}, BLC_RUN_BENCHMARKS); }
