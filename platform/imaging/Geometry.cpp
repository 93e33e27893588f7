#include "platform/imaging/Geometry.h"

#include "platform/imaging/Parallel.h"

#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define BLC_ROTATE_SSSE3 1
#endif

namespace {

// Copies a w x h block between bitmaps of one pixel format (any bit depth).
void CopyBlock(const TPxBitmap &src, int sx, int sy, TPxBitmap &dst, int dx, int dy, int w, int h)
{
    const int bpp = src.BitCount();
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = src.Scanline(sy + y);
        uint8_t *d = dst.Scanline(dy + y);
        if (bpp % 8 == 0) {
            const int bytes = bpp / 8;
            std::memcpy(d + size_t(dx) * bytes, s + size_t(sx) * bytes, size_t(w) * bytes);
        } else { // 1-bit, most significant bit first
            for (int x = 0; x < w; ++x) {
                int si = sx + x, di = dx + x;
                bool bit = s[si >> 3] & (0x80 >> (si & 7));
                if (bit)
                    d[di >> 3] |= uint8_t(0x80 >> (di & 7));
                else
                    d[di >> 3] &= uint8_t(~(0x80 >> (di & 7)));
            }
        }
    }
    if (const TPxMask *sa = src.AlphaChannelPtr()) {
        TPxMask &da = dst.AlphaChannel(255);
        for (int y = 0; y < h; ++y)
            std::memcpy(da.Row(dy + y) + dx, sa->Row(sy + y) + sx, size_t(w));
        da.SyncFull();
    }
}

bool NearQuarter(double angle, int &quarters)
{
    double q = angle / 90.0;
    double r = std::round(q);
    if (std::fabs(q - r) > 1e-9)
        return false;
    quarters = int(std::fmod(r, 4.0));
    return true;
}

void ReportProgress(const TPxProgress &progress, int &last, int percent)
{
    percent = std::clamp(percent, 0, 100);
    if (percent != last) {
        last = percent;
        progress(percent);
    }
}

inline uint8_t Clamp8f(float v) { return uint8_t(v <= 0.f ? 0 : v >= 255.f ? 255 : int(v + 0.5f)); }

void CubicWeights(float t, float w[4])
{
    // Catmull-Rom: interpolating, so a turn by a tiny angle keeps the picture sharp.
    const float a = -0.5f;
    float t1 = t + 1, t2 = t, t3 = 1 - t, t4 = 2 - t;
    auto far = [a](float x) { return ((a * x - 5 * a) * x + 8 * a) * x - 4 * a; };
    auto near = [a](float x) { return ((a + 2) * x - (a + 3)) * x * x + 1; };
    w[0] = far(t1);
    w[1] = near(t2);
    w[2] = near(t3);
    w[3] = far(t4);
}

// The 4 x 4 bicubic taps of an inside pixel: rows `r` (each at the first of its four
// pixels), weights wx across and wy down. Sums in the order of the plain loop below, so
// the vector form gives the same bytes.
inline void CubicTapsPlain(const uint8_t *const r[4], const float wx[4], const float wy[4], float acc[3])
{
    for (int j = 0; j < 4; ++j) {
        float h0 = 0, h1 = 0, h2 = 0;
        for (int i = 0; i < 4; ++i) {
            h0 += wx[i] * r[j][i * 3];
            h1 += wx[i] * r[j][i * 3 + 1];
            h2 += wx[i] * r[j][i * 3 + 2];
        }
        acc[0] += wy[j] * h0;
        acc[1] += wy[j] * h1;
        acc[2] += wy[j] * h2;
    }
}

