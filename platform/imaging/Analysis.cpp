#include "platform/imaging/Analysis.h"

#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Filters.h"
#include "platform/imaging/Parallel.h"
#include "platform/imaging/Resample.h"

#include <cmath>
#include <utility>
#include <vector>

void PxFloodFill(TPxBitmap &bmp, int x, int y, TRGB color)
{
    if (bmp.Empty() || x < 0 || y < 0 || x >= bmp.Width() || y >= bmp.Height())
        return;
    const int W = bmp.Width(), H = bmp.Height();
    const bool direct = bmp.PixelFormat() == px24bit;
    auto get = [&](int i, int j) { return direct ? bmp.Row24(j)[i] : bmp.GetPixel(i, j); };
    const TRGB target = get(x, y);
    // Visited marks keep formats whose stored value cannot hold `color` from looping.
    std::vector<uint8_t> seen(size_t(W) * size_t(H));
    auto fillable = [&](int i, int j) { return !seen[size_t(j) * W + i] && get(i, j) == target; };
    std::vector<std::pair<int, int>> stack{{x, y}};
    while (!stack.empty()) {
        auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!fillable(sx, sy))
            continue;
        int l = sx, r = sx;
        while (l > 0 && fillable(l - 1, sy))
            --l;
        while (r < W - 1 && fillable(r + 1, sy))
            ++r;
        for (int i = l; i <= r; ++i) {
            seen[size_t(sy) * W + i] = 1;
            if (direct)
                bmp.Row24(sy)[i] = color;
            else
                bmp.SetPixel(i, sy, color);
        }
        for (int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= H)
                continue;
            bool inRun = false;
            for (int i = l; i <= r; ++i) {
                bool f = fillable(i, ny);
                if (f && !inRun)
                    stack.emplace_back(i, ny);
                inRun = f;
            }
        }
    }
}

TPxRect PxContentRect(const TPxBitmap &bmp, TRGB bg, int tolerance, int margin)
{
    if (bmp.Empty())
        return {};
    int l = bmp.Width(), t = bmp.Height(), r = -1, b = -1;
    const bool direct = bmp.PixelFormat() == px24bit;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x) {
            TRGB c = direct ? bmp.Row24(y)[x] : bmp.GetPixel(x, y);
            if (std::abs(c.r - bg.r) > tolerance || std::abs(c.g - bg.g) > tolerance || std::abs(c.b - bg.b) > tolerance) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
        }
    if (r < 0)
        return {};
    return TPxRect{l, t, r + 1, b + 1}.Inflated(margin).Intersected(PxRectOf(bmp.Width(), bmp.Height()));
}

TPxRect PxBlackContentRect(const TPxBitmap &bmp, double fraction, int margin)
{
    if (bmp.Empty())
        return {};
    std::vector<int64_t> cols(size_t(bmp.Width())), rows(size_t(bmp.Height()));
    int64_t total = 0;
    for (int y = 0; y < bmp.Height(); ++y)
        for (int x = 0; x < bmp.Width(); ++x)
            if (PxLuminance(bmp.GetPixel(x, y)) < 128) {
                ++cols[size_t(x)];
                ++rows[size_t(y)];
                ++total;
            }
    if (total == 0)
        return {};
    const int64_t skip = int64_t(std::floor(total * std::clamp(fraction, 0.0, 0.49)));
    auto lowEdge = [skip](const std::vector<int64_t> &v) {
        int64_t sum = 0;
        for (size_t i = 0; i < v.size(); ++i)
            if ((sum += v[i]) > skip)
                return int(i);
        return int(v.size()) - 1;
    };
    auto highEdge = [skip](const std::vector<int64_t> &v) {
        int64_t sum = 0;
        for (size_t i = v.size(); i-- > 0;)
            if ((sum += v[i]) > skip)
                return int(i);
        return 0;
    };
    TPxRect r{lowEdge(cols), lowEdge(rows), highEdge(cols) + 1, highEdge(rows) + 1};
    return r.Inflated(margin).Intersected(PxRectOf(bmp.Width(), bmp.Height()));
}

