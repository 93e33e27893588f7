#include "capture/ScrolledArea.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

TBarTrims ChildScrollBarTrims(const x11::TRect &window, const std::vector<x11::TRect> &children)
{
    TBarTrims t;
    constexpr int kThin = 40, kNearEdge = 6;
    for (const x11::TRect &c : children) {
        if (c.Intersected(window).IsEmpty())
            continue;
        if (c.Width() >= 3 && c.Width() <= kThin && c.Height() >= std::max(40, window.Height() * 6 / 10)) {
            if (c.Left - window.Left <= kNearEdge && c.Right < window.Left + window.Width() / 2)
                t.Left = std::max(t.Left, c.Right - window.Left);
            else if (window.Right - c.Right <= kNearEdge && c.Left > window.Left + window.Width() / 2)
                t.Right = std::max(t.Right, window.Right - c.Left);
        } else if (c.Height() >= 3 && c.Height() <= kThin && c.Width() >= std::max(40, window.Width() * 6 / 10) &&
                   window.Bottom - c.Bottom <= kNearEdge && c.Top > window.Top + window.Height() / 2) {
            t.Bottom = std::max(t.Bottom, window.Bottom - c.Top);
        }
    }
    // What is left must still be a window's worth.
    if (window.Width() - t.Left - t.Right < 20)
        t.Left = t.Right = 0;
    if (window.Height() - t.Bottom < 20)
        t.Bottom = 0;
    return t;
}

namespace {

class TFollow {
public:
    TFollow(const int32_t *prev, const int32_t *cur, int w, int h, int s) : P(prev), C(cur), W(w), H(h), S(s) {}

    // Cur row y shows prev row y + s at column x.
    bool At(int x, int y) const
    {
        const int32_t c = C[size_t(y) * size_t(W) + size_t(x)];
        return c >= 0 && c == P[size_t(y + S) * size_t(W) + size_t(x)];
    }
    // Rows that can be compared: 0 .. Rows() - 1.
    int Rows() const { return H - S; }

    // Share of columns l..r that follow in row y, at least `percent`.
    bool RowMostly(int y, int l, int r, int percent) const
    {
        int n = 0;
        for (int x = l; x <= r; ++x)
            n += At(x, y);
        return n * 100 >= (r - l + 1) * percent;
    }
    // Row y follows across l..r but for one patch of at most 3 columns (a text cursor
    // that blinked between the frames).
    bool RowFollows(int y, int l, int r) const
    {
        int first = -1, last = -1;
        for (int x = l; x <= r; ++x)
            if (!At(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                if (last - first >= 3)
                    return false;
            }
        return true;
    }
    // Column x follows in rows t..b and is not an edge of one colour other than `bg`.
    bool ColumnFollows(int x, int t, int b, int32_t bg) const
    {
        bool plain = true;
        const int32_t first = C[size_t(t) * size_t(W) + size_t(x)];
        for (int y = t; y <= b; ++y) {
            if (!At(x, y))
                return false;
            plain = plain && C[size_t(y) * size_t(W) + size_t(x)] == first;
        }
        return !plain || first == bg;
    }
    // The most frequent colour of rows t..b, in the columns that are not of one colour
    // there (a frame's edge would win on a page of many colours).
    int32_t Background(int t, int b) const
    {
        std::unordered_map<int32_t, int> count;
        const int step = std::max(1, (b - t + 1) / 64);
        std::vector<uint8_t> plain(size_t(W), 1);
        for (int x = 0; x < W; ++x)
            for (int y = t + 1; y <= b && plain[size_t(x)]; ++y)
                plain[size_t(x)] = C[size_t(y) * size_t(W) + size_t(x)] == C[size_t(t) * size_t(W) + size_t(x)];
        for (int y = t; y <= b; y += step)
            for (int x = 0; x < W; ++x)
                if (!plain[size_t(x)])
                    ++count[C[size_t(y) * size_t(W) + size_t(x)]];
        int32_t best = -1;
        int most = 0;
        for (auto [v, n] : count)
            if (n > most) {
                most = n;
                best = v;
            }
        return best;
    }

private:
    const int32_t *P, *C;
    int W, H, S;
};

// The run of rows around `seed` (within `near` rows of it) for which `ok` holds.
template <class Ok> bool RowRun(int seed, int near, int rows, Ok ok, int &t, int &b)
{
    int y0 = -1;
    for (int d = 0; d <= near && y0 < 0; ++d)
        for (int y : {seed - d, seed + d})
            if (y0 < 0 && y >= 0 && y < rows && ok(y))
                y0 = y;
    if (y0 < 0)
        return false;
    t = b = y0;
    while (t > 0 && ok(t - 1))
        --t;
    while (b + 1 < rows && ok(b + 1))
        ++b;
    return true;
}

// The middle of the longest run of indices 0 .. n - 1 for which `ok` holds; -1 when none.
template <class Ok> int LongestRunMiddle(int n, Ok ok)
{
    int best = -1, bestLen = 0;
    for (int i = 0; i < n;) {
        if (!ok(i)) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && ok(j))
            ++j;
        if (j - i > bestLen) {
            bestLen = j - i;
            best = (i + j - 1) / 2;
        }
        i = j;
    }
    return best;
}

} // namespace

