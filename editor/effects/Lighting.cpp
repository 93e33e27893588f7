#include "editor/effects/Lighting.h"

#include "platform/imaging/Filters.h"
#include "platform/imaging/Parallel.h"
#include "platform/imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool Cancelled(const std::atomic<bool> *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// The size that fits a box with the aspect ratio kept (the program's fit rule).
void FitInBox(int w, int h, int boxW, int boxH, int &ow, int &oh)
{
    if (double(h) / boxH >= double(w) / boxW) {
        ow = std::max(1, int(std::nearbyint(double(w) * boxH / h)));
        oh = boxH;
    } else {
        ow = boxW;
        oh = std::max(1, int(std::nearbyint(double(h) * boxW / w)));
    }
}

// One mask: the source fitted into the box, grey, negative, through the tone table, blurred
// with a deviation of its reduced width / `blurDiv`, stretched back to the source's size.
TPxBitmap MakeLayer(int W, int H, const TPxBitmap &copy, int blurDiv, const uint8_t *table, const TPxProgress &progress,
                    int base)
{
    const int w = copy.Width(), h = copy.Height();
    TPxBitmap grey(w, h, px8gray);
    pximaging::ParallelBands(h, 64, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const TRGB *s = copy.Row24(y);
            uint8_t *d = grey.Scanline(y);
            for (int x = 0; x < w; ++x)
                d[x] = table[255 - (21 * s[x].r + 71 * s[x].g + 8 * s[x].b) / 100];
        }
    });
    PxGaussianBlur(grey, w / double(blurDiv));
    if (progress)
        progress(base + 4);
    if (w == W && h == H)
        return grey;
    const TPxBitmap big = PxResample(grey, W, H, rfFastLinear);
    TPxBitmap out(W, H, px8gray);
    pximaging::ParallelBands(H, 64, [&](int begin, int end) {
        for (int y = begin; y < end; ++y) {
            const TRGB *s = big.Row24(y);
            uint8_t *d = out.Scanline(y);
            for (int x = 0; x < W; ++x)
                d[x] = s[x].r;
        }
    });
    return out;
}

inline int Mul255(int a, int b)
{
    const int p = a * b + 128;
    return (p + (p >> 8)) >> 8;
}

// The self-blend of a channel: screen with itself for N = 510, multiply for N = 0.
inline int SelfBlend(int x, int n) { return Mul255(x, x + Mul255(n, 255 - x)); }

inline int RoundF(float v) { return int(std::lrint(v)); } // to nearest, halves to even
inline uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

struct TBlendConsts {
    int K = 65536;
    float Sf = 1;
    int Ns = 0, Nh = 0;
    int C = 0, StepsS = 0, D = 0, StepsH = 0;
    int V = 0, W = 0;

    int F(int x) const { return int(int64_t(x - 150) * K / 65536) + 150; }
    // Contrast about 150; above the pivot the change fades towards white.
    int Contrast(int x) const
    {
        if (V > 0)
            return x <= 150 ? F(x) : int(std::nearbyint(x + double((F(x) - x) * (255 - x)) / 105));
        if (V < 0)
            return F(x);
        return x;
    }
    void Saturate(int &r, int &g, int &b) const
    {
        const float dR = 0.7f * r - 0.59f * g - 0.11f * b, dG = -0.3f * r + 0.41f * g - 0.11f * b,
                    dB = -0.3f * r - 0.59f * g + 0.89f * b, Y = 0.3f * r + 0.59f * g + 0.11f * b;
        r = RoundF(dR * Sf + Y);
        g = RoundF(dG * Sf + Y);
        b = RoundF(dB * Sf + Y);
    }
};

// Self-blend steps of one channel value, each of weight at most `limit`: full steps of
// `unit`, the last the rest of `amount`; clamped.
int BlendSteps(int x, int steps, int amount, int unit, float limit, int n)
{
    for (int i = 1; i <= steps; ++i) {
        const float o = i < steps ? 1.0f : float(amount - unit * (i - 1)) / unit;
        const float O = limit >= o ? o : limit;
        x = RoundF(float(SelfBlend(x, n)) * O + float(x) * (1 - O));
    }
    return std::clamp(x, 0, 255);
}

// The stepped value of every channel value under every coarse mask value, [mask][value]:
// the steps depend on nothing else, so each pixel takes them from here.
std::vector<uint8_t> StepTable(bool inverted, int steps, int amount, int unit, int n)
{
    std::vector<uint8_t> t(256 * 256);
    for (int c = 0; c < 256; ++c) {
        const float m = float(c) / 255;
        const float limit = inverted ? 1 - m : m;
        for (int x = 0; x < 256; ++x)
            t[size_t(c) * 256 + size_t(x)] = uint8_t(limit > 0 ? BlendSteps(x, steps, amount, unit, limit, n) : x);
    }
    return t;
}

} // namespace

