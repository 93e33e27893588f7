#include "view/PicSelection.h"

#include "platform/imaging/Selection.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void TPicSelection::SetImageSize(int width, int height)
{
    if (width != ImageW_ || height != ImageH_) {
        ImageW_ = std::max(0, width);
        ImageH_ = std::max(0, height);
        Clear();
    }
}

void TPicSelection::Clear()
{
    Shape_ = ssNone;
    Inverted_ = false;
    X1_ = Y1_ = SX1_ = SY1_ = 0;
    X2_ = Y2_ = SX2_ = SY2_ = -1;
    Poly_.clear();
    MaskValid_ = false;
    Mask_.Free();
}

void TPicSelection::Finish(TPicSelShape shape)
{
    Shape_ = shape;
    Inverted_ = false;
    X1_ = SX1_;
    Y1_ = SY1_;
    X2_ = SX2_;
    Y2_ = SY2_;
    MaskValid_ = false;
}

bool TPicSelection::SetRect(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    Clear();
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, ImageW_ - 1);
    y2 = std::min(y2, ImageH_ - 1);
    if (x1 > x2 || y1 > y2)
        return false;
    SX1_ = x1;
    SY1_ = y1;
    SX2_ = x2;
    SY2_ = y2;
    Finish(ssRect);
    return true;
}

bool TPicSelection::SetEllipse(int x1, int y1, int x2, int y2)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    Clear();
    EX1_ = x1;
    EY1_ = y1;
    EX2_ = x2;
    EY2_ = y2;
    SX1_ = std::max(x1, 0);
    SY1_ = std::max(y1, 0);
    SX2_ = std::min(x2, ImageW_ - 1);
    SY2_ = std::min(y2, ImageH_ - 1);
    if (SX1_ > SX2_ || SY1_ > SY2_) {
        Clear();
        return false;
    }
    Finish(ssEllipse);
    return true;
}

bool TPicSelection::SetPolygon(const std::vector<TPicPoint> &points)
{
    Clear();
    // Keep only polygons of three points or more.
    std::vector<TPicPoint> kept;
    std::vector<TPicPoint> cur;
    auto flush = [&] {
        if (cur.size() >= 3) {
            if (!kept.empty())
                kept.push_back({kPolySeparator, 0});
            kept.insert(kept.end(), cur.begin(), cur.end());
        }
        cur.clear();
    };
    for (const TPicPoint &p : points) {
        if (p.x == kPolySeparator)
            flush();
        else
            cur.push_back(p);
    }
    flush();
    if (kept.empty())
        return false;
    int x1 = kPolySeparator, y1 = kPolySeparator, x2 = -kPolySeparator, y2 = -kPolySeparator;
    for (const TPicPoint &p : kept) {
        if (p.x == kPolySeparator)
            continue;
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    SX1_ = std::max(x1, 0);
    SY1_ = std::max(y1, 0);
    SX2_ = std::min(x2, ImageW_ - 1);
    SY2_ = std::min(y2, ImageH_ - 1);
    if (SX1_ > SX2_ || SY1_ > SY2_) {
        Clear();
        return false;
    }
    Poly_ = std::move(kept);
    Finish(ssPolygon);
    return true;
}

void TPicSelection::Invert()
{
    if (!Selected())
        return;
    Inverted_ = !Inverted_;
    if (Inverted_) {
        X1_ = 0;
        Y1_ = 0;
        X2_ = ImageW_ - 1;
        Y2_ = ImageH_ - 1;
    } else {
        X1_ = SX1_;
        Y1_ = SY1_;
        X2_ = SX2_;
        Y2_ = SY2_;
    }
    MaskValid_ = false;
}

void TPicSelection::Offset(int dx, int dy)
{
    if (!Selected())
        return;
    // Keep the shape's bounds inside the picture.
    dx = std::clamp(dx, -SX1_, ImageW_ - 1 - SX2_);
    dy = std::clamp(dy, -SY1_, ImageH_ - 1 - SY2_);
    if (dx == 0 && dy == 0)
        return;
    const bool inv = Inverted_;
    switch (Shape_) {
    case ssRect:
        SetRect(SX1_ + dx, SY1_ + dy, SX2_ + dx, SY2_ + dy);
        break;
    case ssEllipse:
        SetEllipse(EX1_ + dx, EY1_ + dy, EX2_ + dx, EY2_ + dy);
        break;
    case ssPolygon: {
        std::vector<TPicPoint> pts = Poly_;
        for (TPicPoint &p : pts)
            if (p.x != kPolySeparator) {
                p.x += dx;
                p.y += dy;
            }
        SetPolygon(pts);
        break;
    }
    case ssNone:
        break;
    }
    if (inv)
        Invert();
}

bool TPicSelection::ShapeContains(int x, int y) const
{
    if (x < SX1_ || x > SX2_ || y < SY1_ || y > SY2_)
        return false;
    switch (Shape_) {
    case ssRect:
        return true;
    case ssEllipse: {
        const double rx = (EX2_ - EX1_ + 1) / 2.0, ry = (EY2_ - EY1_ + 1) / 2.0;
        const double cx = EX1_ + rx, cy = EY1_ + ry;
        const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    }
    case ssPolygon:
        return Mask().At(x, y) != 0;
    case ssNone:
        break;
    }
    return false;
}

bool TPicSelection::Contains(int x, int y) const
{
    if (!Selected() || x < 0 || y < 0 || x >= ImageW_ || y >= ImageH_)
        return false;
    if (Shape_ == ssPolygon)
        return Mask().At(x, y) != 0;
    return ShapeContains(x, y) != Inverted_;
}

namespace {

void FillPolygons(TPxMask &m, const std::vector<TPicPoint> &pts)
{
    std::vector<std::vector<TPxPoint>> polys(1);
    for (const TPicPoint &p : pts) {
        if (p.x == kPolySeparator)
            polys.emplace_back();
        else
            polys.back().push_back({p.x, p.y});
    }
    PxFillPolygons(m, polys);
}

} // namespace

const TPxMask &TPicSelection::Mask() const
{
    if (MaskValid_)
        return Mask_;
    Mask_.Allocate(ImageW_, ImageH_, 0);
    if (Selected() && ImageW_ > 0 && ImageH_ > 0) {
        if (Shape_ == ssPolygon) {
            FillPolygons(Mask_, Poly_);
        } else {
            for (int y = SY1_; y <= SY2_; ++y) {
                uint8_t *row = Mask_.Row(y);
                for (int x = SX1_; x <= SX2_; ++x)
                    row[x] = ShapeContains(x, y) ? 255 : 0;
            }
        }
        if (Inverted_)
            for (uint8_t &v : Mask_.Data)
                v = uint8_t(255 - v);
    }
    Mask_.SyncFull();
    MaskValid_ = true;
    return Mask_;
}

bool TPicSelection::MaskEmpty() const
{
    if (!Selected())
        return true;
    const TPxMask &m = Mask();
    return std::all_of(m.Data.begin(), m.Data.end(), [](uint8_t v) { return v == 0; });
}
