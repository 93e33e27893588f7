#include "platform/imaging/Resample.h"

#include "platform/imaging/Parallel.h"
#include "platform/imaging/RowKernels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int kShift = 14;
constexpr int kOne = 1 << kShift;
constexpr size_t kChunk = 2048; // a multiple of 4 channels

double Sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= M_PI;
    return std::sin(x) / x;
}

double Support(TResampleFilter f)
{
    switch (f) {
    case rfLanczos3: return 3.0;
    case rfLanczos2: case rfBSpline: case rfMitchell: return 2.0;
    case rfBell: return 1.5;
    default: return 1.0;
    }
}

double Kernel(TResampleFilter f, double x)
{
    x = std::fabs(x);
    switch (f) {
    case rfLanczos1: return x < 1.0 ? Sinc(x) * Sinc(x) : 0.0;
    case rfLanczos2: return x < 2.0 ? Sinc(x) * Sinc(x / 2.0) : 0.0;
    case rfLanczos3: return x < 3.0 ? Sinc(x) * Sinc(x / 3.0) : 0.0;
    case rfHermite: return x < 1.0 ? (2.0 * x - 3.0) * x * x + 1.0 : 0.0;
    case rfBell:
        if (x < 0.5) return 0.75 - x * x;
        if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
        return 0.0;
    case rfBSpline:
        if (x < 1.0) return (0.5 * x - 1.0) * x * x + 2.0 / 3.0;
        if (x < 2.0) { double t = 2.0 - x; return t * t * t / 6.0; }
        return 0.0;
    case rfMitchell: {
        const double B = 1.0 / 3.0, C = 1.0 / 3.0;
        if (x < 1.0)
            return ((12 - 9 * B - 6 * C) * x * x * x + (-18 + 12 * B + 6 * C) * x * x + (6 - 2 * B)) / 6.0;
        if (x < 2.0)
            return ((-B - 6 * C) * x * x * x + (6 * B + 30 * C) * x * x + (-12 * B - 48 * C) * x +
                    (8 * B + 24 * C)) / 6.0;
        return 0.0;
    }
    default: return x < 1.0 ? 1.0 - x : 0.0; // triangle and the linear filters
    }
}

// Kernel values by their exact argument, for the few that recur while a table is made.
class TKernelMemo {
public:
    double Get(TResampleFilter f, double x)
    {
        for (int k = 0; k < Used_; ++k)
            if (X_[k] == x)
                return W_[k];
        const double w = Kernel(f, x);
        X_[Next_] = x;
        W_[Next_] = w;
        Next_ = (Next_ + 1) % kSize;
        Used_ = std::max(Used_, Next_ == 0 ? kSize : Next_);
        return w;
    }

private:
    static constexpr int kSize = 24;
    double X_[kSize] = {}, W_[kSize] = {};
    int Used_ = 0, Next_ = 0;
};

bool IsNearest(TResampleFilter f) { return f == rfNone || f == rfNearest; }

// Weights mapping dstLen samples onto srcLen samples (indices relative to the span).
struct TTable {
    std::vector<int> First, Count, Offset;
    std::vector<int32_t> W;
};

