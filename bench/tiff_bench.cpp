// TIFF strip coders on pictures of the sizes users save: a 2560 x 1440 screenshot for LZW
// and a 300 dpi A4 page for Group 4. tiff_compare.sh runs the file-level cases beside tiffcp.
#include "formats/CcittFax.h"
#include "formats/IOParams.h"
#include "formats/TiffLzw.h"
#include "formats/TiffReader.h"
#include "formats/TiffWriter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Screenshot-like rows: flat panels, text-like speckles and a gradient.
std::vector<uint8_t> Screenshot(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 3);
    std::mt19937 rng(11);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t *p = &px[(size_t(y) * size_t(w) + size_t(x)) * 3];
            bool panel = (x / 320 + y / 200) % 3 == 0;
            bool text = (y % 18) < 11 && (x % 9) < 5 && (rng() % 3 == 0);
            uint8_t v = panel ? 240 : uint8_t(x * 255 / w);
            if (text)
                v = 20;
            p[0] = v;
            p[1] = uint8_t(panel ? 240 : y * 255 / h);
            p[2] = text ? 30 : 200;
        }
    return px;
}

// A scanned letter page: lines of text-like marks, 1 = black.
std::vector<uint8_t> Page(int w, int h)
{
    size_t rb = size_t((w + 7) / 8);
    std::vector<uint8_t> rows(rb * size_t(h), 0);
    std::mt19937 rng(5);
    for (int y = 300; y < h - 300; ++y) {
        if ((y % 60) > 36)
            continue;
        int x = 240;
        while (x < w - 240) {
            int len = 2 + int(rng() % 14);
            if (rng() % 3)
                for (int i = x; i < x + len && i < w; ++i)
                    rows[size_t(y) * rb + size_t(i / 8)] |= uint8_t(0x80 >> (i % 8));
            x += len + 1 + int(rng() % 12);
        }
    }
    return rows;
}

const int kShotW = 2560, kShotH = 1440;
const int kPageW = 2480, kPageH = 3508;

void BM_LZWEncode(benchmark::State &state)
{
    std::vector<uint8_t> px = Screenshot(kShotW, kShotH);
    for (auto _ : state) {
        std::vector<uint8_t> out = TIFFLZWEncodeBuffer(px.data(), int64_t(px.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size()));
}
BENCHMARK(BM_LZWEncode)->Unit(benchmark::kMillisecond);

void BM_LZWDecode(benchmark::State &state)
{
    std::vector<uint8_t> px = Screenshot(kShotW, kShotH);
    std::vector<uint8_t> enc = TIFFLZWEncodeBuffer(px.data(), int64_t(px.size()));
    int64_t rowLen = int64_t(kShotW) * 3;
    for (auto _ : state) {
        TIFFLZWDecodeState *st = nullptr;
        for (int y = 0; y < kShotH; ++y)
            benchmark::DoNotOptimize(TIFFLZWDecode(enc.data(), int64_t(enc.size()), rowLen, st));
        TIFFLZWDecode(nullptr, 0, 0, st);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size()));
}
BENCHMARK(BM_LZWDecode)->Unit(benchmark::kMillisecond);

// The whole-strip form the file reader uses.
void BM_LZWDecodeBuffer(benchmark::State &state)
{
    std::vector<uint8_t> px = Screenshot(kShotW, kShotH);
    std::vector<uint8_t> enc = TIFFLZWEncodeBuffer(px.data(), int64_t(px.size()));
    for (auto _ : state) {
        bool ok = true;
        std::vector<uint8_t> out = TIFFLZWDecodeBuffer(enc.data(), int64_t(enc.size()), int64_t(px.size()), ok);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(px.size()));
}
BENCHMARK(BM_LZWDecodeBuffer)->Unit(benchmark::kMillisecond);

void BM_G4Encode(benchmark::State &state)
{
    std::vector<uint8_t> rows = Page(kPageW, kPageH);
    for (auto _ : state) {
        std::vector<uint8_t> out = EncodeCCITTStrip(rows.data(), kPageW, kPageH, 4, 1);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPageH);
}
BENCHMARK(BM_G4Encode)->Unit(benchmark::kMillisecond);

