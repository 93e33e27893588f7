#pragma once
// One valid zlib stream made of bands deflated in parallel: each band is raw deflate primed
// with the 32 KB before it and ended on a byte boundary (sync flush), the checksum is the
// bands' adler32 values combined, and the zlib header and trailer are written here.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The match search of zlib's deflateTune (good length, lazy, nice length, chain); all 0
// keeps the level's own table.
struct TDeflateTune {
    int Good = 0, Lazy = 0, Nice = 0, Chain = 0;
};

// threads: 0 = one per processor, 1 = a single ordinary stream.
std::vector<uint8_t> PxZlibCompress(const uint8_t *data, size_t size, int level, int threads = 0,
                                    const TDeflateTune &tune = {});

// The same stream made of `parts` pieces produced on the worker threads themselves (threads:
// 0 = one per processor): fill(i, buf) appends to the empty buf the bytes just before piece
// i in the stream (none, or up to the 32 KB window) and then piece i, and returns how many
// bytes precede the piece. With one worker the pieces make one ordinary stream (no priming,
// no flush points: the bytes of a single deflate call over them all). Throws
// std::runtime_error when fill throws or deflate fails.
std::vector<uint8_t> PxZlibCompressParts(size_t parts, int level, int threads,
                                         const std::function<size_t(size_t, std::vector<uint8_t> &)> &fill,
                                         const TDeflateTune &tune = {});

// The same stream handed to sink(bytes, count) in order on the calling thread while the
// workers deflate the parts ahead of it; only the parts between the one being handed over and
// twice the workers beyond it are held, so the memory stays bounded whatever the picture's
// size. Returns false when sink returns false (the rest is abandoned); throws as above.
bool PxZlibCompressPartsTo(size_t parts, int level, int threads,
                           const std::function<size_t(size_t, std::vector<uint8_t> &)> &fill,
                           const std::function<bool(const uint8_t *, size_t)> &sink, const TDeflateTune &tune = {});

// Runs fn(begin, end) over [0, count) split across up to `threads` threads (0: processors).
template <class F> void PxParallelFor(size_t count, int threads, F &&fn);

#include <algorithm>
#include <thread>

// Processors this process may run on.
int PxProcessorCount();

template <class F> void PxParallelFor(size_t count, int threads, F &&fn)
{
    size_t t = size_t(threads > 0 ? threads : PxProcessorCount());
    t = std::max<size_t>(1, std::min(t, count));
    if (t <= 1) {
        fn(size_t(0), count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(t - 1);
    for (size_t i = 1; i < t; ++i)
        pool.emplace_back([&, i] { fn(count * i / t, count * (i + 1) / t); });
    fn(size_t(0), count / t);
    for (std::thread &th : pool)
        th.join();
}
