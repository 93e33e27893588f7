#include "drawboard/vector/VectCallout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drawboard/vector/VectGeometry.h"

namespace {

struct TPointerRef {
    int32_t &X, &Y, &Side;
    double &From, &To;
    bool &Fixed;
};

TPointerRef Ref(TPxVObject &o, int which)
{
    if (which == 0)
        return {o.TailX, o.TailY, o.TailSide, o.TailBaseFrom, o.TailBaseTo, o.TailBaseFixed};
    return {o.Tail2X, o.Tail2Y, o.Tail2Side, o.Tail2BaseFrom, o.Tail2BaseTo, o.Tail2BaseFixed};
}

int W(const TPxVObject &o) { return int(std::llabs((long long)o.X2 - o.X1)); }
int H(const TPxVObject &o) { return int(std::llabs((long long)o.Y2 - o.Y1)); }
int Left(const TPxVObject &o) { return std::min(o.X1, o.X2); }
int Top(const TPxVObject &o) { return std::min(o.Y1, o.Y2); }

void HalfWidths(int len, int &c, int &b)
{
    static const int table[8][2] = {{9, 9}, {8, 9}, {8, 8}, {7, 8}, {7, 7}, {6, 7}, {6, 6}, {5, 6}};
    const int row = std::min(7, (len - 50) / 10);
    c = table[row][0];
    b = table[row][1];
}

} // namespace

bool TipInside(int w, int h, int tx, int ty)
{
    return tx >= -1 && tx <= w + 1 && ty >= -1 && ty <= h + 1;
}

bool PointerTipInside(const TPxVObject &o, int which)
{
    return which == 0 ? TipInside(W(o), H(o), o.TailX, o.TailY) : TipInside(W(o), H(o), o.Tail2X, o.Tail2Y);
}

bool PointerShows(const TPxVObject &o, int which)
{
    if (which == 1 && !o.Tail2Enabled)
        return false;
    return !PointerTipInside(o, which);
}

TPxVPoint PointerTip(const TPxVObject &o, int which)
{
    const int tx = which == 0 ? o.TailX : o.Tail2X, ty = which == 0 ? o.TailY : o.Tail2Y;
    return {Left(o) + tx, Top(o) + ty};
}

void BasePoints(const TPxVObject &o, int which, TPxVPoint &start, TPxVPoint &end)
{
    const int side = which == 0 ? o.TailSide : o.Tail2Side;
    const double from = which == 0 ? o.TailBaseFrom : o.Tail2BaseFrom;
    const double to = which == 0 ? o.TailBaseTo : o.Tail2BaseTo;
    const int l = Left(o), t = Top(o), w = W(o), h = H(o);
    switch (side) {
    case 1:
    case 2: {
        const int y = side == 1 ? t : std::max(o.Y1, o.Y2);
        start = {l + PxRound(w * from / 100), y};
        end = {l + PxRound(w * to / 100), y};
        break;
    }
    case 3:
    case 4: {
        const int x = side == 3 ? l : std::max(o.X1, o.X2);
        start = {x, t + PxRound(h * from / 100)};
        end = {x, t + PxRound(h * to / 100)};
        break;
    }
    default:
        start = end = {0, 0};
    }
}