// Only the samples [from, from + n) of the dstLen are listed (entry 0 is sample `from`).
TTable MakeTable(int srcLen, int dstLen, TResampleFilter f, int from, int n)
{
    TTable t;
    t.First.resize(size_t(n));
    t.Count.resize(size_t(n));
    t.Offset.resize(size_t(n));
    double scale = double(dstLen) / srcLen;
    if (IsNearest(f)) {
        for (int k = 0; k < n; ++k) {
            const int i = from + k;
            t.First[k] = std::min(srcLen - 1, int(std::floor((i + 0.5) / scale)));
            t.Count[k] = 1;
            t.Offset[k] = k;
            t.W.push_back(kOne);
        }
        return t;
    }
    double fscale = (scale < 1.0 && f != rfFastestLinear) ? scale : 1.0;
    double support = Support(f) / fscale;
    std::vector<double> tmp;
    // The kernel is a pure function of its argument, and a whole-number ratio (a layer drawn
    // at twice its size) gives every output sample the same few arguments: their values are
    // kept, so the sines run once per distinct argument, with the very same results.
    TKernelMemo memo;
    // The kernel arguments and values of the last sample and where its weights went: the
    // same arguments or values give the same weights, which are then shared.
    std::vector<double> last, args, lastArgs;
    int lastA = 0, lastCount = 0, lastOffset = -1;
    for (int k = 0; k < n; ++k) {
        const int i = from + k;
        double centre = (i + 0.5) / scale;
        int lo = std::max(0, int(std::floor(centre - support)));
        int hi = std::min(srcLen - 1, int(std::ceil(centre + support)));
        args.clear();
        for (int j = lo; j <= hi; ++j)
            args.push_back((j + 0.5 - centre) * fscale);
        if (lastOffset >= 0 && args == lastArgs) {
            t.First[k] = lo + lastA;
            t.Count[k] = lastCount;
            t.Offset[k] = lastOffset;
            continue;
        }
        tmp.clear();
        double sum = 0.0;
        for (double x : args) {
            double w = memo.Get(f, x);
            tmp.push_back(w);
            sum += w;
        }
        if (lastOffset >= 0 && tmp == last) {
            lastArgs.swap(args);
            t.First[k] = lo + lastA;
            t.Count[k] = lastCount;
            t.Offset[k] = lastOffset;
            continue;
        }
        // Trim zero weights at both ends.
        size_t a = 0, b = tmp.size();
        while (a < b && tmp[a] == 0.0) ++a;
        while (b > a && tmp[b - 1] == 0.0) --b;
        if (a == b || sum == 0.0) { // no support: take the nearest sample
            t.First[k] = std::clamp(int(std::floor(centre)), 0, srcLen - 1);
            t.Count[k] = 1;
            t.Offset[k] = int(t.W.size());
            t.W.push_back(kOne);
            lastOffset = -1;
            continue;
        }
        t.First[k] = lo + int(a);
        t.Count[k] = int(b - a);
        t.Offset[k] = int(t.W.size());
        int total = 0, big = 0;
        for (size_t j = a; j < b; ++j) {
            int w = int(std::lround(tmp[j] / sum * kOne));
            total += w;
            t.W.push_back(w);
            if (std::abs(w) > std::abs(t.W[size_t(t.Offset[k] + big)]))
                big = int(j - a);
        }
        t.W[size_t(t.Offset[k] + big)] += kOne - total; // weights sum to exactly one
        last.swap(tmp);
        lastArgs.swap(args);
        lastA = int(a);
        lastCount = t.Count[k];
        lastOffset = t.Offset[k];
    }
    return t;
}

// The same table as MakeTable, from the last few this thread made: the layers of a burn
// come in a few sizes, and each needs two tables.
TTable CachedTable(int srcLen, int dstLen, TResampleFilter f, int from, int n)
{
    struct TEntry {
        int SrcLen = -1, DstLen = 0, From = 0, N = 0;
        TResampleFilter Filter{};
        TTable Table;
    };
    static thread_local std::array<TEntry, 16> cache;
    static thread_local size_t next = 0;
    for (const TEntry &e : cache)
        if (e.SrcLen == srcLen && e.DstLen == dstLen && e.From == from && e.N == n && e.Filter == f)
            return e.Table;
    TEntry &e = cache[next];
    next = (next + 1) % cache.size();
    e = TEntry{srcLen, dstLen, from, n, f, MakeTable(srcLen, dstLen, f, from, n)};
    return e.Table;
}

// Both tables for the part `win` of a fullW x fullH result from a srcW x srcH source, the
// vertical one relative to the first source row it takes (RowLo; Rows rows in all).
struct TTables {
    TTable X, Y;
    int RowLo = 0, Rows = 0;
    TTables(int srcW, int srcH, int fullW, int fullH, TResampleFilter f, TPxRect win)
        : X(CachedTable(srcW, fullW, f, win.Left, win.Width())), Y(CachedTable(srcH, fullH, f, win.Top, win.Height()))
    {
        int lo = srcH, hi = 0;
        for (int k = 0; k < win.Height(); ++k) {
            lo = std::min(lo, Y.First[size_t(k)]);
            hi = std::max(hi, Y.First[size_t(k)] + Y.Count[size_t(k)]);
        }
        for (int &first : Y.First)
            first -= lo;
        RowLo = lo;
        Rows = hi - lo;
    }
};