#ifdef BLC_ROTATE_SSSE3
// One pixel's three channels a vector: each row's four pixels (12 bytes, read as 8 + 4 so
// nothing past them is touched) are spread to four lanes by one shuffle each.
__attribute__((target("ssse3"))) inline void CubicTapsSsse3(const uint8_t *const r[4], const float wx[4],
                                                             const float wy[4], float acc[3])
{
    const __m128i spread[4] = {
        _mm_setr_epi8(0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, -1, -1, -1, -1),
        _mm_setr_epi8(3, -1, -1, -1, 4, -1, -1, -1, 5, -1, -1, -1, -1, -1, -1, -1),
        _mm_setr_epi8(6, -1, -1, -1, 7, -1, -1, -1, 8, -1, -1, -1, -1, -1, -1, -1),
        _mm_setr_epi8(9, -1, -1, -1, 10, -1, -1, -1, 11, -1, -1, -1, -1, -1, -1, -1)};
    __m128 sum = _mm_setzero_ps();
    for (int j = 0; j < 4; ++j) {
        uint64_t lo;
        uint32_t hi;
        std::memcpy(&lo, r[j], 8);
        std::memcpy(&hi, r[j] + 8, 4);
        const __m128i px = _mm_unpacklo_epi64(_mm_cvtsi64_si128(int64_t(lo)), _mm_cvtsi32_si128(int(hi)));
        __m128 h = _mm_setzero_ps();
        for (int i = 0; i < 4; ++i)
            h = _mm_add_ps(h, _mm_mul_ps(_mm_set1_ps(wx[i]), _mm_cvtepi32_ps(_mm_shuffle_epi8(px, spread[i]))));
        sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(wy[j]), h));
    }
    alignas(16) float out[4];
    _mm_store_ps(out, sum);
    acc[0] += out[0];
    acc[1] += out[1];
    acc[2] += out[2];
}
#endif