bool FindScrolledArea(const int32_t *prev, const int32_t *cur, int w, int h, int shift, x11::TPoint seed,
                      TStitchRect &out)
{
    if (!prev || !cur || shift <= 0 || w < 16 || h - shift < 8)
        return false;
    const TFollow f(prev, cur, w, h, shift);
    const int rows = f.Rows();
    int seedX = std::clamp(seed.X, 0, w - 1), seedY = std::clamp(seed.Y, 0, rows - 1);
    int l = 0, r = w - 1, t = 0, b = 0;
    // First the rows over the whole width, where frames and scroll bars still count
    // against them; then, with the columns found, rows and columns in turn until they
    // agree. A seed outside the scrolled area gives way to the longest run.
    auto mostly = [&](int y) { return f.RowMostly(y, 0, w - 1, 60); };
    if (!RowRun(seedY, shift + 2, rows, mostly, t, b)) {
        seedY = LongestRunMiddle(rows, mostly);
        if (seedY < 0 || !RowRun(seedY, 0, rows, mostly, t, b))
            return false;
    }
    for (int round = 0; round < 8; ++round) {
        const int32_t bg = f.Background(t, b);
        std::vector<uint8_t> ok(static_cast<size_t>(w), 0);
        for (int x = 0; x < w; ++x)
            ok[size_t(x)] = f.ColumnFollows(x, t, b, bg);
        int x0 = -1;
        for (int d = 0; d <= 4 && x0 < 0; ++d)
            for (int x : {seedX - d, seedX + d})
                if (x0 < 0 && x >= 0 && x < w && ok[size_t(x)])
                    x0 = x;
        if (x0 < 0)
            seedX = x0 = LongestRunMiddle(w, [&](int x) { return ok[size_t(x)] != 0; });
        if (x0 < 0)
            return false;
        // Outward from the seed, across gaps of up to 3 columns (a text cursor) with
        // following columns beyond them.
        auto reach = [&](int from, int dir) {
            int last = from;
            for (int x = from + dir; x >= 0 && x < w; x += dir) {
                if (ok[size_t(x)]) {
                    last = x;
                    continue;
                }
                if (std::abs(x - last) > 3)
                    break;
            }
            return last;
        };
        const int nl = reach(x0, -1), nr = reach(x0, +1);
        int nt = 0, nb = 0;
        if (!RowRun(seedY, shift + 2, rows, [&](int y) { return f.RowFollows(y, nl, nr); }, nt, nb))
            return false;
        const bool same = nl == l && nr == r && nt == t && nb == b;
        l = nl;
        r = nr;
        t = nt;
        b = nb;
        if (same && round > 0)
            break;
    }
    // The last rows that follow show what prev had `shift` rows lower: the area ends
    // there.
    const int bottom = std::min(h - 1, b + shift);
    if (r - l + 1 < 16 || bottom - t + 1 < std::max(20, 2 * shift))
        return false;
    out = {l, t, r, bottom};
    return true;
}

bool PicturesMoved(const TPxBitmap &a, const TPxBitmap &b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty())
        return true;
    int top = -1, bottom = -1, left = a.Width(), right = -1;
    const size_t bytes = size_t(a.Width()) * sizeof(TRGB);
    for (int y = 0; y < a.Height(); ++y) {
        const TRGB *ra = a.Row24(y), *rb = b.Row24(y);
        if (std::memcmp(ra, rb, bytes) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        int x = 0;
        while (ra[x] == rb[x])
            ++x;
        left = std::min(left, x);
        int e = a.Width() - 1;
        while (ra[e] == rb[e])
            --e;
        right = std::max(right, e);
    }
    if (top < 0)
        return false;
    return right - left + 1 > 12 || bottom - top + 1 > 40;
}
