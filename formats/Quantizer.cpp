#include "formats/Quantizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

inline uint32_t Pack(TRGB c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
inline int Cell(int r, int g, int b) { return (r << 10) | (g << 5) | b; }
inline int CellOf(TRGB c) { return Cell(c.r >> 3, c.g >> 3, c.b >> 3); }

constexpr double kImpossible = 17523.6;

struct TBox {
    double Error = 0;
    double Mean[3] = {0, 0, 0};
    int64_t Count = 0;
    int64_t Hist[3][32] = {};
    int Lo[3] = {0, 0, 0};
    int Hi[3] = {32, 32, 32};
};

} // namespace

struct TPxHistogramQuantizer {
    std::vector<uint32_t> Histogram = std::vector<uint32_t>(32768, 0);
    std::vector<TBox> Boxes;
    std::vector<uint8_t> Map = std::vector<uint8_t>(32768, 0);
    double Total = 0;
    int Wanted = 0;
    int Made = 0;

    void Stats(TBox &b) const
    {
        double err = 0;
        for (int a = 0; a < 3; ++a) {
            double s1 = 0, s2 = 0;
            for (int j = b.Lo[a]; j < b.Hi[a]; ++j) {
                s1 += double(j) * double(b.Hist[a][j]);
                s2 += double(j) * double(j) * double(b.Hist[a][j]);
            }
            double m = b.Count ? s1 / double(b.Count) : 0;
            b.Mean[a] = m;
            err += s2 - m * m * double(b.Count);
        }
        b.Error = Total > 0 ? err / Total : 0;
    }

    // Axis histograms of a box from the 3-D histogram.
    void Rebuild(TBox &b) const
    {
        std::memset(b.Hist, 0, sizeof b.Hist);
        b.Count = 0;
        for (int r = b.Lo[0]; r < b.Hi[0]; ++r)
            for (int g = b.Lo[1]; g < b.Hi[1]; ++g)
                for (int bl = b.Lo[2]; bl < b.Hi[2]; ++bl) {
                    uint32_t h = Histogram[size_t(Cell(r, g, bl))];
                    if (!h)
                        continue;
                    b.Hist[0][r] += h;
                    b.Hist[1][g] += h;
                    b.Hist[2][bl] += h;
                    b.Count += h;
                }
    }

    static void Shrink(TBox &b)
    {
        for (int a = 0; a < 3; ++a) {
            int lo = b.Lo[a], hi = b.Hi[a];
            while (lo < hi && b.Hist[a][lo] == 0)
                ++lo;
            while (hi > lo && b.Hist[a][hi - 1] == 0)
                --hi;
            b.Lo[a] = lo;
            b.Hi[a] = hi;
        }
    }

    // Tries one axis; returns the summed error of the parts, or kImpossible.
    double TryAxis(const TBox &box, int a, TBox &lower, TBox &upper) const
    {
        const int lo = box.Lo[a], hi = box.Hi[a];
        if (hi <= lo + 1 || box.Count <= 0)
            return kImpossible;
        const double N = double(box.Count), m = box.Mean[a];
        int start = int(std::nearbyint((lo + m) * 0.5));
        int end = int(std::nearbyint((m + hi) * 0.5));
        start = std::clamp(start, lo, hi - 1);
        end = std::clamp(end, lo, hi - 1);
        double lowerCount = 0;
        for (int j = lo; j < start; ++j)
            lowerCount += double(box.Hist[a][j]);
        double t = 0, best = -1;
        int bestE = -1;
        for (int e = start; e <= end; ++e) {
            lowerCount += double(box.Hist[a][e]);
            if (lowerCount == N)
                break;
            t += double(box.Hist[a][e]) * e / N;
            double score = lowerCount / (N - lowerCount) * (m - t) * (m - t);
            if (score > best) {
                best = score;
                bestE = e;
            }
        }
        if (bestE < 0)
            return kImpossible;
        lower = box;
        lower.Hi[a] = bestE + 1;
        Rebuild(lower);
        if (lower.Count == 0 || lower.Count == box.Count)
            return kImpossible;
        upper = box;
        upper.Lo[a] = bestE + 1;
        upper.Count = box.Count - lower.Count;
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 32; ++j)
                upper.Hist[k][j] = box.Hist[k][j] - lower.Hist[k][j];
        // The parent's other-axis histograms minus the lower part's are the upper part's
        // only within the parent's bounds, which both parts keep.
        Shrink(lower);
        Shrink(upper);
        Stats(lower);
        Stats(upper);
        return lower.Error + upper.Error;
    }

    bool Split(int i)
    {
        TBox best[2];
        double bestErr = kImpossible;
        for (int a = 0; a < 3; ++a) {
            TBox lo, up;
            double e = TryAxis(Boxes[size_t(i)], a, lo, up);
            if (e < bestErr) {
                bestErr = e;
                best[0] = lo;
                best[1] = up;
            }
        }
        if (!(bestErr < kImpossible))
            return false;
        Boxes[size_t(i)] = best[0];
        Boxes.push_back(best[1]);
        return true;
    }
};

