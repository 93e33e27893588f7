#include "formats/ParallelDeflate.h"

#include <atomic>
#include <sched.h>
#include <stdexcept>
#include <zlib.h>

int PxProcessorCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0)
            return n;
    }
    const unsigned n = std::thread::hardware_concurrency();
    return n ? int(n) : 1;
}

namespace {

constexpr size_t kMinBand = 256 * 1024;
constexpr size_t kWindow = 32768;

struct TBand {
    size_t Begin = 0, End = 0;
    std::vector<uint8_t> Out;
    uLong Adler = 1;
    bool Ok = false;
};

void DeflateBand(const uint8_t *data, TBand &b, int level, bool last)
{
    z_stream zs{};
    if (deflateInit2(&zs, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    if (b.Begin > 0) {
        size_t from = b.Begin > kWindow ? b.Begin - kWindow : 0;
        deflateSetDictionary(&zs, data + from, uInt(b.Begin - from));
    }
    const size_t len = b.End - b.Begin;
    b.Out.resize(deflateBound(&zs, uLong(len)) + 64);
    zs.next_in = const_cast<Bytef *>(data + b.Begin);
    zs.avail_in = uInt(len);
    zs.next_out = b.Out.data();
    zs.avail_out = uInt(b.Out.size());
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc;
    for (;;) {
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR || rc == Z_STREAM_END)
            break;
        if (zs.avail_out != 0 && zs.avail_in == 0)
            break;
        const size_t done = b.Out.size() - zs.avail_out;
        b.Out.resize(b.Out.size() * 2);
        zs.next_out = b.Out.data() + done;
        zs.avail_out = uInt(b.Out.size() - done);
    }
    b.Ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0);
    b.Out.resize(zs.total_out);
    deflateEnd(&zs);
    b.Adler = adler32(adler32(0L, Z_NULL, 0), data + b.Begin, uInt(len));
}

} // namespace

std::vector<uint8_t> PxZlibCompress(const uint8_t *data, size_t size, int level, int threads)
{
    level = std::clamp(level, 0, 9);
    const int procs = threads > 0 ? threads : PxProcessorCount();
    size_t bands = threads == 1 ? 1 : std::max<size_t>(1, std::min(size / kMinBand, size_t(procs)));
    // Bands are bounded by what one deflate call takes.
    bands = std::max(bands, size / (size_t(1) << 30) + 1);
    std::vector<TBand> b(bands);
    for (size_t i = 0; i < bands; ++i) {
        b[i].Begin = size * i / bands;
        b[i].End = size * (i + 1) / bands;
    }
    if (bands == 1) {
        DeflateBand(data, b[0], level, true);
    } else {
        std::atomic<size_t> next{0};
        PxParallelFor(std::min(bands, size_t(procs)), procs, [&](size_t, size_t) {
            for (size_t i; (i = next.fetch_add(1)) < bands;)
                DeflateBand(data, b[i], level, i + 1 == bands);
        });
    }
    size_t total = 6;
    uLong adler = 1;
    for (size_t i = 0; i < bands; ++i) {
        if (!b[i].Ok)
            throw std::runtime_error("deflate failed");
        total += b[i].Out.size();
        adler = i == 0 ? b[i].Adler : adler32_combine(adler, b[i].Adler, z_off_t(b[i].End - b[i].Begin));
    }
    std::vector<uint8_t> out;
    out.reserve(total);
    const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int cmf = 0x78;
    int flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out.push_back(uint8_t(cmf));
    out.push_back(uint8_t(flg));
    for (const TBand &x : b)
        out.insert(out.end(), x.Out.begin(), x.Out.end());
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(adler >> s));
    return out;
}
