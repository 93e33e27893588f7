#include "platform/imaging/Filters.h"

#include "platform/imaging/Geometry.h"
#include "platform/imaging/Parallel.h"
#include "platform/imaging/RowKernels.h"

#include <cmath>
#include <cstring>

namespace {

// Blurs a w x h block of interleaved channels (nch bytes a pixel); row(y) gives row y.
void Report(const TPxProgress *progress, int &last, int percent)
{
    if (progress && *progress && percent != last) {
        last = percent;
        (*progress)(percent);
    }
}

template <class RowFn>
void BlurBlock(RowFn row, int w, int h, int nch, const std::vector<int32_t> &k, const TPxProgress *progress = nullptr)
{
    int last = -1;
    const int R = int(k.size()) - 1;
    const size_t n = size_t(w) * nch;
    pximaging::TBuffer<uint8_t> tmp(n * size_t(h)); // the one working copy, filled by the bands
    pximaging::ParallelBands(h, 16, [&](int y0, int y1) {
        constexpr size_t kChunk = 2048;
        std::vector<uint8_t> pad((size_t(w) + 2 * size_t(R)) * nch);
        std::vector<int32_t> acc(kChunk);
        for (int y = y0; y < y1; ++y) {
            const uint8_t *s = row(y);
            for (int i = 0; i < R; ++i) {
                std::memcpy(pad.data() + size_t(i) * nch, s, size_t(nch));
                std::memcpy(pad.data() + (size_t(R) + w + i) * nch, s + (size_t(w) - 1) * nch, size_t(nch));
            }
            std::memcpy(pad.data() + size_t(R) * nch, s, n);
            uint8_t *o = tmp.data() + size_t(y) * n;
            for (size_t c0 = 0; c0 < n; c0 += kChunk) {
                const size_t cn = std::min(kChunk, n - c0);
                const uint8_t *c = pad.data() + size_t(R) * nch + c0;
                int32_t *a = acc.data();
                pximaging::InitRow(a, c, k[0], 32768, cn);
                for (int t = 1; t <= R; ++t)
                    pximaging::MacRowPair(a, c - size_t(t) * nch, c + size_t(t) * nch, k[size_t(t)], cn);
                pximaging::StoreRow(o + c0, a, 16, cn);
            }
            if (y0 == 0) // the caller's band stands for all of them
                Report(progress, last, (y + 1) * 50 / y1);
        }
    });
    pximaging::ParallelBands(h, 16, [&](int y0, int y1) {
        constexpr size_t kChunk = 2048; // accumulators that stay in the first-level cache
        int32_t a[kChunk];
        for (int y = y0; y < y1; ++y) {
            uint8_t *o = row(y);
            for (size_t c0 = 0; c0 < n; c0 += kChunk) {
                const size_t cn = std::min(kChunk, n - c0);
                pximaging::InitRow(a, tmp.data() + size_t(y) * n + c0, k[0], 32768, cn);
                for (int t = 1; t <= R; ++t)
                    pximaging::MacRowPair(a, tmp.data() + size_t(std::max(0, y - t)) * n + c0,
                                          tmp.data() + size_t(std::min(h - 1, y + t)) * n + c0, k[size_t(t)], cn);
                pximaging::StoreRow(o + c0, a, 16, cn);
            }
            if (y0 == 0)
                Report(progress, last, 50 + (y + 1) * 50 / y1);
        }
    });
    Report(progress, last, 100);
}

// The fixed smoothing of a shadow without radius: [1 2 1] / 4 each way, edges repeated.
void SmoothMask3(TPxMask &m, TPxRect r)
{
    static const std::vector<int32_t> k = {32768, 16384};
    BlurBlock([&](int y) { return m.Row(r.Top + y) + r.Left; }, r.Width(), r.Height(), 1, k);
}

} // namespace

std::vector<int32_t> PxGaussKernel(double radius)
{
    if (!(radius > 0.0))
        return {};
    double raw[101], sum = 0;
    for (int k = 0; k <= 100; ++k) {
        raw[k] = std::exp(-double(k) * k / (2.0 * radius * radius));
        sum += k == 0 ? raw[k] : 2 * raw[k];
    }
    std::vector<int32_t> w;
    for (int k = 0; k <= 100; ++k)
        w.push_back(int32_t(std::lround(raw[k] * 65536.0 / sum)));
    while (w.size() > 1 && w.back() == 0)
        w.pop_back();
    return w;
}

void PxGaussianBlur(TPxBitmap &bmp, double radius) { PxGaussianBlur(bmp, radius, PxRectOf(bmp.Width(), bmp.Height())); }

void PxGaussianBlur(TPxBitmap &bmp, double radius, TPxRect rect, const TPxProgress &progress)
{
    rect = rect.Intersected(PxRectOf(bmp.Width(), bmp.Height()));
    std::vector<int32_t> k = PxGaussKernel(radius);
    if (bmp.Empty() || rect.Empty() || k.size() < 2)
        return;
    if (bmp.PixelFormat() != px24bit && bmp.PixelFormat() != px8gray)
        bmp.ConvertTo24Bit();
    const int nch = bmp.PixelFormat() == px24bit ? 3 : 1;
    BlurBlock([&](int y) { return bmp.Scanline(rect.Top + y) + size_t(rect.Left) * nch; }, rect.Width(),
              rect.Height(), nch, k, &progress);
    // An opaque mask stays opaque: only a mask with transparency needs the blur.
    if (TPxMask *a = bmp.AlphaChannelPtr(); a && !bmp.IsAlphaFull()) {
        PxGaussianBlurMask(*a, radius, rect);
        a->SyncFull();
    }
}