void FreeHistogramQuantizer(TPxHistogramQuantizer *q) { delete q; }

TPxHistogramQuantizerPtr BuildHistogramQuantizer(const TPxBitmap &bitmap, TRGB *palette, int n)
{
    TPxHistogramQuantizerPtr q(new TPxHistogramQuantizer);
    n = std::clamp(n, 1, 256);
    q->Wanted = n;
    q->Boxes.reserve(size_t(n));
    TBox box0;
    const int w = bitmap.Width(), h = bitmap.Height();
    for (int y = 0; y < h; ++y) {
        if (bitmap.PixelFormat() == px24bit) {
            const TRGB *row = bitmap.Row24(y);
            for (int x = 0; x < w; ++x)
                ++q->Histogram[size_t(CellOf(row[x]))];
        } else {
            for (int x = 0; x < w; ++x)
                ++q->Histogram[size_t(CellOf(bitmap.GetPixel(x, y)))];
        }
    }
    for (int c = 0; c < 32768; ++c) {
        uint32_t v = q->Histogram[size_t(c)];
        if (!v)
            continue;
        box0.Hist[0][c >> 10] += v;
        box0.Hist[1][(c >> 5) & 31] += v;
        box0.Hist[2][c & 31] += v;
        box0.Count += v;
    }
    q->Total = double(int64_t(w) * int64_t(h));
    q->Stats(box0);
    q->Boxes.push_back(box0);
    while (int(q->Boxes.size()) < n) {
        int pick = -1;
        double bestErr = 0;
        for (size_t i = 0; i < q->Boxes.size(); ++i)
            if (q->Boxes[i].Error > bestErr) {
                bestErr = q->Boxes[i].Error;
                pick = int(i);
            }
        if (pick < 0)
            break;
        if (!q->Split(pick))
            q->Boxes[size_t(pick)].Error = 0;
    }
    q->Made = int(q->Boxes.size());
    for (size_t i = 0; i < q->Boxes.size(); ++i) {
        const TBox &b = q->Boxes[i];
        if (palette)
            palette[i] = TRGB{uint8_t(std::min(255L, std::lround(b.Mean[2]) * 8)),
                              uint8_t(std::min(255L, std::lround(b.Mean[1]) * 8)),
                              uint8_t(std::min(255L, std::lround(b.Mean[0]) * 8))};
        for (int r = b.Lo[0]; r < b.Hi[0]; ++r)
            for (int g = b.Lo[1]; g < b.Hi[1]; ++g)
                for (int bl = b.Lo[2]; bl < b.Hi[2]; ++bl)
                    q->Map[size_t(Cell(r, g, bl))] = uint8_t(i);
    }
    // Each colour becomes the mean of the true colours mapped to it.
    if (palette && bitmap.PixelFormat() == px24bit && w >= 2 && h >= 2) {
        std::vector<std::array<uint64_t, 4>> sums(q->Boxes.size(), {0, 0, 0, 0});
        for (int y = 0; y < h; ++y) {
            const TRGB *row = bitmap.Row24(y);
            for (int x = 0; x < w; ++x) {
                auto &s = sums[q->Map[size_t(CellOf(row[x]))]];
                s[0] += row[x].r;
                s[1] += row[x].g;
                s[2] += row[x].b;
                ++s[3];
            }
        }
        for (size_t i = 0; i < sums.size(); ++i)
            if (sums[i][3]) {
                double c = double(sums[i][3]);
                palette[i] = PxRGB(uint8_t(std::lround(double(sums[i][0]) / c)),
                                   uint8_t(std::lround(double(sums[i][1]) / c)),
                                   uint8_t(std::lround(double(sums[i][2]) / c)));
            }
    }
    return q;
}