inline uint8_t Clamp8(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// The passes for a source with alpha, on colour premultiplied by alpha in 12 bits. `read(y,
// row, runs)` gives source row y (of the `rows` the table ty takes): the runs of columns
// with alpha, in order, as [first, last] pairs into runs, and their premultiplied colour
// and alpha into row (4 ints a pixel; it leaves the rest as it found it, zero).
template <class TRead>
void ResampleAlpha(TRead &&read, int srcW, const TTable &tx, const TTable &ty, int rows, TPxBitmap &out)
{
    const int w = out.Width(), h = out.Height();
    TPxMask *outA = &out.AlphaChannel();
    constexpr int kA = 4080; // 255 x 16
    const size_t interStride = size_t(w) * 4;
    pximaging::TBuffer<uint16_t> inter(interStride * size_t(rows));
    // The columns of each intermediate row that can be other than zero ([first, last], empty
    // when first > last). A drawn layer is mostly transparent: what no weight of a visible
    // pixel reaches comes out zero, exactly as the full sums would make it, so it is skipped.
    std::vector<int> interFirst(static_cast<size_t>(rows)), interLast(static_cast<size_t>(rows));
    // The outputs whose taps take each source column ([ReachLo, ReachHi], empty for none).
    std::vector<int> reachLo(size_t(srcW), w), reachHi(size_t(srcW), -1);
    for (int x = 0; x < w; ++x)
        for (int j = tx.First[size_t(x)], e = j + tx.Count[size_t(x)]; j < e; ++j) {
            reachLo[size_t(j)] = std::min(reachLo[size_t(j)], x);
            reachHi[size_t(j)] = std::max(reachHi[size_t(j)], x);
        }
    // Then a run's first and last column give the outputs it reaches (the usual case).
    bool reachMonotone = true;
    for (size_t j = 1; j < size_t(srcW) && reachMonotone; ++j)
        reachMonotone = reachLo[j - 1] <= reachLo[j] && reachHi[j - 1] <= reachHi[j];
    pximaging::ParallelBands(rows, pximaging::MinRowsPerBand(w, 16), [&](int y0, int y1) {
        std::vector<int32_t> row(size_t(srcW) * 4, 0);
        std::vector<std::pair<int, int>> runs;
        int used0 = 0, used1 = -1; // what `row` holds from the last row, the rest is zero
        for (int y = y0; y < y1; ++y) {
            // Only [first, last] of the row is written (and read): the outputs made, zero between.
            uint16_t *o = inter.data() + size_t(y) * interStride;
            interFirst[size_t(y)] = w;
            interLast[size_t(y)] = -1;
            if (used0 <= used1)
                std::fill(row.begin() + ptrdiff_t(used0) * 4, row.begin() + ptrdiff_t(used1 + 1) * 4, 0);
            runs.clear();
            read(y, row.data(), runs);
            if (runs.empty()) {
                used0 = 0;
                used1 = -1;
                continue;
            }
            used0 = runs.front().first;
            used1 = runs.back().second;
            int first = w, last = -1;
            // Only the outputs some visible pixel reaches: the others sum zeros to zero.
            auto filter = [&](int x0, int x1) {
                if (last >= 0 && x0 > last + 1)
                    std::fill(o + size_t(last + 1) * 4, o + size_t(x0) * 4, uint16_t(0));
                first = std::min(first, x0);
                last = std::max(last, x1);
                for (int x = x0; x <= x1; ++x) {
                    const int32_t *wt = tx.W.data() + tx.Offset[x];
                    const int32_t *q = row.data() + size_t(tx.First[x]) * 4;
                    int c0 = kOne / 2, c1 = kOne / 2, c2 = kOne / 2, c3 = kOne / 2;
                    for (int k = 0, n = tx.Count[x]; k < n; ++k, q += 4) {
                        c0 += wt[k] * q[0];
                        c1 += wt[k] * q[1];
                        c2 += wt[k] * q[2];
                        c3 += wt[k] * q[3];
                    }
                    uint16_t *ox = o + size_t(x) * 4;
                    const int av = std::clamp(c3 >> kShift, 0, kA);
                    ox[0] = uint16_t(std::clamp(c0 >> kShift, 0, av));
                    ox[1] = uint16_t(std::clamp(c1 >> kShift, 0, av));
                    ox[2] = uint16_t(std::clamp(c2 >> kShift, 0, av));
                    ox[3] = uint16_t(av);
                }
            };
            int r0 = 0, r1 = -1; // the outputs gathered so far
            for (const auto &[rs, re] : runs) {
                int lo = reachLo[size_t(rs)], hi = reachHi[size_t(re)];
                if (!reachMonotone) {
                    lo = *std::min_element(reachLo.begin() + rs, reachLo.begin() + re + 1);
                    hi = *std::max_element(reachHi.begin() + rs, reachHi.begin() + re + 1);
                }
                if (lo > hi)
                    continue;
                if (r0 > r1) {
                    r0 = lo;
                    r1 = hi;
                } else if (lo <= r1 + 1) {
                    r0 = std::min(r0, lo);
                    r1 = std::max(r1, hi);
                } else {
                    filter(r0, r1);
                    r0 = lo;
                    r1 = hi;
                }
            }
            if (r0 <= r1)
                filter(r0, r1);
            interFirst[size_t(y)] = first;
            interLast[size_t(y)] = last;
        }
    });
    pximaging::ParallelBands(h, pximaging::MinRowsPerBand(w, 8), [&](int y0, int y1) {
        std::vector<int32_t> acc(interStride);
        for (int y = y0; y < y1; ++y) {
            const int32_t *wt = ty.W.data() + ty.Offset[y];
            int first = w, last = -1;
            for (int k = 0; k < ty.Count[y]; ++k) {
                first = std::min(first, interFirst[size_t(ty.First[y] + k)]);
                last = std::max(last, interLast[size_t(ty.First[y] + k)]);
            }
            uint8_t *o = out.Scanline(y);
            uint8_t *oa = outA->Row(y);
            std::fill(o, o + size_t(w) * 3, uint8_t(0));
            std::fill(oa, oa + w, uint8_t(0));
            if (first > last)
                continue;
            const size_t cn = size_t(last - first + 1) * 4;
            std::fill(acc.begin(), acc.begin() + ptrdiff_t(cn), kOne / 2);
            for (int k = 0; k < ty.Count[y]; ++k) {
                // A row adds nothing outside what it holds.
                const size_t ry = size_t(ty.First[y] + k);
                const int f0 = interFirst[ry], f1 = interLast[ry];
                if (f0 <= f1)
                    pximaging::MacRow(acc.data() + size_t(f0 - first) * 4, inter.data() + ry * interStride + size_t(f0) * 4,
                                      wt[k], size_t(f1 - f0 + 1) * 4);
            }
            for (int x = first; x <= last; ++x) {
                const int32_t *a = acc.data() + size_t(x - first) * 4;
                const int av = std::clamp(a[3] >> kShift, 0, kA);
                oa[x] = uint8_t((av + 8) / 16);
                for (int c = 0; c < 3; ++c) {
                    const int v = std::clamp(a[c] >> kShift, 0, av);
                    o[x * 3 + c] = av == 0 ? 0 : uint8_t(std::min(255, (v * 255 + av / 2) / av));
                }
            }
        }
    });
    outA->SyncFull();
}

// Resamples `r` of a 24-bit source into a fresh w x h bitmap; alpha carried when present.
// Without alpha the passes work on 8-bit channels; with alpha on colour premultiplied by
// alpha in 12 bits (0..4080), so that faint pixels keep their colour.
// `win` picks the part of the w x h result that is made (the whole of it by default);
// only the source rows that part needs pass the horizontal filter.
TPxBitmap ResampleCore(const TPxBitmap &src, TPxRect r, int fullW, int fullH, TResampleFilter f, TPxRect win = {})
{
    if (win.Empty())
        win = PxRectOf(fullW, fullH);
    const int w = win.Width(), h = win.Height();
    TPxBitmap out(w, h, px24bit);
    if (out.Empty())
        return {}; // too large to allocate
    // An opaque alpha channel takes the faster colour-only path and comes back opaque.
    const TPxMask *srcA = src.IsAlphaFull() ? nullptr : src.AlphaChannelPtr();
    if (!srcA && src.HasAlphaChannel())
        out.AlphaChannel(255);
    TTables tables(r.Width(), r.Height(), fullW, fullH, f, win);
    const TTable &tx = tables.X, &ty = tables.Y;
    const int rowLo = tables.RowLo, rows = tables.Rows;
    if (srcA)
        out.AlphaChannel();

    if (!srcA) {
        const size_t interStride = size_t(w) * 3;
        // Left uninitialised: the bands touch their own rows first, in parallel.
        pximaging::TBuffer<uint8_t> inter(interStride * size_t(rows));
        pximaging::ParallelBands(rows, pximaging::MinRowsPerBand(w, 16), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const uint8_t *p = reinterpret_cast<const uint8_t *>(src.Row24(r.Top + rowLo + y) + r.Left);
                uint8_t *o = inter.data() + size_t(y) * interStride;
                for (int x = 0; x < w; ++x, o += 3) {
                    const int32_t *wt = tx.W.data() + tx.Offset[x];
                    const uint8_t *q = p + size_t(tx.First[x]) * 3;
                    int a0 = kOne / 2, a1 = kOne / 2, a2 = kOne / 2;
                    for (int k = 0, n = tx.Count[x]; k < n; ++k, q += 3) {
                        a0 += wt[k] * q[0];
                        a1 += wt[k] * q[1];
                        a2 += wt[k] * q[2];
                    }
                    o[0] = Clamp8(a0 >> kShift);
                    o[1] = Clamp8(a1 >> kShift);
                    o[2] = Clamp8(a2 >> kShift);
                }
            }
        });
        // Vertical pass: whole rows at a time, which the compiler vectorises.
        pximaging::ParallelBands(h, pximaging::MinRowsPerBand(w, 8), [&](int y0, int y1) {
            // Accumulators in chunks that stay in the first-level cache.
            int32_t acc[kChunk];
            for (int y = y0; y < y1; ++y) {
                const int32_t *wt = ty.W.data() + ty.Offset[y];
                uint8_t *o = out.Scanline(y);
                for (size_t c0 = 0; c0 < interStride; c0 += kChunk) {
                    const size_t cn = std::min(kChunk, interStride - c0);
                    std::fill(acc, acc + cn, kOne / 2);
                    for (int k = 0; k < ty.Count[y]; ++k)
                        pximaging::MacRow(acc, inter.data() + size_t(ty.First[y] + k) * interStride + c0, wt[k], cn);
                    pximaging::StoreRow(o + c0, acc, kShift, cn);
                }
            }
        });
        return out;
    }

    ResampleAlpha(
        [&](int y, int32_t *row, std::vector<std::pair<int, int>> &runs) {
            const uint8_t *s = reinterpret_cast<const uint8_t *>(src.Row24(r.Top + rowLo + y) + r.Left);
            const uint8_t *a = srcA->Row(r.Top + rowLo + y) + r.Left;
            const int n = r.Width();
            for (int x = pximaging::FirstNonZero(a, n); x < n; x += pximaging::FirstNonZero(a + x, n - x)) {
                const int run = x;
                for (; x < n && a[x] != 0; ++x) {
                    const int av = a[x];
                    for (int c = 0; c < 3; ++c)
                        row[size_t(x) * 4 + c] = (s[x * 3 + c] * av * 16 + 127) / 255;
                    row[size_t(x) * 4 + 3] = av * 16;
                }
                runs.emplace_back(run, x - 1);
            }
        },
        r.Width(), tx, ty, rows, out);
    return out;
}

} // namespace

