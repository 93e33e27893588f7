// Grips, hit testing and grip dragging of the vector layer.
#include <algorithm>
#include <climits>
#include <cmath>

#include "drawboard/vector/VectCallout.h"
#include "drawboard/vector/VectGeometry.h"
#include "drawboard/vector/VectLayer.h"

namespace {


struct TGripPoint {
    int code;
    TPxVPoint p; // picture pixels
};

// The grips of an object in the order GripAtPoint tries them, in picture pixels.
std::vector<TGripPoint> GripPoints(const TPxVObject &o)
{
    std::vector<TGripPoint> g;
    const int mx = int(((long long)o.X1 + o.X2) / 2), my = int(((long long)o.Y1 + o.Y2) / 2);
    g.push_back({1, {o.X1, o.Y1}});
    g.push_back({2, {o.X2, o.Y2}});
    if (!PxVIsLineKind(o.Kind)) {
        g.push_back({4, {o.X2, o.Y1}});
        g.push_back({5, {o.X1, o.Y2}});
        g.push_back({6, {o.X1, my}});
        g.push_back({7, {o.X2, my}});
        g.push_back({8, {mx, o.Y1}});
        g.push_back({9, {mx, o.Y2}});
    }
    if (o.Kind == vokMEMO && o.BrushStyle == 0) {
        TPxVPoint s, e;
        if (!PointerTipInside(o, 0)) {
            BasePoints(o, 0, s, e);
            g.push_back({11, s});
            g.push_back({12, e});
        }
        if (o.Tail2Enabled && !PointerTipInside(o, 1)) {
            BasePoints(o, 1, s, e);
            g.push_back({14, s});
            g.push_back({15, e});
        }
        g.push_back({10, PointerTip(o, 0)});
        if (o.Tail2Enabled)
            g.push_back({13, PointerTip(o, 1)});
    }
    return g;
}

} // namespace