void PlacePointerBase(TPxVObject &o, int which)
{
    const int w = W(o), h = H(o);
    TPointerRef me = Ref(o, which);
    TPointerRef other = Ref(o, 1 - which);
    const bool otherShows = which == 0 ? (o.Tail2Enabled && !PointerTipInside(o, 1)) : !PointerTipInside(o, 0);
    const int n = otherShows ? other.Side : 0;
    if (TipInside(w, h, me.X, me.Y))
        return;
    const long long tx = me.X, ty = me.Y;
    int s = 0;
    if (ty <= 0) {
        if (tx < 2 * ty)
            s = 3;
        else if (tx - w > 2 * std::llabs(ty))
            s = 4;
        else
            s = 1;
    } else if (ty >= h) {
        if (tx < -2 * (ty - h))
            s = 3;
        else if (tx - w > 2 * (ty - h))
            s = 4;
        else
            s = 2;
    } else {
        if (tx <= 0)
            s = 3;
        else if (tx >= w)
            s = 4;
    }
    if (s == me.Side && me.Fixed)
        return;
    const bool changed = s != me.Side;
    me.Side = s;
    me.Fixed = false;
    if (s == 0)
        return;

    const long long len = (s == 1 || s == 2) ? w : h;
    const long long t = (s == 1 || s == 2) ? tx : ty;
    long long j = 0;
    switch (s) {
    case 1: j = std::llabs(ty); break;
    case 2: j = ty - h; break;
    case 3: j = std::llabs(tx); break;
    case 4: j = tx - w; break;
    }
    int a = 0;
    if (!changed) {
        if (me.To <= 60 && (t >= len || (t > len / 2 && len / 4 > j)))
            a = 2;
        else if (me.From >= 40 && (t <= 0 || (t < len / 2 && len / 4 > j)))
            a = 1;
    } else {
        a = t > len / 2 ? 2 : 1;
    }
    if (a == 0)
        return;
    if (len < 30) {
        me.From = 40;
        me.To = 60;
    } else if (len < 50) {
        me.From = a == 1 ? 30 : 50;
        me.To = a == 1 ? 50 : 70;
    } else {
        int c, b;
        HalfWidths(int(len), c, b);
        const double centre = a == 1 ? 25 : 75;
        me.From = centre - c;
        me.To = centre + b;
        const bool sameStart =
            which == 0 ? me.From == other.From : std::fabs(me.From - other.From) < 5;
        if (n == s && sameStart) {
            if (other.From > 50)
                me.From = std::max(0.0, me.From - (c + b + 5));
            else
                me.From = std::min(100.0, me.From + (c + b + 5));
            me.To = std::min(100.0, me.From + c + b);
        }
    }
    // A hidden other tip under this base is moved away so that its grip stays reachable.
    const bool otherHidden = n == 0 && (which == 1 || o.Tail2Enabled);
    if (!otherHidden)
        return;
    bool onEdge = false;
    switch (s) {
    case 1: onEdge = std::llabs((long long)other.Y - 1) <= 1; break;
    case 2: onEdge = std::llabs((long long)other.Y - h) <= 1; break;
    case 3: onEdge = std::llabs((long long)other.X - 1) <= 1; break;
    case 4: onEdge = std::llabs((long long)other.X - w) <= 1; break;
    }
    if (!onEdge)
        return;
    int32_t &along = (s == 1 || s == 2) ? other.X : other.Y;
    const long long lo = PxRound(len * me.From / 100) - 5, hi = PxRound(len * me.To / 100) + 5;
    if (along < lo || along > hi)
        return;
    const int moved = PxRound(len * (me.To >= 60 ? 0.25 : 0.75));
    along = int32_t(std::clamp<long long>(moved, 0, len));
}

void SnapTipToEdge(TPxVObject &o, int which)
{
    const int w = W(o), h = H(o);
    TPointerRef p = Ref(o, which);
    if (!TipInside(w, h, p.X, p.Y))
        return;
    const long long top = p.Y, bottom = (long long)h - p.Y, left = p.X, right = (long long)w - p.X;
    const long long m = std::min({top, bottom, left, right});
    if (m == top)
        p.Y = 0;
    else if (m == bottom)
        p.Y = h;
    else if (m == left)
        p.X = 0;
    else
        p.X = w;
}

bool IsCallout(const TPxVObject &o)
{
    return (o.Kind == vokMEMO && o.BrushStyle == 0) || (o.Kind == vokBOX && o.BoxMarker == kMemoBoxMarker);
}

TPxVRect CalloutRect(const TPxVObject &o)
{
    TPxVRect r{Left(o), Top(o), std::max(o.X1, o.X2), std::max(o.Y1, o.Y2)};
    if (!IsCallout(o))
        return r;
    const TPxVPoint t1 = PointerTip(o, 0);
    ExtendRectToPoint(r, t1.x, t1.y);
    if (o.Tail2Enabled) {
        const TPxVPoint t2 = PointerTip(o, 1);
        ExtendRectToPoint(r, t2.x, t2.y);
    }
    return r;
}

void DragPointerTip(TPxVObject &o, int which, int dx, int dy)
{
    TPointerRef p = Ref(o, which);
    p.X += dx;
    p.Y += dy;
    PlacePointerBase(o, which);
    if (PointerTipInside(o, which))
        p.Fixed = false;
}