void BM_G4Decode(benchmark::State &state)
{
    std::vector<uint8_t> rows = Page(kPageW, kPageH);
    std::vector<uint8_t> enc = EncodeCCITTStrip(rows.data(), kPageW, kPageH, 4, 1);
    for (auto _ : state) {
        std::vector<uint8_t> out = DecodeCCITTStrip(enc.data(), int64_t(enc.size()), 4, 0, 1, kPageW, kPageH);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPageH);
}
BENCHMARK(BM_G4Decode)->Unit(benchmark::kMillisecond);

// A real scanned form (a 300 dpi page from another encoder, libtiff's test image).
void BM_G4DecodeScannedForm(benchmark::State &state)
{
    std::FILE *f = std::fopen(BLC_FIXTURES "/testfax4.tiff", "rb");
    if (!f) {
        state.SkipWithError("testfax4.tiff is missing");
        return;
    }
    std::vector<uint8_t> file(1 << 20);
    file.resize(std::fread(file.data(), 1, file.size(), f));
    std::fclose(f);
    // One strip of 39,285 bytes at offset 352, 2453 x 3369.
    const uint8_t *strip = file.data() + 352;
    for (auto _ : state) {
        std::vector<uint8_t> out = DecodeCCITTStrip(strip, 39285, 4, 0, 1, 2453, 3369);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 3369);
}
BENCHMARK(BM_G4DecodeScannedForm)->Unit(benchmark::kMillisecond);

void BM_G3Decode(benchmark::State &state)
{
    std::vector<uint8_t> rows = Page(kPageW, kPageH);
    std::vector<uint8_t> enc = EncodeCCITTStrip(rows.data(), kPageW, kPageH, 3, 1);
    for (auto _ : state) {
        std::vector<uint8_t> out = DecodeCCITTStrip(enc.data(), int64_t(enc.size()), 3, 1, 1, kPageW, kPageH);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPageH);
}
BENCHMARK(BM_G3Decode)->Unit(benchmark::kMillisecond);

bool WriteFile(const std::string &name, const TPxBitmap &b, int compression)
{
    TIOParams p;
    p.TIFFCompression = uint8_t(compression);
    p.BitsPerSample = b.PixelFormat() == px1bit ? 1 : 8;
    p.SamplesPerPixel = b.PixelFormat() == px1bit ? 1 : 3;
    p.DpiX = p.DpiY = 300;
    TPxFileStream s(name, TPxFileMode::Create);
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    WriteTIFFImage(s, false, &b, p, pr);
    // Flushed but not synced to disk, as tiffcp leaves its output.
    s.Flush();
    return !aborted;
}

// The two pictures of tiff_compare.sh, uncompressed.
int MakeInputs(const std::string &dir)
{
    std::vector<uint8_t> rows = Page(kPageW, kPageH);
    TPxBitmap page(kPageW, kPageH, px1bit);
    for (int y = 0; y < kPageH; ++y)
        for (size_t i = 0; i < size_t((kPageW + 7) / 8); ++i)
            page.Scanline(y)[i] = uint8_t(~rows[size_t(y) * size_t((kPageW + 7) / 8) + i]);
    std::vector<uint8_t> px = Screenshot(kShotW, kShotH);
    TPxBitmap shot(kShotW, kShotH, px24bit);
    for (int y = 0; y < kShotH; ++y)
        for (int x = 0; x < kShotW; ++x) {
            const uint8_t *p = &px[(size_t(y) * kShotW + size_t(x)) * 3];
            shot.Row24(y)[x] = PxRGB(p[0], p[1], p[2]);
        }
    return WriteFile(dir + "/page.tif", page, 0) && WriteFile(dir + "/shot.tif", shot, 0) ? 0 : 1;
}

// One recode, as tiffcp does it: read the first page, write it with the compression.
int Recode(const char *in, const char *out, int compression)
{
    TIOParams p;
    TPxFileStream s(in, TPxFileMode::OpenRead);
    bool aborted = false;
    TPxProgressRec pr = PxSilentProgress(&aborted);
    TPxBitmap b;
    ReadTIFFImage(&b, s, &p, pr, false);
    if (aborted)
        return 1;
    return WriteFile(out, b, compression) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--make-inputs") == 0)
        return MakeInputs(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "--recode") == 0)
        return Recode(argv[2], argv[3], std::atoi(argv[4]));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