TPxBitmap PxResampleWindow(const TPxBitmap &src, TPxRect srcRect, int fullW, int fullH, TPxRect window,
                           TResampleFilter filter)
{
    if (src.Empty() || fullW < 1 || fullH < 1 || srcRect.Empty() ||
        srcRect.Intersected(PxRectOf(src.Width(), src.Height())) != srcRect)
        return {};
    window = window.Intersected(PxRectOf(fullW, fullH));
    if (window.Empty())
        return {};
    if (src.PixelFormat() != px24bit) {
        TPxBitmap c(src);
        if (!c.ConvertTo24Bit())
            return {};
        return ResampleCore(c, srcRect, fullW, fullH, filter, window);
    }
    return ResampleCore(src, srcRect, fullW, fullH, filter, window);
}

TPxBitmap PxResample(const TPxBitmap &src, int width, int height, TResampleFilter filter)
{
    if (src.Empty() || width < 1 || height < 1)
        return {};
    if (src.PixelFormat() != px24bit) {
        TPxBitmap c(src);
        if (!c.ConvertTo24Bit())
            return {};
        return ResampleCore(c, PxRectOf(c.Width(), c.Height()), width, height, filter);
    }
    return ResampleCore(src, PxRectOf(src.Width(), src.Height()), width, height, filter);
}