void PxGaussianBlurMask(TPxMask &mask, double radius, TPxRect rect)
{
    rect = rect.Intersected(PxRectOf(mask.Width, mask.Height));
    std::vector<int32_t> k = PxGaussKernel(radius);
    if (mask.Empty() || rect.Empty() || k.size() < 2)
        return;
    BlurBlock([&](int y) { return mask.Row(rect.Top + y) + rect.Left; }, rect.Width(), rect.Height(), 1, k);
}

int PxSoftShadowMargin(const TSoftShadow &s)
{
    const double r = s.Radius > 0 ? s.Radius : 2.0;
    return std::max(1, 2 * std::max(std::abs(s.OffsetX), std::abs(s.OffsetY)) + int(5.0 * r));
}

int AddSoftShadow(TPxBitmap &bmp, const TSoftShadow &s, TPxRect area)
{
    const int d = PxSoftShadowMargin(s);
    if (bmp.Empty())
        return d;
    bmp.ConvertTo24Bit();
    bmp.AlphaChannel(255);
    if (s.Adapt) {
        const int w = bmp.Width(), h = bmp.Height();
        if (!ImageResize(bmp, w + d, h + d, {1, 1}, TRGB{}))
            return d;
        TPxMask &a = bmp.AlphaChannel();
        const int ox = d / 2, oy = d / 2;
        for (int y = 0; y < bmp.Height(); ++y)
            for (int x = 0; x < bmp.Width(); ++x)
                if (x < ox || y < oy || x >= ox + w || y >= oy + h)
                    a.At(x, y) = 0;
        area = PxRectOf(bmp.Width(), bmp.Height());
    }
    const TPxRect all = PxRectOf(bmp.Width(), bmp.Height());
    area = area.Empty() ? all : area.Intersected(all);
    if (area.Empty())
        return d;
    TPxMask &alpha = bmp.AlphaChannel();
    const TPxMask kept = alpha;
    TPxMask blurred = alpha;
    const TPxRect blurArea = area.Inflated(d / 2).Intersected(all);
    if (s.Radius > 0)
        PxGaussianBlurMask(blurred, s.Radius, blurArea);
    else
        SmoothMask3(blurred, blurArea);

    const TPxRect out = area.Inflated(d).Intersected(all);
    const int lift = int(std::nearbyint((100 - std::clamp(s.Intensity, 0, 100)) * 255.0 / 100.0));
    const TRGB shade{uint8_t(std::min(255, s.Color.b + lift)), uint8_t(std::min(255, s.Color.g + lift)),
                     uint8_t(std::min(255, s.Color.r + lift))};
    pximaging::ParallelBands(out.Height(), 64, [&](int y0, int y1) {
        for (int y = out.Top + y0; y < out.Top + y1; ++y) {
            TRGB *p = bmp.Row24(y);
            uint8_t *a = alpha.Row(y);
            const int sy = y - s.OffsetY;
            for (int x = out.Left; x < out.Right; ++x) {
                const int sx = x - s.OffsetX;
                const int moved = (sx >= 0 && sy >= 0 && sx < all.Right && sy < all.Bottom) ? blurred.At(sx, sy) : 0;
                const int own = kept.At(x, y);
                if (s.ShadowOnly || (own < s.ObjectAlpha && moved != own)) {
                    p[x] = shade;
                    a[x] = uint8_t(moved);
                } else {
                    a[x] = uint8_t(own);
                }
            }
        }
    });
    alpha.SyncFull();
    return d;
}

void PxSobel(TPxBitmap &bmp)
{
    if (bmp.Empty())
        return;
    bmp.ConvertTo24Bit();
    const TPxBitmap src(bmp);
    const int W = bmp.Width(), H = bmp.Height();
    pximaging::ParallelBands(H, 32, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t *u = src.Scanline(std::max(0, y - 1));
            const uint8_t *c = src.Scanline(y);
            const uint8_t *d = src.Scanline(std::min(H - 1, y + 1));
            uint8_t *o = bmp.Scanline(y);
            for (int x = 0; x < W; ++x) {
                const int l = std::max(0, x - 1) * 3, r = std::min(W - 1, x + 1) * 3, m = x * 3;
                for (int ch = 0; ch < 3; ++ch) {
                    const int gx = (u[r + ch] + 2 * c[r + ch] + d[r + ch]) - (u[l + ch] + 2 * c[l + ch] + d[l + ch]);
                    const int gy = (d[l + ch] + 2 * d[m + ch] + d[r + ch]) - (u[l + ch] + 2 * u[m + ch] + u[r + ch]);
                    o[m + ch] = uint8_t(std::min(255L, std::lround(std::sqrt(double(gx * gx + gy * gy)))));
                }
            }
        }
    });
}
