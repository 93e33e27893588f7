#include "formats/ParallelDeflate.h"

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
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
    std::unique_ptr<uint8_t[]> Out; // not zeroed: deflate writes what is kept
    size_t Size = 0, Len = 0;
    uLong Adler = 1;
    bool Ok = false;
};

// One deflate state, reset for each band it makes: a worker's bands reuse its tables and
// window instead of allocating (and faulting in) some 300 KB for every band. A reset
// state makes the same stream as a fresh one.
class TDeflater {
public:
    TDeflater() = default;
    TDeflater(const TDeflater &) = delete;
    TDeflater &operator=(const TDeflater &) = delete;
    ~TDeflater()
    {
        if (Ready_)
            deflateEnd(&Z_);
    }
    // The state ready for a raw stream at the level; null when zlib refuses.
    z_stream *Start(int level, const TDeflateTune &tune)
    {
        if (Ready_ && Level_ != level) {
            deflateEnd(&Z_);
            Ready_ = false;
        }
        if (Ready_) {
            if (deflateReset(&Z_) != Z_OK)
                return nullptr;
        } else {
            Z_ = z_stream{};
            if (deflateInit2(&Z_, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return nullptr;
            Ready_ = true;
            Level_ = level;
        }
        // A reset puts the level's own search back.
        if (tune.Chain > 0 && deflateTune(&Z_, tune.Good, tune.Lazy, tune.Nice, tune.Chain) != Z_OK)
            return nullptr;
        return &Z_;
    }

private:
    z_stream Z_{};
    bool Ready_ = false;
    int Level_ = -1;
};

// Raw deflate of data[0, len) primed with the `dict` bytes before it, ended on a byte
// boundary (or finished when last).
void DeflateBand(const uint8_t *dict, size_t dictLen, const uint8_t *data, size_t len, TBand &b, int level,
                 bool last, const TDeflateTune &tune, TDeflater &deflater)
{
    z_stream *z = deflater.Start(level, tune);
    if (!z)
        return;
    z_stream &zs = *z;
    if (dictLen > kWindow) {
        dict += dictLen - kWindow;
        dictLen = kWindow;
    }
    if (dictLen)
        deflateSetDictionary(&zs, dict, uInt(dictLen));
    size_t cap = deflateBound(&zs, uLong(len)) + 64;
    b.Out.reset(new uint8_t[cap]);
    zs.next_in = const_cast<Bytef *>(data);
    zs.avail_in = uInt(len);
    zs.next_out = b.Out.get();
    zs.avail_out = uInt(cap);
    const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
    int rc;
    for (;;) {
        rc = deflate(&zs, flush);
        if (rc == Z_STREAM_ERROR || rc == Z_STREAM_END)
            break;
        if (zs.avail_out != 0 && zs.avail_in == 0)
            break;
        const size_t done = cap - zs.avail_out;
        std::unique_ptr<uint8_t[]> more(new uint8_t[cap * 2]);
        std::memcpy(more.get(), b.Out.get(), done);
        b.Out = std::move(more);
        cap *= 2;
        zs.next_out = b.Out.get() + done;
        zs.avail_out = uInt(cap - done);
    }
    b.Ok = last ? rc == Z_STREAM_END : (rc == Z_OK && zs.avail_in == 0);
    b.Size = zs.total_out;
    b.Len = len;
    b.Adler = adler32(adler32(0L, Z_NULL, 0), data, uInt(len));
}

void ZlibHeader(int level, uint8_t out[2])
{
    const int flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    const int cmf = 0x78;
    int flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    out[0] = uint8_t(cmf);
    out[1] = uint8_t(flg);
}

// Part i of a parts stream: laid out by fill and deflated into b.
void DeflatePart(size_t i, size_t parts, int level, const TDeflateTune &tune, TDeflater &deflater,
                 std::vector<uint8_t> &buf, TBand &b, const std::function<size_t(size_t, std::vector<uint8_t> &)> &fill)
{
    buf.clear();
    size_t pre = fill(i, buf);
    pre = std::min(pre, buf.size());
    if (buf.size() - pre >= (size_t(1) << 30))
        throw std::runtime_error("part too large");
    DeflateBand(buf.data(), pre, buf.data() + pre, buf.size() - pre, b, level, i + 1 == parts, tune, deflater);
}

// The zlib header, the bands in order and the combined checksum.
std::vector<uint8_t> Assemble(const std::vector<TBand> &b, int level)
{
    size_t total = 6;
    uLong adler = 1;
    for (size_t i = 0; i < b.size(); ++i) {
        if (!b[i].Ok)
            throw std::runtime_error("deflate failed");
        total += b[i].Size;
        adler = i == 0 ? b[i].Adler : adler32_combine(adler, b[i].Adler, z_off_t(b[i].Len));
    }
    std::vector<uint8_t> out;
    out.reserve(total);
    uint8_t head[2];
    ZlibHeader(level, head);
    out.insert(out.end(), head, head + 2);
    for (const TBand &x : b)
        out.insert(out.end(), x.Out.get(), x.Out.get() + x.Size);
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(uint8_t(adler >> s));
    return out;
}

// One worker: the parts laid out one at a time (so that memory stays bounded) and deflated
// as one ordinary stream, without priming or flush points between them: the same bytes as
// one deflate call over all of them, the smallest file and the least work. What each part
// gave is handed over once it is in, as the parallel road hands over a band. The header is
// already out.
bool OneStreamTo(size_t parts, int level, const TDeflateTune &tune,
                 const std::function<size_t(size_t, std::vector<uint8_t> &)> &fill,
                 const std::function<bool(const uint8_t *, size_t)> &sink)
{
    TDeflater deflater;
    z_stream *z = deflater.Start(level, tune);
    if (!z)
        throw std::runtime_error("deflate failed");
    std::vector<uint8_t> buf, out;
    uLong adler = adler32(0L, Z_NULL, 0);
    for (size_t i = 0; i < parts; ++i) {
        buf.clear();
        size_t pre;
        try {
            pre = fill(i, buf);
        } catch (...) {
            throw std::runtime_error("deflate failed");
        }
        pre = std::min(pre, buf.size());
        const uint8_t *data = buf.data() + pre;
        size_t left = buf.size() - pre;
        adler = adler32_z(adler, data, left);
        const bool last = i + 1 == parts;
        out.clear();
        // deflate takes at most 4 GiB a call.
        do {
            const size_t take = std::min<size_t>(left, size_t(1) << 30);
            z->next_in = const_cast<Bytef *>(data);
            z->avail_in = uInt(take);
            data += take;
            left -= take;
            const int flush = last && left == 0 ? Z_FINISH : Z_NO_FLUSH;
            int rc;
            do {
                const size_t done = out.size();
                out.resize(done + std::max<size_t>(deflateBound(z, z->avail_in) / 2, 4096));
                z->next_out = out.data() + done;
                z->avail_out = uInt(out.size() - done);
                rc = deflate(z, flush);
                if (rc == Z_STREAM_ERROR)
                    throw std::runtime_error("deflate failed");
                out.resize(out.size() - z->avail_out);
            } while (z->avail_in != 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        } while (left);
        if (!sink(out.data(), out.size()))
            return false;
    }
    uint8_t t[4];
    for (int k = 0; k < 4; ++k)
        t[k] = uint8_t(adler >> (24 - 8 * k));
    return sink(t, 4);
}

} // namespace

std::vector<uint8_t> PxZlibCompressParts(size_t parts, int level, int threads,
                                         const std::function<size_t(size_t, std::vector<uint8_t> &)> &fill,
                                         const TDeflateTune &tune)
{
    std::vector<uint8_t> out;
    PxZlibCompressPartsTo(parts, level, threads, fill, [&](const uint8_t *d, size_t n) {
        out.insert(out.end(), d, d + n);
        return true;
    }, tune);
    return out;
}

std::vector<uint8_t> PxZlibCompress(const uint8_t *data, size_t size, int level, int threads,
                                    const TDeflateTune &tune)
{
    level = std::clamp(level, 0, 9);
    const int procs = threads > 0 ? threads : PxProcessorCount();
    size_t bands = threads == 1 ? 1 : std::max<size_t>(1, std::min(size / kMinBand, size_t(procs)));
    // Bands are bounded by what one deflate call takes.
    bands = std::max(bands, size / (size_t(1) << 30) + 1);
    std::vector<TBand> b(bands);
    auto one = [&](size_t i, TDeflater &deflater) {
        const size_t begin = size * i / bands, end = size * (i + 1) / bands;
        const size_t from = begin > kWindow ? begin - kWindow : 0;
        DeflateBand(data + from, begin - from, data + begin, end - begin, b[i], level, i + 1 == bands, tune,
                    deflater);
    };
    if (bands == 1) {
        TDeflater deflater;
        one(0, deflater);
    } else {
        std::atomic<size_t> next{0};
        PxParallelFor(std::min(bands, size_t(procs)), procs, [&](size_t, size_t) {
            TDeflater deflater;
            for (size_t i; (i = next.fetch_add(1)) < bands;)
                one(i, deflater);
        });
    }
    return Assemble(b, level);
}

bool PxZlibCompressPartsTo(size_t parts, int level, int threads,
                           const std::function<size_t(size_t, std::vector<uint8_t> &)> &fill,
                           const std::function<bool(const uint8_t *, size_t)> &sink, const TDeflateTune &tune)
{
    level = std::clamp(level, 0, 9);
    parts = std::max<size_t>(parts, 1);
    const size_t workers = std::min(parts, size_t(threads > 0 ? threads : PxProcessorCount()));
    uint8_t head[2];
    ZlibHeader(level, head);
    if (!sink(head, 2))
        return false;
    uLong adler = 1;
    auto hand = [&](size_t i, TBand &b) {
        if (!b.Ok)
            throw std::runtime_error("deflate failed");
        adler = i == 0 ? b.Adler : adler32_combine(adler, b.Adler, z_off_t(b.Len));
        const bool more = sink(b.Out.get(), b.Size);
        b = TBand{};
        return more;
    };
    auto trailer = [&] {
        uint8_t t[4];
        for (int k = 0; k < 4; ++k)
            t[k] = uint8_t(adler >> (24 - 8 * k));
        return sink(t, 4);
    };
    if (workers <= 1)
        return OneStreamTo(parts, level, tune, fill, sink);

    std::vector<TBand> b(parts);
    std::vector<char> done(parts, 0);
    const size_t ahead = 2 * workers; // parts held beyond the one being handed over
    std::mutex m;
    std::condition_variable cv;
    size_t next = 0, handed = 0;
    bool stop = false, failed = false;
    std::vector<std::thread> pool;
    auto work = [&] {
        std::vector<uint8_t> buf;
        TDeflater deflater;
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return stop || next >= parts || next < handed + ahead; });
                if (stop || next >= parts)
                    return;
                i = next++;
            }
            bool ok = true;
            try {
                DeflatePart(i, parts, level, tune, deflater, buf, b[i], fill);
            } catch (...) {
                ok = false;
            }
            std::lock_guard<std::mutex> lock(m);
            done[i] = 1;
            failed = failed || !ok;
            cv.notify_all();
        }
    };
    auto finish = [&] {
        {
            std::lock_guard<std::mutex> lock(m);
            stop = true;
        }
        cv.notify_all();
        for (std::thread &t : pool)
            t.join();
    };
    try {
        for (size_t k = 0; k < workers; ++k)
            pool.emplace_back(work);
        for (size_t i = 0; i < parts; ++i) {
            {
                std::unique_lock<std::mutex> lock(m);
                cv.wait(lock, [&] { return done[i] || failed; });
                if (failed)
                    throw std::runtime_error("deflate failed");
            }
            const bool more = hand(i, b[i]);
            {
                std::lock_guard<std::mutex> lock(m);
                handed = i + 1;
            }
            cv.notify_all();
            if (!more) {
                finish();
                return false;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return trailer();
}