TPxVRect TVectLayer::ScreenBox(const TPxVObject &o) const
{
    const int ax = View_->XBmp2Scr(o.X1), ay = View_->YBmp2Scr(o.Y1);
    const int bx = View_->XBmp2Scr(o.X2), by = View_->YBmp2Scr(o.Y2);
    return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

bool TVectLayer::ScreenBoxVisible(const TPxVObject &o) const
{
    const TPxVRect vis = View_->VisibleBitmapRect();
    if (vis.x2 < vis.x1 || vis.y2 < vis.y1)
        return false;
    const int l = View_->XBmp2Scr(vis.x1), t = View_->YBmp2Scr(vis.y1);
    const int r = View_->XBmp2Scr(vis.x2 + 1) - 1, b = View_->YBmp2Scr(vis.y2 + 1) - 1;
    const TPxVRect s = ScreenBox(o);
    if (CornerRectsIntersect(s.x1, s.y1, s.x2, s.y2, l, t, r, b))
        return true;
    if (!IsCallout(o) || o.Kind != vokMEMO)
        return false;
    const TPxVRect c = CalloutRect(o);
    return CornerRectsIntersect(View_->XBmp2Scr(c.x1), View_->YBmp2Scr(c.y1), View_->XBmp2Scr(c.x2),
                                View_->YBmp2Scr(c.y2), l, t, r, b);
}

std::vector<TVectGrip> TVectLayer::SelectionGrips() const
{
    std::vector<TVectGrip> out;
    auto scr = [&](TPxVPoint p, int style) { out.push_back({View_->XBmp2Scr(p.x), View_->YBmp2Scr(p.y), style}); };
    for (int slot : Selection_) {
        const TPxVObject &o = Slots_[size_t(slot)].Rec;
        if (!ScreenBoxVisible(o))
            continue;
        if (o.Kind == vokANGLE) {
            for (const TPxVPoint &p : o.AnglePoints)
                if (p.x != kPxVUnsetPoint)
                    scr(p, 0);
        } else {
            const int style = (o.Kind == vokMEMO && o.TextAutoSize && o.BoxMarker > 0) ? 2 : 0;
            for (const TGripPoint &g : GripPoints(o)) {
                if (g.code <= 9)
                    scr(g.p, style);
                else
                    scr(g.p, g.code >= 13 ? 4 : 3);
            }
        }
        if (CenterMark) {
            const TPxVRect s = ScreenBox(o);
            out.push_back({int(((long long)s.x1 + s.x2) / 2), int(((long long)s.y1 + s.y2) / 2), 1});
        }
    }
    return out;
}

int TVectLayer::GripAtPoint(int x, int y, int &grip) const
{
    grip = 0;
    for (size_t n = 0; n < Selection_.size(); ++n) {
        const TPxVObject &o = Slots_[size_t(Selection_[n])].Rec;
        if (!ScreenBoxVisible(o))
            continue;
        const int reach = GripSize + (o.Kind == vokMEMO ? 2 : 1);
        auto catches = [&](TPxVPoint p) {
            const long long gx = View_->XBmp2Scr(p.x), gy = View_->YBmp2Scr(p.y);
            return x >= gx - reach && x < gx + reach && y >= gy - reach && y < gy + reach;
        };
        const std::vector<TGripPoint> g = GripPoints(o);
        int found = 0;
        if (catches(g[0].p))
            found = 1;
        else if (catches(g[1].p))
            found = 2;
        else if (!CenterMark) {
            const double d = ObjectDistance(Selection_[n], View_->XScr2Bmp(x), View_->YScr2Bmp(y));
            if (d >= 0 && d < 1)
                found = 3;
        }
        for (size_t k = 2; k < g.size(); ++k)
            if (catches(g[k].p))
                found = g[k].code;
        if (found == 0)
            continue;
        if (o.Kind == vokANGLE || !(o.Options & pxvoSizeable))
            found = 3;
        grip = found;
        return int(n);
    }
    return kPxVNone;
}

int TVectLayer::GripCodeAtPoint(int x, int y) const
{
    int grip;
    GripAtPoint(x, y, grip);
    return grip;
}

double TVectLayer::ObjectDistance(int i, int bx, int by) const
{
    const TPxVObject *po = Obj(i);
    if (!po)
        return -1;
    const TPxVObject &o = *po;
    switch (o.Kind) {
    case vokLINE:
    case vokLINELABEL: {
        double d = DistanceToSegment(bx, by, o.X1, o.Y1, o.X2, o.Y2);
        if (o.PenWidth > 1)
            d = o.PenWidth / 2.0 > d ? 0 : d - o.PenWidth / 2.0;
        return std::max(0.0, d - 2);
    }
    case vokRULER:
        return DistanceToSegment(bx, by, o.X1, o.Y1, o.X2, o.Y2);
    case vokELLIPSE: {
        const bool filled = o.BrushStyle != 1;
        const double d = DistanceToEllipse(bx, by, {o.X1, o.Y1, o.X2, o.Y2}, filled);
        return filled ? d : std::max(0.0, d - 3);
    }
    case vokARC:
        return DistanceToEllipse(bx, by, {o.X1, o.Y1, o.X2, o.Y2}, false);
    case vokPOLYLINE: {
        const double pw = double(o.PointsBox.x2) - o.PointsBox.x1, ph = double(o.PointsBox.y2) - o.PointsBox.y1;
        const double sx = pw == 0 ? 1 : (double(o.X2) - o.X1) / pw;
        const double sy = ph == 0 ? 1 : (double(o.Y2) - o.Y1) / ph;
        const double d = DistanceToPolyline(bx, by, o.Points, sx, sy, o.PointsBox.x1, o.PointsBox.y1, o.X1, o.Y1);
        return std::max(0.0, d - 4);
    }
    case vokANGLE: {
        std::vector<TPxVPoint> pts;
        for (const TPxVPoint &p : o.AnglePoints)
            if (p.x != kPxVUnsetPoint)
                pts.push_back(p);
        return DistanceToPolyline(bx, by, pts, 1, 1, 0, 0, 0, 0);
    }
    case vokBOX:
    case vokBITMAP:
    case vokTEXT:
    case vokMEMO: {
        int x1 = o.X1, y1 = o.Y1, x2 = o.X2, y2 = o.Y2;
        if ((o.Kind == vokBOX || o.Kind == vokMEMO) && o.PenWidth == 0 && x1 < x2 && y1 < y2) {
            --x2;
            --y2;
        }
        const bool solidInside = o.Kind != vokBOX || o.BrushStyle != 1;
        double d;
        if (solidInside && PointInCornerRect(bx, by, x1, y1, x2, y2)) {
            d = 0;
        } else {
            d = std::min({DistanceToSegment(bx, by, x1, y1, x2, y1), DistanceToSegment(bx, by, x2, y1, x2, y2),
                          DistanceToSegment(bx, by, x2, y2, x1, y2), DistanceToSegment(bx, by, x1, y2, x1, y1)});
        }
        if (o.Kind == vokBOX && o.BrushStyle == 1)
            d = std::max(0.0, d - 2);
        if (o.Kind == vokMEMO && o.BrushStyle == 0 && d > 0 &&
            (PointOnPointer(o, 0, bx, by) || PointOnPointer(o, 1, bx, by)))
            d = 0;
        return d;
    }
    default:
        return -1;
    }
}

int TVectLayer::ObjectAtPoint(int bx, int by, bool selectableOnly, double &distance) const
{
    const TPxVRect vis = View_->VisibleBitmapRect();
    double best = 2147483647;
    int found = kPxVAll;
    for (auto it = Order_.rbegin(); it != Order_.rend(); ++it) {
        const TPxVObject &o = Slots_[size_t(*it)].Rec;
        if (selectableOnly && !(o.Options & pxvoSelectable))
            continue;
        const TPxVRect r = (o.Kind == vokMEMO && o.BrushStyle == 0) ? CalloutRect(o) : TPxVRect{o.X1, o.Y1, o.X2, o.Y2};
        if (!CornerRectsIntersect(r.x1, r.y1, r.x2, r.y2, vis.x1, vis.y1, vis.x2, vis.y2))
            continue;
        const double d = ObjectDistance(*it, bx, by);
        if (d >= 0 && d < best) {
            best = d;
            found = *it;
        }
    }
    distance = best;
    if (found != kPxVAll && MaxHitDistance >= 0 && best > MaxHitDistance / View_->ZoomFactor())
        return kPxVAll;
    return found;
}

int TVectLayer::ObjectAtScreenPoint(int x, int y, double &distance) const
{
    return ObjectAtPoint(View_->XScr2Bmp(x), View_->YScr2Bmp(y), false, distance);
}

void TVectLayer::MoveObject(int i, int dx, int dy)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    o->Offset(dx, dy);
}

