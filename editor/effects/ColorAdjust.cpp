#include "editor/effects/ColorAdjust.h"

#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Parallel.h"

#include <algorithm>
#include <cmath>

namespace {

bool Cancelled(const std::atomic<bool> *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

int Clamp(int v, int lo, int hi) { return std::clamp(v, lo, hi); }
uint8_t C255(double v) { return uint8_t(std::clamp(int(std::nearbyint(v)), 0, 255)); }

double HueToRgb(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void ShiftHue(int &r, int &g, int &b, double hs)
{
    const double R = r / 255.0, G = g / 255.0, B = b / 255.0;
    const double mx = std::max({R, G, B}), mn = std::min({R, G, B});
    double h = 0, s = 0;
    const double l = (mx + mn) / 2;
    if (mx != mn) {
        const double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == R)
            h = (G - B) / d + (G < B ? 6 : 0);
        else if (mx == G)
            h = (B - R) / d + 2;
        else
            h = (R - G) / d + 4;
        h /= 6;
    }
    h += hs;
    if (h < 0)
        h += 1;
    else if (h > 1)
        h -= 1;
    s = std::clamp(s, 0.0, 1.0);
    const double L = std::clamp(l, 0.0, 1.0);
    double nr = L, ng = L, nb = L;
    if (s > 0) {
        const double q = L < 0.5 ? L * (1 + s) : L + s - L * s;
        const double p = 2 * L - q;
        nr = HueToRgb(p, q, h + 1.0 / 3);
        ng = HueToRgb(p, q, h);
        nb = HueToRgb(p, q, h - 1.0 / 3);
    }
    r = C255(nr * 255);
    g = C255(ng * 255);
    b = C255(nb * 255);
}

template <class Row>
void ForRows(int top, int bottom, const std::atomic<bool> *cancel, const TPxProgress &progress, Row &&row)
{
    pximaging::ParallelBands(bottom - top + 1, 32, [&](int begin, int end) {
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

} // namespace

double SliderToGamma(int p) { return p >= 0 && p <= 900 ? p / 900.0 : (p - 900) / 100.0 + 1; }

int GammaToSlider(double g) { return g > 1 ? int(std::nearbyint((g - 1) * 100 + 900)) : int(std::nearbyint(g * 900)); }

int ContrastFactor(int c)
{
    if (c < 0)
        return int(std::trunc((1 - std::sqrt(double(-c)) / 30) * 65536));
    return int(std::trunc((c / 60.0 + 1) * 65536));
}

void ApplyColorAdjustment(const TPxBitmap &src, TPxBitmap &dst, const TColorAdjustParams &p, int x1, int y1, int x2,
                          int y2, const std::atomic<bool> *cancel, const TPxProgress &progress)
{
    if (src.PixelFormat() != px24bit || dst.PixelFormat() != px24bit || src.Width() != dst.Width() ||
        src.Height() != dst.Height())
        return;
    x1 = std::max(0, x1);
    y1 = std::max(0, y1);
    x2 = std::min(src.Width() - 1, x2);
    y2 = std::min(src.Height() - 1, y2);
    if (x1 > x2 || y1 > y2)
        return;
    const int offR = Clamp(p.Brightness + p.Red, -255, 255);
    const int offG = Clamp(p.Brightness + p.Green, -255, 255);
    const int offB = Clamp(p.Brightness + p.Blue, -255, 255);
    const bool offsets = offR || offG || offB;
    const bool contrast = p.Contrast != 0;
    const int f = contrast ? ContrastFactor(p.Contrast) : 65536;
    const bool saturation = p.Saturation != 0;
    const double sf = (p.Saturation + 100) / 100.0;
    const bool hue = p.Hue != 0;
    const double hs = p.Hue / 360.0;
    const double gamma = std::max(0.01, p.Gamma);
    const bool useGamma = gamma != 1;
    uint8_t table[256];
    if (useGamma)
        for (int i = 0; i < 256; ++i)
            table[i] = C255(255 * std::pow(i / 255.0, 1 / gamma));
    const bool ex = p.ExLeft >= 0 || p.ExTop >= 0 || p.ExRight >= 0 || p.ExBottom >= 0;
    auto excluded = [&](int x, int y) { return ex && x >= p.ExLeft && x <= p.ExRight && y >= p.ExTop && y <= p.ExBottom; };

    if (!offsets && !contrast && !saturation && !hue && !useGamma) {
        if (&src != &dst)
            ForRows(y1, y2, cancel, progress, [&](int y) {
                for (int x = x1; x <= x2; ++x)
                    if (!excluded(x, y))
                        dst.Row24(y)[x] = src.Row24(y)[x];
            });
        return;
    }
    int pivR = 0, pivG = 0, pivB = 0;
    bool applyOffsets = offsets;
    if (contrast) {
        if (p.MeanR >= 0 && p.MeanG >= 0 && p.MeanB >= 0) {
            pivR = Clamp(p.MeanR + offR, 0, 255);
            pivG = Clamp(p.MeanG + offG, 0, 255);
            pivB = Clamp(p.MeanB + offB, 0, 255);
        } else {
            // The offsets first, then the means of their result are the pivots.
            if (offsets) {
                ForRows(y1, y2, cancel, {}, [&](int y) {
                    const TRGB *s = src.Row24(y);
                    TRGB *d = dst.Row24(y);
                    for (int x = x1; x <= x2; ++x) {
                        if (excluded(x, y))
                            continue;
                        d[x] = PxRGB(uint8_t(Clamp(s[x].r + offR, 0, 255)), uint8_t(Clamp(s[x].g + offG, 0, 255)),
                                     uint8_t(Clamp(s[x].b + offB, 0, 255)));
                    }
                });
                if (Cancelled(cancel))
                    return;
            }
            const TRGB m = PxChannelMeans(src);
            pivR = m.r;
            pivG = m.g;
            pivB = m.b;
            applyOffsets = false;
        }
    }
    const TPxBitmap &from = (contrast && !applyOffsets && offsets) ? dst : src;
    ForRows(y1, y2, cancel, progress, [&](int y) {
        const TRGB *s = from.Row24(y);
        TRGB *d = dst.Row24(y);
        for (int x = x1; x <= x2; ++x) {
            if (excluded(x, y))
                continue;
            int r = s[x].r, g = s[x].g, b = s[x].b;
            if (applyOffsets) {
                r = Clamp(r + offR, 0, 255);
                g = Clamp(g + offG, 0, 255);
                b = Clamp(b + offB, 0, 255);
            }
            if (contrast) {
                r = Clamp(int(int64_t(r - pivR) * f / 65536) + pivR, 0, 255);
                g = Clamp(int(int64_t(g - pivG) * f / 65536) + pivG, 0, 255);
                b = Clamp(int(int64_t(b - pivB) * f / 65536) + pivB, 0, 255);
            }
            if (saturation) {
                const double Y = 0.3 * r + 0.59 * g + 0.11 * b;
                const double ry = 0.7 * r - 0.59 * g - 0.11 * b, gy = -0.3 * r + 0.41 * g - 0.11 * b,
                             by = -0.3 * r - 0.59 * g + 0.89 * b;
                r = C255(ry * sf + Y);
                g = C255(gy * sf + Y);
                b = C255(by * sf + Y);
            }
            if (hue)
                ShiftHue(r, g, b, hs);
            if (useGamma) {
                r = table[r];
                g = table[g];
                b = table[b];
            }
            d[x] = PxRGB(uint8_t(r), uint8_t(g), uint8_t(b));
        }
    });
}