void DragPointerBaseStart(TPxVObject &o, int which, int mx, int my)
{
    TPointerRef p = Ref(o, which);
    TPxVPoint s0, e0;
    BasePoints(o, which, s0, e0);
    double v;
    if ((p.Side == 1 || p.Side == 2) && W(o) > 0)
        v = double(mx - Left(o)) / W(o) * 100;
    else if ((p.Side == 3 || p.Side == 4) && H(o) > 0)
        v = double(my - Top(o)) / H(o) * 100;
    else
        return;
    p.From = std::min(std::max(v, 0.0), p.To - 2);
    TPxVPoint s1, e1;
    BasePoints(o, which, s1, e1);
    if (!(s1 == s0))
        p.Fixed = true;
}

void DragPointerBaseEnd(TPxVObject &o, int which, int mx, int my)
{
    TPointerRef p = Ref(o, which);
    TPxVPoint s0, e0;
    BasePoints(o, which, s0, e0);
    double v;
    if ((p.Side == 1 || p.Side == 2) && W(o) > 0)
        v = double(mx - Left(o)) / W(o) * 100;
    else if ((p.Side == 3 || p.Side == 4) && H(o) > 0)
        v = double(my - Top(o)) / H(o) * 100;
    else
        return;
    p.To = std::min(std::max(v, p.From + 2), 100.0);
    TPxVPoint s1, e1;
    BasePoints(o, which, s1, e1);
    if (!(e1 == e0))
        p.Fixed = true;
    PlacePointerBase(o, which);
}

void SetMemoBounds(TPxVObject &o, int x1, int y1, int x2, int y2)
{
    enum Edge { Free, TopE, BottomE, LeftE, RightE };
    const int w = W(o), h = H(o);
    const int oldLeft = Left(o), oldTop = Top(o);
    Edge edge[2] = {Free, Free};
    double ratio[2] = {0, 0};
    const int count = o.Tail2Enabled ? 2 : 1;
    for (int k = 0; k < count; ++k) {
        TPointerRef p = Ref(o, k);
        const long long tx = p.X, ty = p.Y;
        if (ty >= -1 && ty <= 1 && tx >= 0 && tx <= w) {
            edge[k] = TopE;
            ratio[k] = w == 0 ? 0 : double(tx) / w;
        } else if (ty >= h - 1 && ty <= h + 1 && tx >= 0 && tx <= w) {
            edge[k] = BottomE;
            ratio[k] = w == 0 ? 0 : double(tx) / w;
        } else if (tx >= -1 && tx <= 1 && ty >= 0 && ty <= h) {
            edge[k] = LeftE;
            ratio[k] = h == 0 ? 0 : double(ty) / h;
        } else if (tx >= w - 1 && tx <= w + 1 && ty >= 0 && ty <= h) {
            edge[k] = RightE;
            ratio[k] = h == 0 ? 0 : double(ty) / h;
        }
    }
    o.X1 = x1;
    o.Y1 = y1;
    o.X2 = x2;
    o.Y2 = y2;
    const int nw = W(o), nh = H(o);
    for (int k = 0; k < count; ++k) {
        TPointerRef p = Ref(o, k);
        auto along = [&](int32_t &v, int len) {
            if (ratio[k] != 0)
                v = int32_t(std::clamp(PxRound(ratio[k] * len), 0, len));
        };
        switch (edge[k]) {
        case Free:
            p.X += oldLeft - Left(o);
            p.Y += oldTop - Top(o);
            SnapTipToEdge(o, k);
            break;
        case TopE: p.Y = 0; along(p.X, nw); break;
        case BottomE: p.Y = nh; along(p.X, nw); break;
        case LeftE: p.X = 0; along(p.Y, nh); break;
        case RightE: p.X = nw; along(p.Y, nh); break;
        }
        PlacePointerBase(o, k);
    }
}

bool PointOnPointer(const TPxVObject &o, int which, int x, int y)
{
    if (!PointerShows(o, which))
        return false;
    const TPxVPoint tip = PointerTip(o, which);
    TPxVPoint s, e;
    BasePoints(o, which, s, e);
    if (PointInTriangle(x, y, tip.x, tip.y, s.x, s.y, e.x, e.y))
        return true;
    return DistanceToLineInBox(x, y, tip.x, tip.y, s.x, s.y) <= 3 ||
           DistanceToLineInBox(x, y, tip.x, tip.y, e.x, e.y) <= 3;
}