void TVectLayer::ResizeObjectByGrip(int i, int grip, bool keep, int dx1, int dy1, int dx2, int dy2)
{
    TPxVObject *o = Obj(i);
    if (!o)
        return;
    int x1 = PxSat32((long long)o->X1 + dx1), y1 = PxSat32((long long)o->Y1 + dy1);
    int x2 = PxSat32((long long)o->X2 + dx2), y2 = PxSat32((long long)o->Y2 + dy2);
    if (keep) {
        const double newW = double(x2) - x1;
        const double sw = double(o->ResizeStartBox.x2) - o->ResizeStartBox.x1;
        const double sh = double(o->ResizeStartBox.y2) - o->ResizeStartBox.y1;
        if (newW != 0 && sw != 0 && sh != 0) {
            if (grip == 1 || grip == 4)
                y1 = PxRound(y2 - newW * sh / sw);
            else if (grip == 2 || grip == 5)
                y2 = PxRound(y1 + newW * sh / sw);
        }
    }
    SetObjectBounds(i, x1, y1, x2, y2);
}

void TVectLayer::BeginGripDrag(int x, int y, int grip)
{
    DragGrip_ = grip;
    PressX_ = x;
    PressY_ = y;
    AppliedX_ = AppliedY_ = 0;
    for (int slot : Selection_) {
        TPxVObject &o = Slots_[size_t(slot)].Rec;
        o.ResizeStartBox = {o.X1, o.Y1, o.X2, o.Y2};
    }
}

