#include "capture/PxRegion.h"

#include <algorithm>
#include <cmath>

using x11::TPoint;
using x11::TRect;

void TPxRegion::Normalize(TSpans &s)
{
    std::sort(s.begin(), s.end());
    TSpans out;
    for (auto sp : s) {
        if (sp.first >= sp.second)
            continue;
        if (!out.empty() && sp.first <= out.back().second)
            out.back().second = std::max(out.back().second, sp.second);
        else
            out.push_back(sp);
    }
    s.swap(out);
}

void TPxRegion::Trim()
{
    size_t first = 0;
    while (first < Rows_.size() && Rows_[first].empty())
        ++first;
    size_t last = Rows_.size();
    while (last > first && Rows_[last - 1].empty())
        --last;
    if (first == last) {
        Rows_.clear();
        Top_ = 0;
        return;
    }
    Rows_ = std::vector<TSpans>(Rows_.begin() + long(first), Rows_.begin() + long(last));
    Top_ += int(first);
}

TPxRegion TPxRegion::FromRect(const TRect &r)
{
    TPxRegion g;
    if (r.IsEmpty())
        return g;
    g.Top_ = r.Top;
    g.Rows_.assign(size_t(r.Height()), TSpans{{r.Left, r.Right}});
    return g;
}

TPxRegion TPxRegion::FromRects(const std::vector<TRect> &rects)
{
    TPxRegion g;
    for (const TRect &r : rects)
        g.Unite(FromRect(r));
    return g;
}

TPxRegion TPxRegion::RoundRect(const TRect &r, int ew, int eh)
{
    TPxRegion g;
    if (r.IsEmpty())
        return g;
    const double rx = std::min(ew, r.Width()) / 2.0, ry = std::min(eh, r.Height()) / 2.0;
    g.Top_ = r.Top;
    g.Rows_.resize(size_t(r.Height()));
    for (int y = r.Top; y < r.Bottom; ++y) {
        double cy = y + 0.5;
        // Distance into the corner band, from the nearer of top and bottom.
        double dy = 0;
        if (cy < r.Top + ry)
            dy = r.Top + ry - cy;
        else if (cy > r.Bottom - ry)
            dy = cy - (r.Bottom - ry);
        double inset = 0;
        if (dy > 0 && ry > 0) {
            double t = dy / ry;
            inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - t * t));
        }
        int x0 = r.Left + int(std::lround(inset)), x1 = r.Right - int(std::lround(inset));
        if (x0 < x1)
            g.Rows_[size_t(y - r.Top)].push_back({x0, x1});
    }
    g.Trim();
    return g;
}

TPxRegion TPxRegion::Polygon(const std::vector<TPoint> &pts)
{
    TPxRegion g;
    if (pts.size() < 3)
        return g;
    int top = pts[0].Y, bottom = pts[0].Y;
    for (const TPoint &p : pts) {
        top = std::min(top, p.Y);
        bottom = std::max(bottom, p.Y);
    }
    g.Top_ = top;
    g.Rows_.resize(size_t(bottom - top + 1));
    struct TCross {
        double X;
        int Dir;
    };
    std::vector<TCross> xs;
    for (int y = top; y <= bottom; ++y) {
        const double cy = y + 0.5;
        xs.clear();
        for (size_t i = 0; i < pts.size(); ++i) {
            TPoint a = pts[i], b = pts[(i + 1) % pts.size()];
            if (a.Y == b.Y)
                continue;
            int dir = b.Y > a.Y ? 1 : -1;
            double ylo = std::min(a.Y, b.Y), yhi = std::max(a.Y, b.Y);
            if (cy < ylo || cy >= yhi)
                continue;
            xs.push_back({a.X + (cy - a.Y) * double(b.X - a.X) / double(b.Y - a.Y), dir});
        }
        std::sort(xs.begin(), xs.end(), [](const TCross &l, const TCross &r) { return l.X < r.X; });
        int wind = 0;
        TSpans &row = g.Rows_[size_t(y - top)];
        for (size_t i = 0; i + 1 < xs.size(); ++i) {
            wind += xs[i].Dir;
            if (wind != 0) {
                // Pixels whose centres lie between the two crossings.
                int x0 = int(std::ceil(xs[i].X - 0.5)), x1 = int(std::ceil(xs[i + 1].X - 0.5));
                row.push_back({x0, x1});
            }
        }
        Normalize(row);
    }
    g.Trim();
    return g;
}

TRect TPxRegion::Bounds() const
{
    if (Rows_.empty())
        return {};
    int l = INT32_MAX, r = INT32_MIN;
    for (const TSpans &s : Rows_)
        if (!s.empty()) {
            l = std::min(l, s.front().first);
            r = std::max(r, s.back().second);
        }
    return {l, Top_, r, Top_ + int(Rows_.size())};
}

bool TPxRegion::Contains(int x, int y) const
{
    if (y < Top_ || y >= Top_ + int(Rows_.size()))
        return false;
    for (auto [x0, x1] : Rows_[size_t(y - Top_)])
        if (x >= x0 && x < x1)
            return true;
    return false;
}

