#include "platform/imaging/ColorOps.h"

#include "platform/imaging/Parallel.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

bool IsWhole(const TPxBitmap &bmp, TPxRect r) { return r == PxRectOf(bmp.Width(), bmp.Height()); }

// Runs fn(TRGB&) over the rectangle of a 24-bit, grey or palette bitmap. Formats without a
// direct path become 24-bit first; a palette is mapped by its entries when the whole image
// is asked for, otherwise it becomes 24-bit too.
template <class F>
void ForEachColor(TPxBitmap &bmp, TPxRect r, F fn)
{
    r = r.Intersected(PxRectOf(bmp.Width(), bmp.Height()));
    if (bmp.Empty() || r.Empty())
        return;
    TPxPixelFormat f = bmp.PixelFormat();
    if (f == px8pal && IsWhole(bmp, r)) {
        for (TRGB &c : bmp.Palette)
            fn(c);
        return;
    }
    if (f != px24bit && f != px8gray) {
        bmp.ConvertTo24Bit();
        f = px24bit;
    }
    pximaging::ParallelBands(r.Height(), 64, [&](int y0, int y1) {
        for (int y = r.Top + y0; y < r.Top + y1; ++y) {
            if (f == px24bit) {
                TRGB *p = bmp.Row24(y);
                for (int x = r.Left; x < r.Right; ++x)
                    fn(p[x]);
            } else {
                uint8_t *p = bmp.Scanline(y);
                for (int x = r.Left; x < r.Right; ++x) {
                    TRGB c{p[x], p[x], p[x]};
                    fn(c);
                    p[x] = PxLuminance(c);
                }
            }
        }
    });
}

// A per-channel table applied to 24-bit and grey pixels.
void ApplyTable(TPxBitmap &bmp, TPxRect r, const std::array<uint8_t, 256> &t)
{
    if (bmp.PixelFormat() == px8gray) {
        r = r.Intersected(PxRectOf(bmp.Width(), bmp.Height()));
        for (int y = r.Top; y < r.Bottom; ++y) {
            uint8_t *p = bmp.Scanline(y);
            for (int x = r.Left; x < r.Right; ++x)
                p[x] = t[p[x]];
        }
        return;
    }
    ForEachColor(bmp, r, [&t](TRGB &c) { c = TRGB{t[c.b], t[c.g], t[c.r]}; });
}

} // namespace

void PxConvertToGray(TPxBitmap &bmp) { PxConvertToGray(bmp, PxRectOf(bmp.Width(), bmp.Height())); }

void PxConvertToGray(TPxBitmap &bmp, TPxRect rect)
{
    if (bmp.PixelFormat() == px1bit || bmp.PixelFormat() == px8gray)
        return; // already grey
    ForEachColor(bmp, rect, [](TRGB &c) {
        uint8_t v = PxLuminance(c);
        c = TRGB{v, v, v};
    });
}

void PxNegative(TPxBitmap &bmp) { PxNegative(bmp, PxRectOf(bmp.Width(), bmp.Height())); }

void PxNegative(TPxBitmap &bmp, TPxRect rect)
{
    rect = rect.Intersected(PxRectOf(bmp.Width(), bmp.Height()));
    if (bmp.Empty() || rect.Empty())
        return;
    if (bmp.PixelFormat() == px1bit) {
        for (int y = rect.Top; y < rect.Bottom; ++y) {
            uint8_t *p = bmp.Scanline(y);
            for (int x = rect.Left; x < rect.Right; ++x)
                p[x >> 3] ^= uint8_t(0x80 >> (x & 7));
        }
        return;
    }
    std::array<uint8_t, 256> t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(255 - i);
    ApplyTable(bmp, rect, t);
}

void PxContrast(TPxBitmap &bmp, int amount)
{
    std::array<uint8_t, 256> t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(std::clamp(128 + (i - 128) * (100 + amount) / 100, 0, 255));
    ApplyTable(bmp, PxRectOf(bmp.Width(), bmp.Height()), t);
}

int64_t PxCountColors(const TPxBitmap &bmp)
{
    if (bmp.Empty())
        return 0;
    std::vector<uint64_t> seen(size_t(1) << 18); // one bit per 24-bit colour
    int64_t n = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            TRGB c = bmp.PixelFormat() == px24bit ? bmp.Row24(y)[x] : bmp.GetPixel(x, y);
            uint32_t v = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
            uint64_t bit = uint64_t(1) << (v & 63);
            uint64_t &word = seen[v >> 6];
            if (!(word & bit)) {
                word |= bit;
                ++n;
            }
        }
    return n;
}

TRGB PxChannelMeans(const TPxBitmap &bmp)
{
    if (bmp.Empty())
        return {};
    int64_t sr = 0, sg = 0, sb = 0;
    for (int y = 0; y < bmp.Height(); ++y) {
        int64_t r = 0, g = 0, b = 0;
        for (int x = 0; x < bmp.Width(); ++x) {
            TRGB c = bmp.PixelFormat() == px24bit ? bmp.Row24(y)[x] : bmp.GetPixel(x, y);
            r += c.r;
            g += c.g;
            b += c.b;
        }
        sr += r / bmp.Width();
        sg += g / bmp.Width();
        sb += b / bmp.Width();
    }
    return PxRGB(uint8_t(sr / bmp.Height()), uint8_t(sg / bmp.Height()), uint8_t(sb / bmp.Height()));
}