namespace {

// How level the points' lines lie after turning them by `deg`: high when they do.
struct TPoint {
    float X, Y, W;
};

double LevelScore(const std::vector<TPoint> &pts, double deg, int bins, float offset)
{
    const double a = deg * M_PI / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    // Each point is shared between its two nearest rows by distance, so that the pixel
    // lattice itself (which lines up at 45 degrees) does not look like lines.
    std::vector<float> h(static_cast<size_t>(bins) + 1);
    for (const TPoint &p : pts) {
        // Forward counter-clockwise turn in y-down coordinates (as PxRotate turns).
        const float v = -p.X * s + p.Y * c + offset;
        const int b = int(v);
        if (b < 0 || b >= bins)
            continue;
        const float f = v - float(b);
        h[size_t(b)] += (1.0f - f) * p.W;
        h[size_t(b) + 1] += f * p.W;
    }
    // Sharpness of the row profile: the sum of squared steps between neighbouring rows,
    // which does not favour angles that merely squeeze the page into fewer rows.
    double score = 0;
    for (size_t i = 1; i < h.size(); ++i) {
        const double d = double(h[i]) - h[i - 1];
        score += d * d;
    }
    return score;
}

} // namespace

namespace {

// The page at `width` (when wider) as weighted points centred on the page: every inked
// (or edge) pixel counts by its strength, which keeps the sub-pixel position that a reduced
// copy's grey levels still carry. `strong` counts the clearly marked ones.
std::vector<TPoint> SkewPoints(const TPxBitmap &bmp, int width, bool edges, int &strong, int &bins)
{
    TPxBitmap work;
    if (width > 0 && bmp.Width() > width) {
        const int h = std::max(1, int(int64_t(bmp.Height()) * width / bmp.Width()));
        work = PxResample(bmp, width, h, rfFastLinear);
    } else {
        work = bmp;
        work.ConvertTo24Bit();
    }
    work.RemoveAlphaChannel();
    PxConvertToGray(work);
    if (edges)
        PxSobel(work);
    const int W = work.Width(), H = work.Height();
    std::vector<TPoint> pts;
    strong = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const int v = work.Row24(y)[x].g;
            const int w = edges ? v : 255 - v;
            if (w < 32)
                continue;
            strong += w >= 128;
            pts.push_back({float(x - W / 2.0), float(y - H / 2.0), float(w)});
        }
    bins = int(std::ceil(std::hypot(W, H))) + 2;
    return pts;
}

// The best-scoring angle of lo..hi in steps of `step` (the first of equals).
double BestAngle(const std::vector<TPoint> &pts, int bins, double lo, double hi, double step)
{
    double best = 0, bestScore = -1;
    for (double a = lo; a <= hi + 1e-9; a += step) {
        const double sc = LevelScore(pts, a, bins, bins / 2.0f);
        if (sc > bestScore) {
            bestScore = sc;
            best = a;
        }
    }
    return best;
}

} // namespace

double PxDetectSkew(const TPxBitmap &bmp, const TSkewDetect &opt)
{
    if (bmp.Empty())
        return 0;
    int strong = 0, bins = 0;
    std::vector<TPoint> pts = SkewPoints(bmp, opt.ResampleWidth, opt.EdgeDetect, strong, bins);
    if (strong < 10)
        return 0;
    const double half = std::clamp(opt.AngleRange, 0.2, 180.0) / 2.0;
    const double prec = std::max(0.01, opt.Precision);

    // Coarse over the whole range, then finer around the best angle.
    const double coarse = std::max(prec, 0.5);
    double best = BestAngle(pts, bins, -half, half, coarse);
    best = BestAngle(pts, bins, std::max(-half, best - coarse), std::min(half, best + coarse), prec);
    // A reduced copy measures only to about one pixel over its width (0.1 degree at 500
    // pixels, with some alias of the pixel grid): settle the last steps on twice the width.
    if (opt.ResampleWidth > 0 && bmp.Width() > opt.ResampleWidth) {
        int fineStrong = 0, fineBins = 0;
        std::vector<TPoint> finePts = SkewPoints(bmp, opt.ResampleWidth * 2, opt.EdgeDetect, fineStrong, fineBins);
        if (fineStrong >= 10)
            best = BestAngle(finePts, fineBins, std::max(-half, best - 3 * prec), std::min(half, best + 3 * prec), prec);
    }
    return std::round(best / prec) * prec + 0.0; // never -0
}
