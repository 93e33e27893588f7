#include "formats/PixelHelpers.h"

#include <algorithm>
#include <bit>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cmath>
#include <cstring>

#include "formats/IOParams.h"
#include "formats/ProgressRec.h"
#include "platform/bitmap/PxStream.h"

bool PxColorManagementOn = false;
TPxColorConvertFunc PxConvertColors = PxDefaultConvertColors;

void PxDefaultConvertColors(const uint8_t *src, uint8_t srcLayout, uint8_t *dst,
                            const TIOParams *params, int count, uint8_t dstLayout)
{
    // The colour-profile engine would go first; it only runs with the switch on and valid
    // profiles, and there is no such engine here, so the fixed conversions always run.
    (void)params;
    if (count <= 0)
        return;
    const size_t n = size_t(count);
    if (srcLayout == pxlRGB && dstLayout == pxlBGR) {
        CopySwapRedBlue(dst, src, n);
    } else if (srcLayout == pxlBGR && dstLayout == pxlBGR) {
        std::memmove(dst, src, n * 3);
    } else if (srcLayout == pxlBGR && dstLayout == pxlInvCMYK) {
        // Inverted CMYK stores 255 - ink.
        for (size_t i = 0; i < n; ++i) {
            const TCMYK v = PxRGBToCMYK(TRGB{src[i * 3], src[i * 3 + 1], src[i * 3 + 2]});
            dst[i * 4] = uint8_t(255 - v.c);
            dst[i * 4 + 1] = uint8_t(255 - v.m);
            dst[i * 4 + 2] = uint8_t(255 - v.y);
            dst[i * 4 + 3] = uint8_t(255 - v.k);
        }
    } else if (srcLayout == pxlBGR && dstLayout == pxlLab) {
        for (size_t i = 0; i < n; ++i)
            RGBToLab(dst + i * 3, TRGB{src[i * 3], src[i * 3 + 1], src[i * 3 + 2]});
    } else if (srcLayout == pxlBGR && dstLayout == pxlGray) {
        for (size_t i = 0; i < n; ++i)
            dst[i] = uint8_t((src[i * 3 + 2] * 21 + src[i * 3 + 1] * 71 + src[i * 3] * 8) / 100);
    } else if (srcLayout == pxlInvCMYK && dstLayout == pxlBGR) {
        // dst may alias src (4 -> 3 bytes a pixel moves forwards safely).
        for (size_t i = 0; i < n; ++i) {
            const TRGB v = PxCMYKToRGB(255 - src[i * 4], 255 - src[i * 4 + 1], 255 - src[i * 4 + 2], 255 - src[i * 4 + 3]);
            dst[i * 3] = v.b;
            dst[i * 3 + 1] = v.g;
            dst[i * 3 + 2] = v.r;
        }
    } else if (srcLayout == pxlLab && dstLayout == pxlBGR) {
        for (size_t i = 0; i < n; ++i) {
            uint8_t lab[3] = {src[i * 3], src[i * 3 + 1], src[i * 3 + 2]};
            TRGB c = LabToRGB(lab);
            dst[i * 3] = c.b;
            dst[i * 3 + 1] = c.g;
            dst[i * 3 + 2] = c.r;
        }
    } else if (srcLayout == pxlRGB48LE && dstLayout == pxlBGR) {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t *p = src + i * 6;
            uint8_t r = p[1], g = p[3], b = p[5];
            dst[i * 3] = b;
            dst[i * 3 + 1] = g;
            dst[i * 3 + 2] = r;
        }
    } else if (srcLayout == pxlRGB48BE && dstLayout == pxlBGR) {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t *p = src + i * 6;
            uint8_t r = p[0], g = p[2], b = p[4];
            dst[i * 3] = b;
            dst[i * 3 + 1] = g;
            dst[i * 3 + 2] = r;
        }
    }
}

void RGBToLab(uint8_t lab[3], TRGB c)
{
    auto lin = [](uint8_t v) {
        double x = v / 255.0;
        x = x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        return x * 100.0;
    };
    double R = lin(c.r), G = lin(c.g), B = lin(c.b);
    double X = 0.4124 * R + 0.3576 * G + 0.1805 * B;
    double Y = 0.2126 * R + 0.7152 * G + 0.0722 * B;
    double Z = 0.0193 * R + 0.1192 * G + 0.9505 * B;
    auto f = [](double t) { return t <= 0.008856 ? 7.787 * t + 16.0 / 116.0 : std::cbrt(t); };
    double fx = f(X), fy = f(Y), fz = f(Z);
    long L = std::lround((116.0 * fy - 16.0) / 550.0 * 255.0);
    long a = std::lround((fx - fy) * 500.0 / 200.0 * 128.0);
    long b = std::lround((fy - fz) * 200.0 / 500.0 * 128.0);
    L = std::clamp(L, 0L, 255L);
    a = std::clamp(a, -128L, 127L);
    b = std::clamp(b, -128L, 127L);
    lab[0] = uint8_t(L);
    lab[1] = uint8_t(int8_t(a));
    lab[2] = uint8_t(int8_t(b));
}