TPxBitmap Rotate24(const TPxBitmap &src, double angle, TRGB bg, TRotateQuality quality, const TPxProgress &progress)
{
    const int W = src.Width(), H = src.Height();
    const double rad = angle * M_PI / 180.0;
    const double c = std::cos(rad), s = std::sin(rad);
    const int nw = std::max(1, int(std::floor(std::fabs(W * c) + std::fabs(H * s) + 0.5 - 1e-7)));
    const int nh = std::max(1, int(std::floor(std::fabs(W * s) + std::fabs(H * c) + 0.5 - 1e-7)));
    // Every pixel is written below.
    TPxBitmap out;
    if (!out.AllocateForWriting(nw, nh, px24bit))
        return {}; // too large to allocate
    const TPxMask *sa = src.AlphaChannelPtr();
#ifdef BLC_ROTATE_SSSE3
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
#endif
    TPxMask *oa = sa ? &out.AlphaChannel(255) : nullptr;
    const uint8_t bgc[4] = {bg.b, bg.g, bg.r, 255};
    int lastPercent = -1;

    pximaging::ParallelBands(nh, 8, [&](int y0, int y1) {
        for (int Y = y0; Y < y1; ++Y) {
            TRGB *o = out.Row24(Y);
            uint8_t *oal = oa ? oa->Row(Y) : nullptr;
            const double v = Y + 0.5 - nh / 2.0;
            const double u0 = 0.5 - nw / 2.0;
            auto background = [&](int X) {
                o[X] = bg;
                if (oal)
                    oal[X] = 255;
            };
            for (int X = 0; X < nw; ++X) {
                const double u = u0 + X;
                // Inverse of a counter-clockwise turn in y-down coordinates.
                const double px = u * c - v * s + W / 2.0 - 0.5;
                const double py = u * s + v * c + H / 2.0 - 0.5;
                float acc[4] = {0, 0, 0, 0};
                auto fetch = [&](int ix, int iy, float w) {
                    if (ix < 0 || iy < 0 || ix >= W || iy >= H) {
                        for (int k = 0; k < 4; ++k)
                            acc[k] += w * bgc[k];
                        return;
                    }
                    const TRGB p = src.Row24(iy)[ix];
                    acc[0] += w * p.b;
                    acc[1] += w * p.g;
                    acc[2] += w * p.r;
                    acc[3] += w * (sa ? sa->At(ix, iy) : 255);
                };
                if (quality == rqNearest) {
                    fetch(int(std::floor(px + 0.5)), int(std::floor(py + 0.5)), 1.f);
                } else if (quality == rqBilinear) {
                    const int ix = int(std::floor(px)), iy = int(std::floor(py));
                    if (ix + 1 < 0 || iy + 1 < 0 || ix >= W || iy >= H) {
                        background(X); // as the bicubic case below
                        continue;
                    }
                    const float fx = float(px - ix), fy = float(py - iy);
                    if (ix >= 0 && iy >= 0 && ix + 1 < W && iy + 1 < H) {
                        // Inside: no edge tests.
                        const uint8_t *r0 = src.Scanline(iy) + size_t(ix) * 3;
                        const uint8_t *r1 = src.Scanline(iy + 1) + size_t(ix) * 3;
                        const float w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
                        for (int k = 0; k < 3; ++k)
                            acc[k] = w00 * r0[k] + w10 * r0[k + 3] + w01 * r1[k] + w11 * r1[k + 3];
                        if (sa) {
                            const uint8_t *a0 = sa->Row(iy) + ix, *a1 = sa->Row(iy + 1) + ix;
                            acc[3] = w00 * a0[0] + w10 * a0[1] + w01 * a1[0] + w11 * a1[1];
                        }
                    } else {
                        fetch(ix, iy, (1 - fx) * (1 - fy));
                        fetch(ix + 1, iy, fx * (1 - fy));
                        fetch(ix, iy + 1, (1 - fx) * fy);
                        fetch(ix + 1, iy + 1, fx * fy);
                    }
                } else {
                    const int ix = int(std::floor(px)), iy = int(std::floor(py));
                    if (ix + 2 < 0 || iy + 2 < 0 || ix - 1 >= W || iy - 1 >= H) {
                        // Every tap is background (half of a turned picture's canvas). The
                        // weights sum to 1 within far less than half a level, so the taps
                        // would round to the background exactly.
                        background(X);
                        continue;
                    }
                    float wx[4], wy[4];
                    CubicWeights(float(px - ix), wx);
                    CubicWeights(float(py - iy), wy);
                    if (ix >= 1 && iy >= 1 && ix + 2 < W && iy + 2 < H) {
                        const uint8_t *r[4];
                        for (int j = 0; j < 4; ++j)
                            r[j] = src.Scanline(iy - 1 + j) + size_t(ix - 1) * 3;
#ifdef BLC_ROTATE_SSSE3
                        if (ssse3)
                            CubicTapsSsse3(r, wx, wy, acc);
                        else
#endif
                            CubicTapsPlain(r, wx, wy, acc);
                        if (sa)
                            for (int j = 0; j < 4; ++j) {
                                const uint8_t *a = sa->Row(iy - 1 + j) + ix - 1;
                                acc[3] += wy[j] * (wx[0] * a[0] + wx[1] * a[1] + wx[2] * a[2] + wx[3] * a[3]);
                            }
                    } else {
                        for (int j = 0; j < 4; ++j)
                            for (int i = 0; i < 4; ++i)
                                fetch(ix - 1 + i, iy - 1 + j, wx[i] * wy[j]);
                    }
                }
                o[X] = TRGB{Clamp8f(acc[0]), Clamp8f(acc[1]), Clamp8f(acc[2])};
                if (oal)
                    oal[X] = Clamp8f(acc[3]);
            }
            // The caller's own band stands for all of them.
            if (y0 == 0 && progress)
                ReportProgress(progress, lastPercent, (Y + 1) * 100 / y1);
        }
    });
    if (progress)
        ReportProgress(progress, lastPercent, 100);
    if (oa)
        oa->SyncFull();
    return out;
}

} // namespace

TPxBitmap PxCrop(const TPxBitmap &src, TPxRect rect)
{
    rect = rect.Intersected(PxRectOf(src.Width(), src.Height()));
    if (src.Empty() || rect.Empty())
        return {};
    TPxBitmap out(rect.Width(), rect.Height(), src.PixelFormat());
    if (out.Empty())
        return {};
    out.Palette = src.Palette;
    CopyBlock(src, rect.Left, rect.Top, out, 0, 0, rect.Width(), rect.Height());
    return out;
}