void SetTransparentColors(TPxBitmap &bmp, TRGB lo, TRGB hi, uint8_t alpha)
{
    if (bmp.Empty())
        return;
    TPxMask &a = bmp.AlphaChannel(255);
    for (int y = 0; y < bmp.Height(); ++y) {
        uint8_t *ar = a.Row(y);
        for (int x = 0; x < bmp.Width(); ++x) {
            TRGB c = bmp.PixelFormat() == px24bit ? bmp.Row24(y)[x] : bmp.GetPixel(x, y);
            if (c.r >= lo.r && c.r <= hi.r && c.g >= lo.g && c.g <= hi.g && c.b >= lo.b && c.b <= hi.b)
                ar[x] = alpha;
        }
    }
    a.SyncFull();
}

void ClearSel(TPxBitmap &bmp, TPxRect rect, const TPxMask *mask, TRGB color)
{
    TPxRect r = rect.Intersected(PxRectOf(bmp.Width(), bmp.Height()));
    if (bmp.Empty() || r.Empty())
        return;
    if (mask && (mask->Width != rect.Width() || mask->Height != rect.Height()))
        mask = nullptr;
    const bool direct = bmp.PixelFormat() == px24bit;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            int m = mask ? mask->At(x - rect.Left, y - rect.Top) : 255;
            if (m == 0)
                continue;
            TRGB c = color;
            if (m < 255) {
                TRGB p = direct ? bmp.Row24(y)[x] : bmp.GetPixel(x, y);
                c = TRGB{uint8_t(p.b + (color.b - p.b) * m / 255), uint8_t(p.g + (color.g - p.g) * m / 255),
                         uint8_t(p.r + (color.r - p.r) * m / 255)};
            }
            if (direct)
                bmp.Row24(y)[x] = c;
            else
                bmp.SetPixel(x, y, c);
        }
}

void PxGamma(TPxBitmap &bmp, double gamma)
{
    if (gamma <= 0.0 || gamma == 1.0)
        return;
    std::array<uint8_t, 256> t;
    for (int i = 0; i < 256; ++i)
        t[size_t(i)] = uint8_t(std::lround(255.0 * std::pow(i / 255.0, 1.0 / gamma)));
    ApplyTable(bmp, PxRectOf(bmp.Width(), bmp.Height()), t);
}

int PxAutoThreshold(const TPxBitmap &bmp)
{
    if (bmp.Empty())
        return 128;
    std::array<int64_t, 256> h{};
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            ++h[PxLuminance(bmp.GetPixel(x, y))];
    const double total = double(bmp.Width()) * bmp.Height();
    double sumAll = 0;
    for (int i = 0; i < 256; ++i)
        sumAll += double(i) * double(h[size_t(i)]);
    double wB = 0, sumB = 0, best = -1;
    int threshold = 128;
    for (int t = 0; t < 256; ++t) {
        wB += double(h[size_t(t)]);
        if (wB == 0)
            continue;
        double wF = total - wB;
        if (wF == 0)
            break;
        sumB += double(t) * double(h[size_t(t)]);
        double mB = sumB / wB, mF = (sumAll - sumB) / wF;
        double between = wB * wF * (mB - mF) * (mB - mF);
        if (between > best) {
            best = between;
            threshold = t + 1; // white at >= threshold
        }
    }
    return threshold;
}

TPxBitmap PxMapToPalette(const TPxBitmap &src, const std::vector<TRGB> &palette, bool dither)
{
    if (src.Empty() || palette.empty() || palette.size() > 256)
        return {};
    const int W = src.Width(), H = src.Height();
    TPxBitmap out;
    if (!out.Allocate(W, H, px8pal))
        return {};
    out.Palette = palette;
    if (const TPxMask *a = src.AlphaChannelPtr())
        out.CopyAlphaFrom(*a);
    std::vector<int16_t> cache(size_t(1) << 15, -1);
    auto nearest = [&](int r, int g, int b) {
        const int key = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        int16_t &hit = cache[size_t(key)];
        if (hit < 0) {
            int best = 0;
            int64_t bestD = INT64_MAX;
            for (size_t i = 0; i < palette.size(); ++i) {
                const int dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
                const int64_t dist = 3 * dr * dr + 6 * dg * dg + db * db;
                if (dist < bestD) {
                    bestD = dist;
                    best = int(i);
                }
            }
            hit = int16_t(best);
        }
        return int(hit);
    };
    // Error rows for diffusion: current and next, one int triple a pixel (plus a border).
    std::vector<int> errCur(size_t(W + 2) * 3), errNext(size_t(W + 2) * 3);
    for (int y = 0; y < H; ++y) {
        uint8_t *o = out.Scanline(y);
        for (int x = 0; x < W; ++x) {
            const TRGB c = src.PixelFormat() == px24bit ? src.Row24(y)[x] : src.GetPixel(x, y);
            int v[3] = {c.r, c.g, c.b};
            if (dither)
                for (int k = 0; k < 3; ++k)
                    v[k] = std::clamp(v[k] + errCur[size_t(x + 1) * 3 + k] / 16, 0, 255);
            const int idx = nearest(v[0], v[1], v[2]);
            o[x] = uint8_t(idx);
            if (dither) {
                const int e[3] = {v[0] - palette[size_t(idx)].r, v[1] - palette[size_t(idx)].g, v[2] - palette[size_t(idx)].b};
                for (int k = 0; k < 3; ++k) {
                    errCur[size_t(x + 2) * 3 + k] += e[k] * 7;
                    errNext[size_t(x) * 3 + k] += e[k] * 3;
                    errNext[size_t(x + 1) * 3 + k] += e[k] * 5;
                    errNext[size_t(x + 2) * 3 + k] += e[k];
                }
            }
        }
        std::swap(errCur, errNext);
        std::fill(errNext.begin(), errNext.end(), 0);
    }
    return out;
}
