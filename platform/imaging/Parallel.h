#pragma once
// Runs a loop over rows in bands on all cores. Internal to the imaging layer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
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

// While one lives on a thread, ParallelBands called there runs every band on that thread:
// for work already spread over the cores one item per thread, where more threads per item
// would only compete for the same cores.
class TOneThreadScope {
public:
    TOneThreadScope() { ++Depth(); }
    ~TOneThreadScope() { --Depth(); }
    TOneThreadScope(const TOneThreadScope &) = delete;
    TOneThreadScope &operator=(const TOneThreadScope &) = delete;
    static bool Active() { return Depth() > 0; }

private:
    static int &Depth()
    {
        static thread_local int depth = 0;
        return depth;
    }
};

// Calls fn(begin, end) on disjoint bands covering [0, count); bands of at least
// `minBand` items, at most one band per core. The first band runs on the calling thread
// (so a progress report from it reaches the caller's thread). Runs inline for small
// counts. An exception from any band is rethrown here after every band has ended.
template <class F>
void ParallelBands(int count, int minBand, F &&fn)
{
    if (count <= 0)
        return;
    // Asked once: the C library reads a file under /sys for it on every call.
    static const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    int bands = TOneThreadScope::Active() ? 1 : std::clamp(count / std::max(1, minBand), 1, cores);
    if (bands == 1) {
        fn(0, count);
        return;
    }
    auto edge = [count, bands](int b) { return int(int64_t(count) * b / bands); };
    std::vector<std::exception_ptr> errors(static_cast<size_t>(bands));
    std::vector<std::thread> pool;
    pool.reserve(size_t(bands - 1));
    int b = 1;
    try {
        for (; b < bands; ++b) {
            const int begin = edge(b), end = edge(b + 1);
            std::exception_ptr *err = &errors[size_t(b)];
            pool.emplace_back([&fn, begin, end, err] {
                try {
                    fn(begin, end);
                } catch (...) {
                    *err = std::current_exception();
                }
            });
        }
    } catch (...) {
        // No more threads: the bands not started run here.
    }
    try {
        fn(0, edge(1));
        for (int rest = b; rest < bands; ++rest)
            fn(edge(rest), edge(rest + 1));
    } catch (...) {
        errors[0] = std::current_exception();
    }
    for (auto &t : pool)
        t.join();
    for (auto &e : errors)
        if (e)
            std::rethrow_exception(e);
}

// Rows a band needs so that it holds at least about 64K pixels of `width`: for a small
// picture starting a thread costs more than the rows it would take over.
inline int MinRowsPerBand(int width, int minRows)
{
    return std::max(minRows, int(65536 / std::max(1, width)));
}

} // namespace pximaging