void TPxRegion::Offset(int dx, int dy)
{
    if (Rows_.empty())
        return;
    Top_ += dy;
    for (TSpans &s : Rows_)
        for (auto &sp : s) {
            sp.first += dx;
            sp.second += dx;
        }
}

void TPxRegion::Unite(const TPxRegion &o)
{
    if (o.Rows_.empty())
        return;
    if (Rows_.empty()) {
        *this = o;
        return;
    }
    int top = std::min(Top_, o.Top_);
    int bottom = std::max(Top_ + int(Rows_.size()), o.Top_ + int(o.Rows_.size()));
    std::vector<TSpans> rows(size_t(bottom - top));
    for (size_t i = 0; i < Rows_.size(); ++i)
        rows[size_t(Top_ - top) + i] = Rows_[i];
    for (size_t i = 0; i < o.Rows_.size(); ++i) {
        TSpans &d = rows[size_t(o.Top_ - top) + i];
        d.insert(d.end(), o.Rows_[i].begin(), o.Rows_[i].end());
        Normalize(d);
    }
    Top_ = top;
    Rows_.swap(rows);
    Trim();
}

void TPxRegion::Clip(const TRect &r)
{
    if (Rows_.empty())
        return;
    if (r.IsEmpty()) {
        *this = TPxRegion();
        return;
    }
    for (size_t i = 0; i < Rows_.size(); ++i) {
        int y = Top_ + int(i);
        TSpans &s = Rows_[i];
        if (y < r.Top || y >= r.Bottom) {
            s.clear();
            continue;
        }
        for (auto &sp : s) {
            sp.first = std::max(sp.first, r.Left);
            sp.second = std::min(sp.second, r.Right);
        }
        Normalize(s);
    }
    Trim();
}

TPxRegion::TSpans TPxRegion::IntersectSpans(const TSpans &a, const TSpans &b)
{
    TSpans out;
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const int x0 = std::max(a[i].first, b[j].first), x1 = std::min(a[i].second, b[j].second);
        if (x0 < x1)
            out.push_back({x0, x1});
        if (a[i].second < b[j].second)
            ++i;
        else
            ++j;
    }
    return out;
}

TPxRegion::TSpans TPxRegion::SubtractSpans(const TSpans &a, const TSpans &b)
{
    TSpans out;
    size_t j = 0;
    for (auto [x0, x1] : a) {
        while (j < b.size() && b[j].second <= x0)
            ++j;
        int from = x0;
        for (size_t k = j; k < b.size() && b[k].first < x1; ++k) {
            if (b[k].first > from)
                out.push_back({from, b[k].first});
            from = std::max(from, b[k].second);
        }
        if (from < x1)
            out.push_back({from, x1});
    }
    return out;
}

const TPxRegion::TSpans *TPxRegion::RowAt(int y) const
{
    if (y < Top_ || y >= Top_ + int(Rows_.size()))
        return nullptr;
    return &Rows_[size_t(y - Top_)];
}

void TPxRegion::Intersect(const TPxRegion &o)
{
    for (size_t i = 0; i < Rows_.size(); ++i) {
        const TSpans *b = o.RowAt(Top_ + int(i));
        Rows_[i] = b ? IntersectSpans(Rows_[i], *b) : TSpans{};
    }
    Trim();
}

void TPxRegion::Subtract(const TPxRegion &o)
{
    for (size_t i = 0; i < Rows_.size(); ++i)
        if (const TSpans *b = o.RowAt(Top_ + int(i)))
            Rows_[i] = SubtractSpans(Rows_[i], *b);
    Trim();
}

TPxRegion TPxRegion::Frame(int width, int height) const
{
    TPxRegion inner = *this;
    for (auto [dx, dy] : {std::pair{width, 0}, std::pair{-width, 0}, std::pair{0, height}, std::pair{0, -height}}) {
        TPxRegion shifted = *this;
        shifted.Offset(dx, dy);
        inner.Intersect(shifted);
    }
    TPxRegion frame = *this;
    frame.Subtract(inner);
    return frame;
}

std::vector<TRect> TPxRegion::Rects() const
{
    std::vector<TRect> out;
    size_t i = 0;
    while (i < Rows_.size()) {
        size_t j = i + 1;
        while (j < Rows_.size() && Rows_[j] == Rows_[i])
            ++j;
        for (auto [x0, x1] : Rows_[i])
            out.push_back({x0, Top_ + int(i), x1, Top_ + int(j)});
        i = j;
    }
    return out;
}

bool TPxRegion::CopyThrough(const TPxBitmap &source, TPxBitmap &target) const
{
    if (source.PixelFormat() != px24bit || target.PixelFormat() != px24bit)
        return false;
    const int w = std::min(source.Width(), target.Width());
    const int h = std::min(source.Height(), target.Height());
    for (size_t i = 0; i < Rows_.size(); ++i) {
        int y = Top_ + int(i);
        if (y < 0 || y >= h)
            continue;
        const TRGB *s = source.Row24(y);
        TRGB *d = target.Row24(y);
        for (auto [x0, x1] : Rows_[i]) {
            x0 = std::max(x0, 0);
            x1 = std::min(x1, w);
            if (x0 < x1)
                std::copy(s + x0, s + x1, d + x0);
        }
    }
    return true;
}
