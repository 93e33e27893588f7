#include "editor/effects/SharpBlur.h"

#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Parallel.h"

#include <algorithm>
#include <cmath>

namespace {

bool Cancelled(const std::atomic<bool> *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// Rows top..bottom (inclusive) in bands; progress from the first band, on the caller's thread.
template <class Row>
void ForRows(int top, int bottom, const std::atomic<bool> *cancel, const TPxProgress &progress, Row &&row)
{
    const int count = bottom - top + 1;
    pximaging::ParallelBands(count, 32, [&](int begin, int end) {
        const bool reports = begin == 0 && progress;
        for (int i = begin; i < end; ++i) {
            if (Cancelled(cancel))
                return;
            row(top + i);
            if (reports)
                progress(std::clamp(int((i - begin + 1) * 100.0 / ((end - begin) + 0.5)), 0, 100));
        }
    });
}

bool ClipRect(const TPxBitmap &b, int &x1, int &y1, int &x2, int &y2)
{
    x1 = std::max(0, x1);
    y1 = std::max(0, y1);
    x2 = std::min(b.Width() - 1, x2);
    y2 = std::min(b.Height() - 1, y2);
    return x1 <= x2 && y1 <= y2;
}

void PutAlpha(TPxBitmap &bmp, TPxMask &&alpha)
{
    bmp.AlphaChannel() = std::move(alpha);
    bmp.AlphaChannelPtr()->SyncFull();
}

uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

} // namespace

double SliderToRadius(int position)
{
    if (position >= 10 && position <= 100)
        return position / 100.0;
    return (position - 100) / 10.0 + 1;
}

int RadiusToSlider(double radius)
{
    if (radius <= 1)
        return int(std::nearbyint(radius * 100));
    return int(std::nearbyint((radius - 1) * 10 + 100));
}

double BlurRadiusOfAmount(int amount) { return (amount + 3) * (1 + amount / 100.0) / 10; }

std::vector<int32_t> BlurKernel(double radius) { return PxGaussKernel(radius); }

void SharpenRect(const TPxBitmap &src, TPxBitmap &dst, int x1, int y1, int x2, int y2, int window, int amount,
                 const std::atomic<bool> *cancel, const TPxProgress &progress)
{
    if (src.PixelFormat() != px24bit || dst.PixelFormat() != px24bit || src.Width() != dst.Width() ||
        src.Height() != dst.Height() || !ClipRect(src, x1, y1, x2, y2))
        return;
    const int half = window / 2;
    const double gain = amount / 20.0;
    const int W = src.Width(), H = src.Height();
    ForRows(y1, y2, cancel, progress, [&](int y) {
        const int r0 = std::max(0, y - half), r1 = std::min(H - 1, y + half);
        const TRGB *s = src.Row24(y);
        TRGB *d = dst.Row24(y);
        for (int x = x1; x <= x2; ++x) {
            const int c0 = std::max(0, x - half), c1 = std::min(W - 1, x + half);
            const int n = (r1 - r0) * (c1 - c0);
            int sr = 0, sg = 0, sb = 0;
            if (n > 0)
                for (int yy = r0; yy <= r1; ++yy) {
                    if (yy == y)
                        continue;
                    const TRGB *row = src.Row24(yy);
                    for (int xx = c0; xx <= c1; ++xx) {
                        if (xx == x)
                            continue;
                        sr += row[xx].r;
                        sg += row[xx].g;
                        sb += row[xx].b;
                    }
                }
            const int mr = n > 0 ? sr / n : 0, mg = n > 0 ? sg / n : 0, mb = n > 0 ? sb / n : 0;
            const TRGB v = s[x];
            auto one = [gain](int c, int m) { return Clamp255(int(std::trunc(c + (c - m) * gain))); };
            d[x] = PxRGB(one(v.r, mr), one(v.g, mg), one(v.b, mb));
        }
    });
}

void GaussianBlurRect(TPxBitmap &bmp, int x1, int y1, int x2, int y2, double radius, const std::atomic<bool> *cancel,
                      const TPxProgress &progress)
{
    if (radius <= 0 || bmp.PixelFormat() != px24bit || !ClipRect(bmp, x1, y1, x2, y2) || Cancelled(cancel))
        return;
    // The colour is blurred; the alpha channel is set aside and put back.
    TPxMask alpha;
    const bool hadAlpha = bmp.HasAlphaChannel();
    if (hadAlpha) {
        alpha = *bmp.AlphaChannelPtr();
        bmp.RemoveAlphaChannel();
    }
    try {
        PxGaussianBlur(bmp, radius, PxRectInclusive(x1, y1, x2, y2), [&](int p) {
            if (progress)
                progress(std::clamp(p, 0, 100));
        });
    } catch (...) {
        if (hadAlpha)
            PutAlpha(bmp, std::move(alpha));
        throw;
    }
    if (hadAlpha)
        PutAlpha(bmp, std::move(alpha));
}

void OilPaint(TPxBitmap &bmp, int x1, int y1, int x2, int y2, int window, int levels, const std::atomic<bool> *cancel,
              const TPxProgress &progress)
{
    if (bmp.PixelFormat() != px24bit || levels < 1 || window < 0 || !ClipRect(bmp, x1, y1, x2, y2))
        return;
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const double scale = levels / 255.0;
    // Every pixel's level and colour first: the filter reads only these, so it can write in place.
    std::vector<uint8_t> level(size_t(w) * h);
    std::vector<TRGB> colour(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const TRGB *row = bmp.Row24(y1 + y);
        for (int x = 0; x < w; ++x) {
            const TRGB c = row[x1 + x];
            const int lum = (c.r * 21 + c.g * 71 + c.b * 8) / 100;
            level[size_t(y) * w + x] = uint8_t(std::nearbyint(lum * scale));
            colour[size_t(y) * w + x] = c;
        }
    }
    const int lo = window / 2, hi = std::max(0, window - window / 2);
    ForRows(0, h - 1, cancel, progress, [&](int y) {
        std::vector<int> count(size_t(levels) + 1), sr(size_t(levels) + 1), sg(size_t(levels) + 1), sb(size_t(levels) + 1);
        TRGB *out = bmp.Row24(y1 + y);
        for (int x = 0; x < w; ++x) {
            std::fill(count.begin(), count.end(), 0);
            for (int yy = std::max(0, y - lo); yy <= std::min(h - 1, y + hi); ++yy)
                for (int xx = std::max(0, x - lo); xx <= std::min(w - 1, x + hi); ++xx) {
                    const size_t i = size_t(yy) * w + xx;
                    const int l = level[i];
                    if (++count[size_t(l)] == 1)
                        sr[size_t(l)] = sg[size_t(l)] = sb[size_t(l)] = 0;
                    sr[size_t(l)] += colour[i].r;
                    sg[size_t(l)] += colour[i].g;
                    sb[size_t(l)] += colour[i].b;
                }
            int best = 0;
            for (int l = 1; l <= levels; ++l)
                if (count[size_t(l)] > count[size_t(best)])
                    best = l;
            const int n = std::max(1, count[size_t(best)]);
            auto mean = [n](int s) { return Clamp255(int(std::nearbyint(double(s) / n))); };
            out[x1 + x] = PxRGB(mean(sr[size_t(best)]), mean(sg[size_t(best)]), mean(sb[size_t(best)]));
        }
    });
}

void MakeSketchBase(TPxBitmap &bmp)
{
    if (bmp.Empty())
        return;
    bmp.ConvertTo24Bit();
    // 1. A transparent alpha channel is kept aside.
    TPxMask alpha;
    bool keepAlpha = false;
    if (const TPxMask *a = bmp.AlphaChannelPtr()) {
        for (int y = 0; y < a->Height && !keepAlpha; y += 3)
            for (int x = 0; x < a->Width; ++x)
                if (a->At(x, y) != 255) {
                    keepAlpha = true;
                    break;
                }
        if (keepAlpha)
            alpha = *a;
        bmp.RemoveAlphaChannel();
    }
    const int W0 = bmp.Width(), H0 = bmp.Height();
    // 2. Padded by one pixel repeated from its neighbours, so the picture's own edge is no edge.
    const bool padded = W0 >= 2 && H0 >= 2;
    if (padded) {
        ImageResize(bmp, W0 + 2, H0 + 2, TPxAlign{1, 1}, PxRGB(255, 255, 255));
        const int W = W0 + 2, H = H0 + 2;
        for (int y = 1; y < H - 1; ++y) {
            bmp.Row24(y)[0] = bmp.Row24(y)[1];
            bmp.Row24(y)[W - 1] = bmp.Row24(y)[W - 2];
        }
        for (int x = 0; x < W; ++x) {
            bmp.Row24(0)[x] = bmp.Row24(1)[x];
            bmp.Row24(H - 1)[x] = bmp.Row24(H - 2)[x];
        }
    }
    // 3. Grey.
    PxConvertToGray(bmp);
    // 4. Sobel, a quarter of the magnitude, the border 0.
    const int W = bmp.Width(), H = bmp.Height();
    std::vector<uint8_t> p(size_t(W) * H), e(size_t(W) * H, 0);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            p[size_t(y) * W + x] = bmp.Row24(y)[x].g;
    auto P = [&](int x, int y) { return int(p[size_t(y) * W + x]); };
    pximaging::ParallelBands(std::max(0, H - 2), 32, [&](int begin, int end) {
        for (int y = begin + 1; y < end + 1; ++y)
            for (int x = 1; x < W - 1; ++x) {
                const int gx = P(x + 1, y - 1) + 2 * P(x + 1, y) + P(x + 1, y + 1) - P(x - 1, y - 1) - 2 * P(x - 1, y) -
                               P(x - 1, y + 1);
                const int gy = P(x - 1, y + 1) + 2 * P(x, y + 1) + P(x + 1, y + 1) - P(x - 1, y - 1) - 2 * P(x, y - 1) -
                               P(x + 1, y - 1);
                e[size_t(y) * W + x] = uint8_t(std::min(255, int(std::trunc(std::sqrt(double(gx * gx + gy * gy)) / 4))));
            }
    });
    // 5. Negative: dark lines on white.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const uint8_t v = uint8_t(255 - e[size_t(y) * W + x]);
            bmp.Row24(y)[x] = PxRGB(v, v, v);
        }
    // 6. The padding goes again.
    if (padded)
        ImageResize(bmp, W0, H0, TPxAlign{1, 1}, PxRGB(255, 255, 255));
    // 7.
    if (keepAlpha && alpha.Width == bmp.Width() && alpha.Height == bmp.Height())
        PutAlpha(bmp, std::move(alpha));
}

double SketchGammaOfAmount(int amount)
{
    static const int table[10] = {50, 40, 30, 22, 19, 16, 13, 10, 7, 5};
    return table[std::min(9, std::max(0, amount - 1))] / 100.0;
}

void ApplyGammaToChannels(TPxBitmap &bmp, int mask, double gamma, const std::atomic<bool> *cancel,
                          const TPxProgress &progress)
{
    if (bmp.PixelFormat() != px24bit || bmp.Empty() || gamma <= 0)
        return;
    uint8_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = Clamp255(int(std::nearbyint(255 * std::pow(i / 255.0, 1 / gamma))));
    ForRows(0, bmp.Height() - 1, cancel, progress, [&](int y) {
        TRGB *row = bmp.Row24(y);
        for (int x = 0; x < bmp.Width(); ++x) {
            if (mask & 1)
                row[x].r = lut[row[x].r];
            if (mask & 2)
                row[x].g = lut[row[x].g];
            if (mask & 4)
                row[x].b = lut[row[x].b];
        }
    });
}