TPxBitmap PxResampleDrawnLayer(const uint32_t *pixels, ptrdiff_t stride, int srcW, int srcH, uint8_t opacity,
                               int width, int height, TResampleFilter filter)
{
    if (!pixels || srcW < 1 || srcH < 1 || width < 1 || height < 1)
        return {};
    auto drawn = [](uint32_t p) { return (p >> 24) != 0; };
    bool full = opacity == 255;
    for (int y = 0; y < srcH && full; ++y)
        full = std::all_of(pixels + stride * y, pixels + stride * y + srcW, drawn);
    if (full) {
        // An opaque source: the colour-only passes, as for the layer made out.
        TPxBitmap b(srcW, srcH, px24bit);
        if (b.Empty())
            return {};
        for (int y = 0; y < srcH; ++y) {
            const uint32_t *p = pixels + stride * y;
            TRGB *d = b.Row24(y);
            for (int x = 0; x < srcW; ++x)
                d[x] = PxRGB(uint8_t(p[x] >> 16), uint8_t(p[x] >> 8), uint8_t(p[x]));
        }
        b.AlphaChannel(255);
        return ResampleCore(b, PxRectOf(srcW, srcH), width, height, filter);
    }
    TPxBitmap out(width, height, px24bit);
    if (out.Empty())
        return {};
    out.AlphaChannel();
    const TTables tables(srcW, srcH, width, height, filter, PxRectOf(width, height));
    const int av = opacity;
    ResampleAlpha(
        [&](int y, int32_t *row, std::vector<std::pair<int, int>> &runs) {
            const uint32_t *p = pixels + stride * (tables.RowLo + y);
            if (av == 0)
                return; // nothing shows
            for (int x = 0; x < srcW;) {
                // Four transparent pixels at a time.
                for (uint64_t v[2]; x + 4 <= srcW; x += 4) {
                    std::memcpy(v, p + x, 16);
                    if ((v[0] | v[1]) & 0xFF000000FF000000ull)
                        break;
                }
                if (x >= srcW)
                    break;
                if (!drawn(p[x])) {
                    ++x;
                    continue;
                }
                const int run = x;
                for (; x < srcW && drawn(p[x]); ++x) {
                    const uint32_t v = p[x];
                    int32_t *q = row + size_t(x) * 4;
                    q[0] = (int(v & 0xFF) * av * 16 + 127) / 255;
                    q[1] = (int((v >> 8) & 0xFF) * av * 16 + 127) / 255;
                    q[2] = (int((v >> 16) & 0xFF) * av * 16 + 127) / 255;
                    q[3] = av * 16;
                }
                runs.emplace_back(run, x - 1);
            }
        },
        srcW, tables.X, tables.Y, tables.Rows, out);
    return out;
}