void TVectLayer::DragGripTo(int x, int y, bool ctrl, bool alt)
{
    if (DragGrip_ == 0)
        return;
    const double f = 1.0 / View_->ZoomFactor();
    int totalX = PxRound((double(x) - PressX_) * f), totalY = PxRound((double(y) - PressY_) * f);
    TPxVObject *first = Selection_.empty() ? nullptr : &Slots_[size_t(Selection_.front())].Rec;
    const bool snap = ctrl && first && PxVIsLineKind(first->Kind) && (DragGrip_ == 1 || DragGrip_ == 2);
    if (snap) {
        // The mouse is snapped about the fixed end as it shows on the screen.
        const int fx = DragGrip_ == 1 ? first->X2 : first->X1, fy = DragGrip_ == 1 ? first->Y2 : first->Y1;
        int mx = x, my = y;
        SnapLineAngle(View_->XBmp2Scr(fx), View_->YBmp2Scr(fy), mx, my);
        totalX = PxRound((double(mx) - PressX_) * f);
        totalY = PxRound((double(my) - PressY_) * f);
    }
    if (totalX != 0 || totalY != 0)
        DoBeforeVectorialChanged();
    int dx = totalX - AppliedX_, dy = totalY - AppliedY_;
    AppliedX_ = totalX;
    AppliedY_ = totalY;

    bool keep = alt || View_->AspectLocked();
    const int bmx = View_->XScr2Bmp(x), bmy = View_->YScr2Bmp(y);
    const std::vector<int> selection = Selection_;
    for (int slot : selection) {
        if (!IsLive(slot))
            continue;
        if (OnObjectMoveResize)
            OnObjectMoveResize(slot, DragGrip_, dx, dy);
        TPxVObject &o = Slots_[size_t(slot)].Rec;
        if (o.Kind == vokBITMAP && !o.HighlightLayer)
            keep = true; // and so for the rest of this step
        const int g = DragGrip_;
        if ((o.Options & pxvoSizeable) && o.Kind != vokANGLE) {
            switch (g) {
            case 1: ResizeObjectByGrip(slot, g, keep, dx, dy, 0, 0); break;
            case 2: ResizeObjectByGrip(slot, g, keep, 0, 0, dx, dy); break;
            case 4: ResizeObjectByGrip(slot, g, keep, 0, dy, dx, 0); break;
            case 5: ResizeObjectByGrip(slot, g, keep, dx, 0, 0, dy); break;
            case 6: ResizeObjectByGrip(slot, g, keep, dx, 0, 0, 0); break;
            case 7: ResizeObjectByGrip(slot, g, keep, 0, 0, dx, 0); break;
            case 8: ResizeObjectByGrip(slot, g, keep, 0, dy, 0, 0); break;
            case 9: ResizeObjectByGrip(slot, g, keep, 0, 0, 0, dy); break;
            case 10: DragPointerTip(o, 0, dx, dy); break;
            case 13: DragPointerTip(o, 1, dx, dy); break;
            case 11: DragPointerBaseStart(o, 0, bmx, bmy); break;
            case 12: DragPointerBaseEnd(o, 0, bmx, bmy); break;
            case 14: DragPointerBaseStart(o, 1, bmx, bmy); break;
            case 15: DragPointerBaseEnd(o, 1, bmx, bmy); break;
            default: break;
            }
            if (snap && slot == selection.front() && (g == 1 || g == 2)) {
                if (g == 1)
                    SnapLineAngle(o.X2, o.Y2, o.X1, o.Y1);
                else
                    SnapLineAngle(o.X1, o.Y1, o.X2, o.Y2);
            }
        }
        if ((o.Options & pxvoMovable) && g == 3) {
            bool inside = AllowMoveOutside;
            if (!inside) {
                const long long w = View_->ImageWidth(), h = View_->ImageHeight();
                long long l = w, t = h, r = 0, b = 0;
                for (int s : Selection_) {
                    const TPxVObject &q = Slots_[size_t(s)].Rec;
                    l = std::min<long long>({l, q.X1, q.X2});
                    t = std::min<long long>({t, q.Y1, q.Y2});
                    r = std::max<long long>({r, q.X1, q.X2});
                    b = std::max<long long>({b, q.Y1, q.Y2});
                }
                l += dx; r += dx; t += dy; b += dy;
                inside = l >= 0 && t >= 0 && l < w && t < h && r < w && b < h;
            }
            if (inside)
                MoveObject(slot, dx, dy);
        }
    }
    Repaint();
}

void TVectLayer::EndGripDrag()
{
    if (DragGrip_ == 0)
        return;
    for (int slot : Selection_) {
        TPxVObject &o = Slots_[size_t(slot)].Rec;
        if (!o.IsPointPair())
            o.OrderBox();
        if (o.Kind == vokMEMO) {
            SnapTipToEdge(o, 0);
            SnapTipToEdge(o, 1);
        }
    }
    DragGrip_ = 0;
    if (ChangeOpen_)
        DoVectorialChanged();
    Repaint();
}