int HistogramColorToIndex(const TPxHistogramQuantizer &q, TRGB c) { return q.Map[size_t(CellOf(c))]; }
int HistogramBoxCount(const TPxHistogramQuantizer &q) { return q.Made; }

bool BuildExactPalette(const TPxBitmap &bitmap, int n, std::vector<TRGB> &colors,
                       std::unordered_map<uint32_t, int> &index)
{
    colors.clear();
    index.clear();
    index.reserve(size_t(std::max(n, 1)) * 2);
    uint32_t last = 0xFFFFFFFFu;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const TRGB *row = bitmap.Row24(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            uint32_t k = Pack(row[x]);
            if (k == last)
                continue;
            last = k;
            if (index.emplace(k, int(colors.size())).second) {
                if (int(colors.size()) >= n) {
                    colors.clear();
                    index.clear();
                    return false;
                }
                colors.push_back(row[x]);
            }
        }
    }
    return true;
}

TPxQuantizer::TPxQuantizer(const TPxBitmap &bitmap, TRGB *palette, int capacity, int n)
    : Bitmap_(bitmap), N_(std::clamp(n, 1, 256))
{
    const TPxPixelFormat f = bitmap.PixelFormat();
    if (f == px8pal) {
        Gray_ = std::all_of(bitmap.Palette.begin(), bitmap.Palette.end(),
                            [](TRGB c) { return c.r == c.g && c.g == c.b; });
    } else if (f == px24bit) {
        Gray_ = true;
        for (int y = 0; y < bitmap.Height() && Gray_; ++y) {
            const TRGB *row = bitmap.Row24(y);
            for (int x = 0; x < bitmap.Width(); ++x)
                if (row[x].r != row[x].g || row[x].g != row[x].b) {
                    Gray_ = false;
                    break;
                }
        }
    } else {
        Gray_ = true;
    }
    const int fill = std::min(N_, capacity);
    if (Gray_ || f != px24bit) {
        if (f == px8pal) {
            for (int i = 0; i < fill && size_t(i) < bitmap.Palette.size(); ++i)
                palette[i] = bitmap.Palette[size_t(i)];
        } else if (Gray_) {
            for (int i = 0; i < fill; ++i) {
                uint8_t v = uint8_t(256 * i / N_);
                palette[i] = PxRGB(v, v, v);
            }
        }
        return;
    }
    if (BuildExactPalette(bitmap, N_, ExactColors_, ExactIndex_)) {
        Exact_ = true;
        for (int i = 0; i < int(ExactColors_.size()) && i < capacity; ++i)
            palette[i] = ExactColors_[size_t(i)];
        return;
    }
    std::vector<TRGB> pal(256);
    Hist_ = BuildHistogramQuantizer(bitmap, pal.data(), N_);
    for (int i = 0; i < std::min(capacity, HistogramBoxCount(*Hist_)); ++i)
        palette[i] = pal[size_t(i)];
}

TPxQuantizer::~TPxQuantizer() = default;

int TPxQuantizer::ColorToIndex(TRGB c) const
{
    if (Exact_) {
        auto it = ExactIndex_.find(Pack(c));
        return it == ExactIndex_.end() ? -1 : it->second;
    }
    if (Gray_)
        return c.r * N_ / 256;
    if (Hist_)
        return HistogramColorToIndex(*Hist_, c);
    if (Bitmap_.PixelFormat() == px8pal) {
        for (size_t i = 0; i < Bitmap_.Palette.size(); ++i)
            if (Bitmap_.Palette[i] == c)
                return int(i);
        return int(Bitmap_.Palette.size());
    }
    return 0;
}