bool PxResampleInPlace(TPxBitmap &bmp, int width, int height, TResampleFilter filter)
{
    TPxBitmap r = PxResample(bmp, width, height, filter);
    if (r.Empty())
        return false;
    bmp = std::move(r);
    return true;
}

void PxStretchRect(const TPxBitmap &src, TPxRect srcRect, TPxBitmap &dst, TPxRect dstRect,
                   TResampleFilter filter, int transparency)
{
    srcRect = srcRect.Intersected(PxRectOf(src.Width(), src.Height()));
    if (src.Empty() || dst.Empty() || dst.PixelFormat() != px24bit || srcRect.Empty() || dstRect.Empty())
        return;
    TPxRect clip = dstRect.Intersected(PxRectOf(dst.Width(), dst.Height()));
    if (clip.Empty())
        return;
    TPxBitmap conv;
    const TPxBitmap *s = &src;
    if (src.PixelFormat() != px24bit) {
        conv = src;
        conv.ConvertTo24Bit();
        s = &conv;
    }
    TPxBitmap piece = ResampleCore(*s, srcRect, dstRect.Width(), dstRect.Height(), filter);
    if (piece.Empty())
        return;
    transparency = std::clamp(transparency, 0, 255);
    const bool wantAlpha = s->HasAlphaChannel() || transparency < 255 || dst.HasAlphaChannel();
    TPxMask *da = wantAlpha ? &dst.AlphaChannel(255) : nullptr;
    const TPxMask *pa = piece.AlphaChannelPtr();
    for (int y = clip.Top; y < clip.Bottom; ++y) {
        int py = y - dstRect.Top;
        std::memcpy(dst.Row24(y) + clip.Left, piece.Row24(py) + (clip.Left - dstRect.Left),
                    size_t(clip.Width()) * 3);
        if (da) {
            uint8_t *d = da->Row(y);
            for (int x = clip.Left; x < clip.Right; ++x) {
                int a = pa ? pa->At(x - dstRect.Left, py) : 255;
                d[x] = uint8_t((a * transparency + 127) / 255);
            }
        }
    }
    if (da)
        da->SyncFull();
}

