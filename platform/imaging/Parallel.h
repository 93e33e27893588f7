#pragma once
// Runs a loop over rows in bands on all cores. Internal to the imaging layer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace pximaging {

// A working buffer left uninitialised, so that the first touch (the page faults) happens
// in the bands that fill it rather than in one thread up front.
template <class T>
class TBuffer {
public:
    explicit TBuffer(size_t n) : Data_(new T[n]) {}
    T *data() { return Data_.get(); }
    const T *data() const { return Data_.get(); }

private:
    std::unique_ptr<T[]> Data_;
};

// Calls fn(begin, end) on disjoint bands covering [0, count); bands of at least
// `minBand` items, at most one band per core. Runs inline for small counts.
template <class F>
void ParallelBands(int count, int minBand, F &&fn)
{
    if (count <= 0)
        return;
    int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    int bands = std::clamp(count / std::max(1, minBand), 1, cores);
    if (bands == 1) {
        fn(0, count);
        return;
    }
    std::vector<std::thread> pool;
    pool.reserve(size_t(bands - 1));
    for (int b = 1; b < bands; ++b) {
        int begin = int(int64_t(count) * b / bands);
        int end = int(int64_t(count) * (b + 1) / bands);
        pool.emplace_back([&fn, begin, end] { fn(begin, end); });
    }
    fn(0, int(int64_t(count) / bands));
    for (auto &t : pool)
        t.join();
}

} // namespace pximaging
