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

// Sum of squared row counts of the points turned by `deg`: high when lines lie level.
double LevelScore(const std::vector<std::pair<float, float>> &pts, double deg, int bins, float offset)
{
    const double a = deg * M_PI / 180.0;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    std::vector<int32_t> h(static_cast<size_t>(bins));
    for (auto [x, y] : pts) {
        // Forward counter-clockwise turn in y-down coordinates (as PxRotate turns).
        int b = int(-x * s + y * c + offset);
        if (b >= 0 && b < bins)
            ++h[size_t(b)];
    }
    double score = 0;
    for (int32_t v : h)
        score += double(v) * v;
    return score;
}

} // namespace

double PxDetectSkew(const TPxBitmap &bmp, const TSkewDetect &opt)
{
    if (bmp.Empty())
        return 0;
    TPxBitmap work;
    if (opt.ResampleWidth > 0 && bmp.Width() > opt.ResampleWidth) {
        int h = std::max(1, int(int64_t(bmp.Height()) * opt.ResampleWidth / bmp.Width()));
        work = PxResample(bmp, opt.ResampleWidth, h, rfFastLinear);
    } else {
        work = bmp;
        work.ConvertTo24Bit();
    }
    work.RemoveAlphaChannel();
    PxConvertToGray(work);
    if (opt.EdgeDetect)
        PxSobel(work);
    const int W = work.Width(), H = work.Height();
    std::vector<std::pair<float, float>> pts;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            uint8_t v = work.Row24(y)[x].g;
            if (opt.EdgeDetect ? v >= 96 : v < 128)
                pts.emplace_back(float(x - W / 2.0), float(y - H / 2.0));
        }
    if (pts.size() < 10)
        return 0;
    const int bins = int(std::ceil(std::hypot(W, H))) + 2;
    const float offset = bins / 2.0f;
    const double half = std::clamp(opt.AngleRange, 0.2, 180.0) / 2.0;
    const double prec = std::max(0.01, opt.Precision);

    // Coarse search over the range, then finer around the best angle.
    double best = 0, bestScore = -1;
    const double coarse = std::max(prec, 0.5);
    for (double a = -half; a <= half + 1e-9; a += coarse) {
        double sc = LevelScore(pts, a, bins, offset);
        if (sc > bestScore) {
            bestScore = sc;
            best = a;
        }
    }
    const double centre = best;
    for (double a = centre - coarse; a <= centre + coarse + 1e-9; a += prec) {
        if (a < -half - 1e-9 || a > half + 1e-9)
            continue;
        double sc = LevelScore(pts, a, bins, offset);
        if (sc > bestScore) {
            bestScore = sc;
            best = a;
        }
    }
    return std::round(best / prec) * prec;
}