TRGB LabToRGB(const uint8_t lab[3])
{
    int sa = int8_t(lab[1]), sb = int8_t(lab[2]);
    if (sa == -128)
        sa = 128;
    if (sb == -128)
        sb = 128;
    double Lp = lab[0] / 255.0 * 100.0;
    double aa = (sa + 127) / 255.0 * 200.0 - 100.0;
    double bb = (sb + 127) / 255.0 * 200.0 - 100.0;
    double fy = (Lp + 16.0) / 116.0, fx = fy + aa / 500.0, fz = fy - bb / 200.0;
    double X, Y, Z;
    if (Lp >= 7.9996) {
        X = fx * fx * fx;
        Y = fy * fy * fy;
        Z = fz * fz * fz;
    } else {
        double h = Lp / 903.3;
        X = h + aa / 3893.5;
        Y = h;
        Z = h - bb / 1557.4;
    }
    double ch[3] = {2.69 * X - 1.276 * Y - 0.414 * Z, -1.022 * X + 1.978 * Y + 0.044 * Z,
                    0.061 * X - 0.224 * Y + 1.163 * Z};
    uint8_t o[3];
    for (int i = 0; i < 3; ++i) {
        double v = ch[i];
        if (!(v > 0))
            o[i] = 0;
        else if (v >= 1)
            o[i] = 255;
        else
            o[i] = uint8_t(std::min(255L, std::lround(std::sqrt(v) * 256.0)));
    }
    return PxRGB(o[0], o[1], o[2]);
}

bool HasTransparentPixels(const TPxBitmap &bitmap)
{
    if (bitmap.PixelFormat() != px24bit || !bitmap.HasAlphaChannel())
        return false;
    const TPxMask *m = bitmap.AlphaChannelPtr();
    for (int y = 0; y < m->Height; y += 3) {
        const uint8_t *row = m->Row(y);
        for (int x = 0; x < m->Width; ++x)
            if (row[x] != 255)
                return true;
    }
    return false;
}

void BlendAlphaOntoColor(TPxBitmap &bitmap, TRGB bg, int rows)
{
    if (!bitmap.HasAlphaChannel())
        return;
    if (bitmap.PixelFormat() == px24bit) {
        const TPxMask *m = bitmap.AlphaChannelPtr();
        int n = rows <= 0 ? bitmap.Height() : std::min(rows, bitmap.Height());
        n = std::min(n, m->Height);
        int w = std::min(bitmap.Width(), m->Width);
        for (int y = 0; y < n; ++y) {
            TRGB *p = bitmap.Row24(y);
            const uint8_t *a = m->Row(y);
            for (int x = 0; x < w; ++x) {
                int al = a[x];
                if (al == 255)
                    continue;
                auto mix = [al](int pix, int back) {
                    int d = (pix - back) * al;
                    // floor division for negative differences
                    int q = d >= 0 ? d / 256 : -((-d + 255) / 256);
                    return uint8_t(back + q);
                };
                p[x].r = mix(p[x].r, bg.r);
                p[x].g = mix(p[x].g, bg.g);
                p[x].b = mix(p[x].b, bg.b);
            }
        }
    }
    bitmap.RemoveAlphaChannel();
}

std::unique_ptr<TPxBitmap> TwoColorTo1BitBitmap(const TPxBitmap &bitmap, TRGB &c0, TRGB &c1)
{
    if (bitmap.Empty())
        return nullptr;
    auto out = std::make_unique<TPxBitmap>();
    if (!out->Allocate(bitmap.Width(), bitmap.Height(), px1bit))
        return nullptr;
    int found = 0;
    bool third = false;
    for (int y = 0; y < bitmap.Height() && !third; ++y) {
        uint8_t *row = out->Scanline(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            TRGB c = bitmap.GetPixel(x, y);
            if (found == 0) {
                c0 = c;
                found = 1;
            } else if (!(c == c0)) {
                if (found == 1) {
                    c1 = c;
                    found = 2;
                } else if (!(c == c1)) {
                    third = true;
                }
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
        }
    }
    if (found != 2 || third)
        return nullptr;
    auto gray = [](TRGB c) { return std::lround((c.r * 21 + c.g * 71 + c.b * 8) / 100.0); };
    if (gray(c1) < gray(c0)) {
        Invert1BitBitmap(*out);
        std::swap(c0, c1);
    }
    // Bits past the width stay clear.
    int rem = bitmap.Width() % 8;
    if (rem) {
        size_t last = size_t(bitmap.Width() / 8);
        uint8_t keep = uint8_t(0xFF << (8 - rem));
        for (int y = 0; y < out->Height(); ++y)
            out->Scanline(y)[last] &= keep;
    }
    out->Palette = {c0, c1};
    return out;
}

int NearestPaletteIndex(const TRGB *palette, int count, TRGB c)
{
    int best = 0, bestD = 1 << 30;
    for (int i = 0; i < count; ++i) {
        int d = std::abs(palette[i].r - c.r) + std::abs(palette[i].g - c.g) +
                std::abs(palette[i].b - c.b);
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

void Invert1BitBitmap(TPxBitmap &bitmap)
{
    if (bitmap.PixelFormat() != px1bit)
        return;
    size_t len = bitmap.RowLen();
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t *p = bitmap.Scanline(y);
        for (size_t i = 0; i < len; ++i)
            p[i] = uint8_t(~p[i]);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
namespace {
// Five pixels a step with one byte shuffle: 16 bytes are loaded and stored, the 16th kept as
// it was, so the next step (which starts there) still reads the source byte even in place.
// Returns the pixels done; the caller finishes the rest.
__attribute__((target("ssse3"))) size_t SwapRedBlueSsse3(uint8_t *dst, const uint8_t *src, size_t count)
{
    const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    size_t i = 0;
    // Four steps loaded before any is stored: in place, a load that starts in the byte the
    // step before just stored waits for that store (store forwarding fails), so only one step
    // in four does. Each store still keeps its 16th byte, and the stores go in order.
    for (; i + 21 <= count; i += 20) {
        const uint8_t *s = src + i * 3;
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 15));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 30));
        const __m128i v3 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 45));
        uint8_t *d = dst + i * 3;
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_shuffle_epi8(v0, order));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 15), _mm_shuffle_epi8(v1, order));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 30), _mm_shuffle_epi8(v2, order));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 45), _mm_shuffle_epi8(v3, order));
    }
    // The 16-byte load of the last step must stay inside the row: one pixel more must follow.
    for (; i + 6 <= count; i += 5) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i * 3));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + i * 3), _mm_shuffle_epi8(v, order));
    }
    return i;
}
} // namespace
#endif