int BrightnessPercentile(const TPxBitmap &bmp, double fraction)
{
    if (bmp.PixelFormat() != px24bit)
        return 255;
    int64_t count[256] = {};
    for (int y = 0; y < bmp.Height(); ++y) {
        const TRGB *s = bmp.Row24(y);
        for (int x = 0; x < bmp.Width(); ++x)
            ++count[(s[x].r + s[x].g + s[x].b + 1) / 3]; // Round(sum / 3): never a half
    }
    const int64_t total = int64_t(bmp.Width()) * bmp.Height();
    const int64_t threshold = int64_t(std::nearbyint(double(total) * fraction));
    int result = 255;
    int64_t sum = 0;
    for (int b = 255; b >= 0; --b) {
        sum += count[b];
        if (sum > threshold)
            break;
        result = b;
    }
    return result;
}

std::vector<float> SolveToneSpline(const std::vector<float> &xs, const std::vector<float> &ys)
{
    const int n = int(std::min(xs.size(), ys.size()));
    std::vector<float> m(size_t(n), 0.0f);
    if (n < 3)
        return m;
    // The inner points' tridiagonal system: forward elimination, then back substitution.
    std::vector<float> diag(size_t(n), 0.0f), rhs(size_t(n), 0.0f);
    for (int i = 1; i < n - 1; ++i) {
        const float h0 = xs[i] - xs[i - 1], h1 = xs[i + 1] - xs[i];
        diag[i] = 2 * (h0 + h1);
        rhs[i] = 6 * ((ys[i + 1] - ys[i]) / h1 - (ys[i] - ys[i - 1]) / h0);
    }
    for (int i = 2; i < n - 1; ++i) {
        const float h0 = xs[i] - xs[i - 1];
        const float f = h0 / diag[i - 1];
        diag[i] -= f * h0;
        rhs[i] -= f * rhs[i - 1];
    }
    for (int i = n - 2; i >= 1; --i) {
        const float next = i + 1 < n - 1 ? (xs[i + 1] - xs[i]) * m[i + 1] : 0.0f;
        m[i] = (rhs[i] - next) / diag[i];
    }
    return m;
}

float EvaluateToneSpline(const std::vector<float> &xs, const std::vector<float> &ys, const std::vector<float> &m,
                         float x)
{
    const size_t n = std::min({xs.size(), ys.size(), m.size()});
    if (n == 0)
        return 0;
    if (n == 1)
        return ys[0];
    size_t i = 0;
    while (i + 2 < n && x > xs[i + 1])
        ++i;
    const float h = xs[i + 1] - xs[i];
    const float t = (x - xs[i]) / h, u = 1 - t;
    return ((t * t * t - t) * m[i + 1] + (u * u * u - u) * m[i]) * h * h / 6 + t * ys[i + 1] + u * ys[i];
}

void BuildShadowCurve(int level, uint8_t table[256])
{
    const int a = 255 - level;
    const int y1 = 255 - int(std::nearbyint((a * 1.7 / 255 + 3.3) / 10 * 255));
    const std::vector<float> xs{0, 153, 256}, ys{255, float(y1), -1};
    const std::vector<float> m = SolveToneSpline(xs, ys);
    int L[256];
    for (int x = 0; x <= 255; ++x) {
        const float s = EvaluateToneSpline(xs, ys, m, float(x));
        L[x] = int(std::trunc(std::clamp(s, 0.0f, 255.0f)));
    }
    L[255] = 0;
    for (int x = 0; x < 256; ++x)
        table[x] = uint8_t(255 - L[x]);
}

bool BuildLightingLayers(const TPxBitmap &src, TPxBitmap &coarse, TPxBitmap &fine, const TPxProgress &progress)
{
    if (src.PixelFormat() != px24bit || src.Empty())
        return false;
    const int W = src.Width(), H = src.Height();
    auto reduce = [&](int box, TPxBitmap &hold) -> const TPxBitmap * {
        if (W <= box && H <= box)
            return &src;
        int w = 0, h = 0;
        FitInBox(W, H, box, box, w, h);
        hold = PxResample(src, w, h, rfFastLinear);
        return &hold;
    };
    TPxBitmap held;
    const TPxBitmap *fineCopy = reduce(1000, held);
    if (progress)
        progress(4);
    uint8_t table[256];
    BuildShadowCurve(BrightnessPercentile(*fineCopy, 0.05), table);
    TPxBitmap f = MakeLayer(W, H, *fineCopy, 200, table, progress, 4);
    if (progress)
        progress(12);
    const TPxBitmap *coarseCopy = reduce(500, held);
    if (progress)
        progress(16);
    TPxBitmap c = MakeLayer(W, H, *coarseCopy, 50, table, progress, 16);
    if (progress)
        progress(24);
    fine = std::move(f);
    coarse = std::move(c);
    return true;
}