void PxDrawBlended(const TPxBitmap &src, TPxRect srcRect, TPxBitmap &dst, TPxRect dstRect,
                   TResampleFilter filter, int transparency)
{
    srcRect = srcRect.Intersected(PxRectOf(src.Width(), src.Height()));
    if (src.Empty() || dst.Empty() || dst.PixelFormat() != px24bit || srcRect.Empty() || dstRect.Empty())
        return;
    const TPxRect clip = dstRect.Intersected(PxRectOf(dst.Width(), dst.Height()));
    if (clip.Empty())
        return;
    TPxBitmap conv;
    const TPxBitmap *s = &src;
    if (src.PixelFormat() != px24bit) {
        conv = src;
        conv.ConvertTo24Bit();
        s = &conv;
    }
    TPxBitmap piece;
    if (srcRect.Width() == dstRect.Width() && srcRect.Height() == dstRect.Height() && srcRect.Left == 0 &&
        srcRect.Top == 0 && srcRect.Width() == s->Width() && srcRect.Height() == s->Height())
        piece = *s;
    else
        piece = ResampleCore(*s, srcRect, dstRect.Width(), dstRect.Height(), filter);
    if (piece.Empty())
        return;
    transparency = std::clamp(transparency, 0, 255);
    const TPxMask *pa = piece.AlphaChannelPtr();
    TPxMask *da = dst.AlphaChannelPtr();
    pximaging::ParallelBands(clip.Height(), pximaging::MinRowsPerBand(clip.Width(), 32), [&](int y0, int y1) {
        for (int y = clip.Top + y0; y < clip.Top + y1; ++y) {
            const int py = y - dstRect.Top;
            const TRGB *p = piece.Row24(py);
            TRGB *d = dst.Row24(y);
            for (int x = clip.Left; x < clip.Right; ++x) {
                const int px = x - dstRect.Left;
                const int sa = (pa ? pa->At(px, py) : 255) * transparency; // 0..65025
                if (sa == 0)
                    continue;
                const int dA = da ? da->At(x, y) * 255 : 65025;
                const int64_t outA = sa + int64_t(dA) * (65025 - sa) / 65025; // 0..65025
                auto mix = [&](int sc, int dc) {
                    return uint8_t((int64_t(sc) * sa + int64_t(dc) * dA * (65025 - sa) / 65025 + outA / 2) / outA);
                };
                d[x] = TRGB{mix(p[px].b, d[x].b), mix(p[px].g, d[x].g), mix(p[px].r, d[x].r)};
                if (da)
                    da->At(x, y) = uint8_t((outA + 127) / 255);
            }
        }
    });
    if (da)
        da->SyncFull();
}
