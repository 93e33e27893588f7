// The vector layer's object store: saving and loading one board undo step, a layer of
// 1000 mixed objects with one full-HD bitmap object. BLC_VECTOR_BENCH_INPUT names the
// picture (any readable file); without it a generated one is used.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "drawboard/vector/VectLayer.h"
#include "formats/PicIO.h"

#include "FileMode.h"

namespace {

TPxBitmap Picture()
{
    TPxBitmap b;
    if (const char *path = std::getenv("BLC_VECTOR_BENCH_INPUT")) {
        TPicIO io(&b);
        io.LoadFromFile(path);
        if (!io.Aborting && !b.Empty())
            return b;
    }
    b.Allocate(1920, 1080, px24bit);
    uint32_t s = 12345;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
            s = s * 1103515245 + 12345;
            b.Row24(y)[x] = PxRGB(uint8_t(x / 8 + (s >> 29)), uint8_t(y / 5), uint8_t((x + y) / 12));
        }
    return b;
}

void Fill(TVectLayer &l, const TPxBitmap &big)
{
    TPxVObject bmp;
    bmp.Kind = vokBITMAP;
    bmp.X2 = big.Width() - 1;
    bmp.Y2 = big.Height() - 1;
    l.SetObjectBitmap(l.AddObject(bmp), &big);
    const int kinds[] = {vokLINE, vokBOX, vokELLIPSE, vokPOLYLINE, vokMEMO, vokTEXT, vokLINE, vokBOX};
    for (int k = 0; k < 1000; ++k) {
        TPxVObject o;
        o.Kind = uint8_t(kinds[k % 8]);
        o.X1 = (k * 37) % 1800;
        o.Y1 = (k * 53) % 1000;
        o.X2 = o.X1 + 20 + k % 90;
        o.Y2 = o.Y1 + 10 + k % 60;
        o.PenColor = int(uint32_t(k) * 2654435u & 0xFFFFFFu);
        o.PenWidth = 1 + k % 6;
        o.LogFont = TVectLayer::DefaultLogFont();
        if (o.Kind == vokPOLYLINE) {
            for (int p = 0; p < 40; ++p)
                o.Points.push_back({p * 3, (p * p) % 50});
            o.PointsBox = {0, 0, 120, 50};
        }
        if (o.Kind == vokMEMO || o.Kind == vokTEXT)
            o.Text = "批注 note " + std::to_string(k);
        l.AddObject(o);
    }
}

void BM_VectorStoreSave(benchmark::State &state)
{
    const TPxBitmap big = Picture();
    TVectLayer l;
    Fill(l, big);
    size_t bytes = 0;
    for (auto _ : state) {
        std::vector<uint8_t> s = l.SaveObjectsToBytes();
        bytes = s.size();
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["store_kb"] = double(bytes) / 1024;
}
BENCHMARK(BM_VectorStoreSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VectorStoreLoad(benchmark::State &state)
{
    const TPxBitmap big = Picture();
    TVectLayer src;
    Fill(src, big);
    const std::vector<uint8_t> s = src.SaveObjectsToBytes();
    for (auto _ : state) {
        TVectLayer l;
        if (!l.LoadObjectsFromBytes(s.data(), s.size()))
            state.SkipWithError("store did not read back");
        benchmark::DoNotOptimize(l.ObjectCount());
    }
}
BENCHMARK(BM_VectorStoreLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

// Whole-process sides for vector_compare.sh: `--save-store IN.ppm OUT` writes the undo step
// of the picture read from IN (its bitmap object stored as a PNG at level 9, unfiltered) to
// a file; `--load-store IN` reads such a file back.
int SaveStoreFile(const char *in, const char *out)
{
    TPxBitmap big;
    if (!benchfile::ReadPpm(in, big))
        return 1;
    TVectLayer l;
    Fill(l, big);
    const std::vector<uint8_t> s = l.SaveObjectsToBytes();
    FILE *f = std::fopen(out, "wb");
    if (!f)
        return 1;
    const bool ok = !s.empty() && std::fwrite(s.data(), 1, s.size(), f) == s.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}

int LoadStoreFile(const char *in)
{
    FILE *f = std::fopen(in, "rb");
    if (!f)
        return 1;
    std::vector<uint8_t> s;
    uint8_t buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        s.insert(s.end(), buf, buf + n);
    std::fclose(f);
    TVectLayer l;
    return l.LoadObjectsFromBytes(s.data(), s.size()) && l.ObjectCount() > 1000 ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--save-store") == 0)
        return SaveStoreFile(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "--load-store") == 0)
        return LoadStoreFile(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