void BlendShadowsHighlights(const TPxBitmap &src, TPxBitmap &dst, const TPxBitmap *coarse, const TPxBitmap *fine,
                            const TLightingParams &p, int x1, int y1, int x2, int y2, const std::atomic<bool> *cancel,
                            const TPxProgress &progress)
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
    TBlendConsts k;
    k.V = p.Contrast;
    k.W = p.Saturation;
    k.K = int(std::trunc((p.Contrast * 30 / 100.0 / 60 + 1) * 65536));
    k.Sf = float(p.Saturation + 100) / 100;
    k.Ns = p.Shadows > 0 ? 510 : 0;
    k.Nh = p.Highlights > 0 ? 510 : 0;
    k.C = int(std::nearbyint(std::abs(p.Shadows) / 100.0 * 255));
    k.StepsS = (k.C + 63) / 64;
    k.D = int(std::nearbyint(std::abs(p.Highlights) / 100.0 * 255));
    k.StepsH = (k.D + 127) / 128;
    const bool masks = p.Shadows != 0 || p.Highlights != 0;
    auto maskOk = [&](const TPxBitmap *m) {
        return m && m->PixelFormat() == px8gray && m->Width() == src.Width() && m->Height() == src.Height();
    };
    if (masks && (!maskOk(coarse) || !maskOk(fine)))
        return;
    const float O2s = float(std::abs(p.Shadows) + 155) / 255, O2h = float(std::abs(p.Highlights) + 155) / 255;
    const std::vector<uint8_t> shadowT = k.C > 0 ? StepTable(false, k.StepsS, k.C, 64, k.Ns) : std::vector<uint8_t>();
    const std::vector<uint8_t> highT = k.D > 0 ? StepTable(true, k.StepsH, k.D, 128, k.Nh) : std::vector<uint8_t>();

    auto row = [&](int y) {
        const TRGB *s = src.Row24(y);
        TRGB *d = dst.Row24(y);
        const uint8_t *cm = masks ? coarse->Scanline(y) : nullptr;
        const uint8_t *fm = masks ? fine->Scanline(y) : nullptr;
        for (int x = x1; x <= x2; ++x) {
            const int sr = s[x].r, sg = s[x].g, sb = s[x].b;
            int S[3] = {sr, sg, sb};
            if (!masks) {
                if (k.V != 0)
                    for (int &c : S)
                        c = std::clamp(k.Contrast(c), 0, 255);
                if (k.W != 0) {
                    k.Saturate(S[0], S[1], S[2]);
                    for (int &c : S)
                        c = std::clamp(c, 0, 255);
                }
                d[x] = PxRGB(uint8_t(S[0]), uint8_t(S[1]), uint8_t(S[2]));
                continue;
            }
            const uint8_t *sh = shadowT.empty() ? nullptr : shadowT.data() + size_t(cm[x]) * 256;
            const uint8_t *hi = highT.empty() ? nullptr : highT.data() + size_t(cm[x]) * 256;
            const float f = float(fm[x]) / 255;
            if (sh) {
                const float O2 = std::min(O2s, f);
                for (int &c : S)
                    c = RoundF(float(sh[c]) * O2 + float(c) * (1 - O2));
            }
            if (hi) {
                const float O2 = std::min(O2h, 1 - f);
                for (int &c : S)
                    c = RoundF(float(hi[c]) * O2 + float(c) * (1 - O2));
            }
            if (k.V != 0)
                for (int &c : S)
                    c = k.Contrast(c);
            if (k.W != 0)
                k.Saturate(S[0], S[1], S[2]);
            d[x] = PxRGB(Clamp255(S[0]), Clamp255(S[1]), Clamp255(S[2]));
        }
    };
    pximaging::ParallelBands(y2 - y1 + 1, 32, [&](int begin, int end) {
        // The first band runs on the calling thread and reports for all.
        const bool reports = begin == 0 && progress;
        const int span = std::max(1, end - 1 - begin);
        int last = -1;
        for (int i = begin; i < end; ++i) {
            if (Cancelled(cancel))
                return;
            row(y1 + i);
            if (reports) {
                const int pc = std::clamp(int(std::nearbyint((i - begin) * 100.0 / span)), 0, 100);
                if (pc != last) {
                    last = pc;
                    if (pc % 4 == 0)
                        progress(pc);
                }
            }
        }
    });
}