TPxBitmap PxCropToSelection(const TPxBitmap &src, TPxRect rect, const TPxMask *shape, TRGB outside)
{
    TPxRect clipped = rect.Intersected(PxRectOf(src.Width(), src.Height()));
    TPxBitmap out = PxCrop(src, clipped);
    if (out.Empty() || !shape || shape->Width != rect.Width() || shape->Height != rect.Height())
        return out;
    out.ConvertTo24Bit();
    for (int y = 0; y < out.Height(); ++y) {
        TRGB *p = out.Row24(y);
        const uint8_t *m = shape->Row(y + clipped.Top - rect.Top) + (clipped.Left - rect.Left);
        for (int x = 0; x < out.Width(); ++x) {
            int a = m[x];
            if (a == 255)
                continue;
            p[x] = TRGB{uint8_t(outside.b + (p[x].b - outside.b) * a / 255),
                        uint8_t(outside.g + (p[x].g - outside.g) * a / 255),
                        uint8_t(outside.r + (p[x].r - outside.r) * a / 255)};
        }
    }
    return out;
}

bool ImageResize(TPxBitmap &bmp, int newWidth, int newHeight, TPxAlign align, TRGB fill)
{
    if (bmp.Empty() || newWidth < 1 || newHeight < 1)
        return false;
    const int W = bmp.Width(), H = bmp.Height();
    auto offset = [](int mode, int diff) { return mode == 0 ? 0 : mode == 2 ? diff : diff / 2; };
    const int ox = offset(align.Horz, newWidth - W), oy = offset(align.Vert, newHeight - H);
    TPxBitmap out;
    if (!out.Allocate(newWidth, newHeight, bmp.PixelFormat()))
        return false;
    out.Palette = bmp.Palette;
    out.Fill(fill);
    if (bmp.HasAlphaChannel())
        out.AlphaChannel(255);
    // The overlap of the old picture and the new canvas, in both coordinate systems.
    TPxRect dst = TPxRect{ox, oy, ox + W, oy + H}.Intersected(PxRectOf(newWidth, newHeight));
    if (!dst.Empty())
        CopyBlock(bmp, dst.Left - ox, dst.Top - oy, out, dst.Left, dst.Top, dst.Width(), dst.Height());
    bmp = std::move(out);
    return true;
}

TPxBitmap PxRotate(const TPxBitmap &src, double angle, TRGB background, TRotateQuality quality,
                   const TPxProgress &progress)
{
    if (src.Empty())
        return {};
    int quarters = 0;
    if (NearQuarter(angle, quarters)) {
        TPxBitmap out(src);
        // Counter-clockwise for positive angles; the bitmap turns clockwise for positive quarters.
        out.RotateQuarters(-quarters);
        if (progress)
            progress(100);
        return out;
    }
    const TPxPixelFormat fmt = src.PixelFormat();
    if (fmt == px24bit)
        return Rotate24(src, angle, background, quality, progress);
    TPxBitmap c(src);
    if (!c.ConvertTo24Bit())
        return {};
    TPxBitmap out = Rotate24(c, angle, background, quality, progress);
    if (fmt == px1bit || fmt == px8gray)
        out.ConvertTo(fmt);
    return out;
}

bool PxRotateAndCrop(TPxBitmap &bmp, double angle, TRGB background, TRotateQuality quality,
                     const TPxProgress &progress)
{
    if (bmp.Empty())
        return false;
    const int W = bmp.Width(), H = bmp.Height();
    TPxBitmap turned = PxRotate(bmp, angle, background, quality, progress);
    if (turned.Empty())
        return false;
    bmp = std::move(turned);
    const double a = std::fabs(angle);
    if (W < 2 || H < 2 || a > std::atan(double(H) / W) * 180.0 / M_PI)
        return false;
    const double c = std::cos(a * M_PI / 180.0), s = std::sin(a * M_PI / 180.0);
    const int n = int(std::sqrt(double(W) * W + double(H) * H));
    for (int i = 1; i <= n; ++i) {
        // Trunc(c*i + s*j) grows with j: only a short run of j can match the width.
        for (int j = 1; j <= n; ++j) {
            const int tw = int(c * i + s * j);
            if (tw > W + 1)
                break;
            if (tw < W - 1)
                continue;
            const int th = int(c * j + s * i);
            if (std::abs(th - H) <= 1) {
                const int cw = std::max(1, i - 2), ch = std::max(1, j - 2);
                const int left = (bmp.Width() - cw) / 2, top = (bmp.Height() - ch) / 2;
                bmp = PxCrop(bmp, {left, top, left + cw, top + ch});
                return true;
            }
        }
    }
    return false;
}