void CopySwapRedBlue(uint8_t *dst, const uint8_t *src, size_t count)
{
    size_t i = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    // Overlapping ranges other than in place would see the shuffle's 16th byte written.
    if (ssse3 && (dst == src || dst + count * 3 <= src || src + count * 3 <= dst)) {
        i = SwapRedBlueSsse3(dst, src, count);
        dst += i * 3;
        src += i * 3;
        count -= i;
        i = 0;
    }
#endif
    // Four pixels are three 32-bit words; each block is read whole before it is written, so
    // dst may equal src.
    for (; i + 4 <= count; i += 4) {
        uint32_t w[3];
        std::memcpy(&w[0], src + i * 3, 4);
        std::memcpy(&w[1], src + i * 3 + 4, 4);
        std::memcpy(&w[2], src + i * 3 + 8, 4);
        if constexpr (std::endian::native == std::endian::little) {
            // Bytes, lowest first: w0 = a0 b0 c0 a1, w1 = b1 c1 a2 b2, w2 = c2 a3 b3 c3.
            uint32_t o0 = ((w[0] >> 16) & 0xFF) | (w[0] & 0xFF00) | ((w[0] & 0xFF) << 16) | ((w[1] & 0xFF00) << 16);
            uint32_t o1 = (w[1] & 0xFF) | ((w[0] >> 24) << 8) | ((w[2] & 0xFF) << 16) | (w[1] & 0xFF000000u);
            uint32_t o2 = ((w[1] >> 16) & 0xFF) | ((w[2] >> 24) << 8) | (w[2] & 0xFF0000) | ((w[2] & 0xFF00) << 16);
            // Word by word: one 12-byte copy from a stack array stalls on store forwarding.
            std::memcpy(dst + i * 3, &o0, 4);
            std::memcpy(dst + i * 3 + 4, &o1, 4);
            std::memcpy(dst + i * 3 + 8, &o2, 4);
        } else {
            uint8_t b[12];
            std::memcpy(b, w, 12);
            for (int k = 0; k < 12; k += 3)
                std::swap(b[k], b[k + 2]);
            std::memcpy(dst + i * 3, b, 12);
        }
    }
    for (; i < count; ++i) {
        uint8_t a = src[i * 3], b = src[i * 3 + 1], c = src[i * 3 + 2];
        dst[i * 3] = c;
        dst[i * 3 + 1] = b;
        dst[i * 3 + 2] = a;
    }
}

void SwapRedBlue(uint8_t *pixels, size_t count) { CopySwapRedBlue(pixels, pixels, count); }

void SwapPaletteRedBlue(TRGB *palette, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        std::swap(palette[i].r, palette[i].b);
}

bool StreamWriteChecked(TPxStream &stream, bool &aborting, const void *buffer, int64_t count)
{
    if (count <= 0)
        return true;
    int64_t done = 0;
    try {
        done = stream.Write(buffer, count);
    } catch (...) {
        done = -1;
    }
    if (done != count) {
        aborting = true;
        return false;
    }
    return true;
}

bool StreamWriteChecked(TPxStream &stream, const TPxProgressRec &progress, const void *buffer,
                        int64_t count)
{
    bool ab = false;
    bool ok = StreamWriteChecked(stream, ab, buffer, count);
    if (!ok)
        progress.Abort();
    return ok;
}
