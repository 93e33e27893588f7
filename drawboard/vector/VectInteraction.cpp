#include "drawboard/vector/VectInteraction.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "drawboard/vector/VectCallout.h"
#include "drawboard/vector/VectGeometry.h"
#include "drawboard/vector/VectRender.h"

namespace {

// The image view's cursor numbers.
enum : int {
    kCrDefault = 0,
    kCrArrow = -2,
    kCrSizeNESW = -6,
    kCrSizeNS = -7,
    kCrSizeNWSE = -8,
    kCrSizeWE = -9,
    kCrHandPoint = -21,
    kCrSizeAll = -22,
    kCrAddPoint = 1791,
    kCrRemovePoint = 1792,
};

constexpr int kKeyEscape = 27;
constexpr int kKeyF2 = 113;

bool IsText(int kind) { return kind == vokTEXT || kind == vokMEMO; }

} // namespace

void TVectInteraction::SetVectorTool(unsigned tools)
{
    EndTextEdit();
    FinishCreation();
    if (tools == Tool_)
        return;
    static const unsigned order[] = {vtPolygonArea, vtPolylineLength, vtLine, vtLineLabel, vtBox, vtEllipse,
                                     vtBitmap, vtText, vtMemo, vtSelect, vtDragLength, vtRuler,
                                     vtPolyline, vtAngle, vtPointEdit};
    const unsigned added = tools & ~Tool_;
    unsigned picked = 0;
    for (unsigned bit : order)
        if (added & bit) {
            picked = bit;
            break;
        }
    const unsigned old = Tool_;
    if (picked) {
        if (picked != vtPolygonArea && picked != vtPolylineLength && OnViewInteractOff)
            OnViewInteractOff();
        Tool_ = picked | (tools & vtKeepBit);
    } else {
        Tool_ = tools;
    }
    L_.ResetLastMeasure();
    HintOn_ = (Tool_ & (vtPolygonArea | vtPolylineLength)) != 0;
    HintText_.clear();
    if (HintOn_)
        UpdateHint(L_.View().XBmp2Scr(L_.View().ImageWidth() / 2), L_.View().YBmp2Scr(L_.View().ImageHeight() / 2));
    if ((old | Tool_) & vtPointEdit)
        L_.Repaint();
}

void TVectInteraction::EndTextEdit()
{
    if (L_.GripDragging())
        L_.EndGripDrag();
    L_.EndTextEdit();
    if (Edited_ >= 0) {
        Edited_ = -1;
        L_.Repaint();
    }
}

void TVectInteraction::FinishCreation()
{
    if (Creating_ == vokPOLYLINE && PolySlot_ >= 0)
        FinishPolyline();
    if (AngleSlot_ >= 0) {
        // A half-placed angle is no object: it goes.
        L_.RemoveObject(AngleSlot_);
        AngleSlot_ = -1;
        AngleSet_ = 0;
        if (L_.ChangeSequenceOpen())
            L_.DoVectorialChanged();
    }
    Creating_ = 0;
    Feedback_ = TVectFeedback::None;
}

void TVectInteraction::OpenEditor(int hobj, int x, int y)
{
    L_.UnselectAllObjects();
    L_.AddToSelection(hobj);
    if (OnOpenEditor && OnOpenEditor(hobj, x, y))
        Edited_ = hobj;
}

void TVectInteraction::ClickSelect(unsigned shift, int x, int y, bool selectableOnly, bool fromPress)
{
    double d;
    const int hit = L_.ObjectAtPoint(BX(x), BY(y), selectableOnly, d);
    if (hit < 0) {
        if (!(shift & ssShift))
            L_.UnselectAllObjects();
        return;
    }
    const bool selected = L_.IsObjectSelected(hit);
    if (selected && fromPress && L_.SelectOnMouseDown) {
        DeferredSelect_ = true;
        return;
    }
    const bool add = shift & (ssShift | ssCtrl);
    if (!selected) {
        if (!add)
            L_.UnselectAllObjects();
        L_.AddToSelection(hit);
    } else if (add) {
        L_.UnselectObject(hit);
        L_.Repaint();
    } else {
        L_.UnselectAllObjects();
        L_.AddToSelection(hit);
    }
}

void TVectInteraction::SelectPress(const TVectMouse &m)
{
    if (!(m.Shift & ssDouble)) {
        int grip;
        L_.GripAtPoint(m.X, m.Y, grip);
        if ((grip == 0 || grip == 3) && L_.SelectOnMouseDown) {
            ClickSelect(m.Shift, m.X, m.Y, true, true);
            L_.GripAtPoint(m.X, m.Y, grip);
        }
        if (grip != 0)
            L_.BeginGripDrag(m.X, m.Y, grip);
        return;
    }
    double d;
    const int hit = L_.ObjectAtPoint(BX(m.X), BY(m.Y), true, d);
    if (hit < 0)
        return;
    if (L_.OnObjectDblClick)
        L_.OnObjectDblClick(hit);
    if (IsText(L_.GetObjectKind(hit)) && d == 0)
        OpenEditor(hit, m.X, m.Y);
}

void TVectInteraction::AddPolylinePoint(int slot, int bx, int by)
{
    TPxVObject *o = L_.Obj(slot);
    if (!o)
        return;
    if (!o->Points.empty() && o->Points.back() == TPxVPoint{bx, by})
        return;
    o->Points.push_back({bx, by});
    o->X1 = std::min(o->X1, bx);
    o->X2 = std::max(o->X2, bx);
    o->Y1 = std::min(o->Y1, by);
    o->Y2 = std::max(o->Y2, by);
    o->PointsBox = {o->X1, o->Y1, o->X2, o->Y2};
}

void TVectInteraction::PolylinePress(const TVectMouse &m)
{
    if (PolySlot_ < 0) {
        Creating_ = vokPOLYLINE;
        TPxVObject *t = L_.Obj(kPxVTemplate);
        t->Kind = vokPOLYLINE;
        t->X1 = t->Y1 = 1000000;
        t->X2 = t->Y2 = -1000000;
        L_.DoBeforeVectorialChanged();
        PolySlot_ = L_.AddObject(*t);
        const int bx = BX(m.X), by = BY(m.Y);
        AddPolylinePoint(PolySlot_, bx < 1 ? bx + 1 : bx - 1, by);
        AddPolylinePoint(PolySlot_, bx, by);
        LastPolyX_ = m.X;
        LastPolyY_ = m.Y;
        L_.UnselectAllObjects();
        L_.Repaint();
        return;
    }
    int x = m.X, y = m.Y;
    if (m.Shift & ssCtrl)
        SnapLineAngle(LastPolyX_, LastPolyY_, x, y);
    AddPolylinePoint(PolySlot_, BX(x), BY(y));
    LastPolyX_ = x;
    LastPolyY_ = y;
    if (m.Shift & ssDouble)
        FinishPolyline();
}

void TVectInteraction::FinishPolyline()
{
    const int slot = PolySlot_;
    PolySlot_ = -1;
    Creating_ = 0;
    Feedback_ = TVectFeedback::None;
    TPxVObject *o = L_.Obj(slot);
    if (!o)
        return;
    TPxVObject *t = L_.Obj(kPxVTemplate);
    t->X1 = o->X1;
    t->Y1 = o->Y1;
    t->X2 = o->X2;
    t->Y2 = o->Y2;
    L_.AddToSelection(slot);
    L_.DoVectorialChanged();
    if (L_.OnNewObject)
        L_.OnNewObject(slot);
    L_.Repaint();
}

void TVectInteraction::AngleClick(const TVectMouse &m)
{
    int bx = BX(m.X), by = BY(m.Y);
    if (AngleSlot_ < 0) {
        Creating_ = vokANGLE;
        TPxVObject *t = L_.Obj(kPxVTemplate);
        t->Kind = vokANGLE;
        t->AnglePoints = {TPxVPoint{bx, by}, TPxVPoint{kPxVUnsetPoint, 0}, TPxVPoint{kPxVUnsetPoint, 0}};
        t->X1 = t->Y1 = 1000000;
        t->X2 = t->Y2 = -1000000;
        L_.DoBeforeVectorialChanged();
        AngleSlot_ = L_.AddObject(*t);
        AngleSet_ = 1;
        L_.UnselectAllObjects();
        L_.Repaint();
        return;
    }
    TPxVObject *o = L_.Obj(AngleSlot_);
    if (!o) {
        AngleSlot_ = -1;
        return;
    }
    const TPxVPoint about = o->AnglePoints[size_t(AngleSet_ - 1)];
    if (m.Shift & ssCtrl)
        SnapLineAngle(about.x, about.y, bx, by);
    o->AnglePoints[size_t(AngleSet_)] = {bx, by};
    ++AngleSet_;
    if (AngleSet_ == 3) {
        const TPxVPoint p0 = o->AnglePoints[0], v = o->AnglePoints[1], p2 = o->AnglePoints[2];
        const int hw = std::abs(v.x - std::max(p0.x, p2.x)), hh = std::abs(v.y - std::max(p0.y, p2.y));
        o->X1 = v.x - hw;
        o->X2 = v.x + hw;
        o->Y1 = v.y - hh;
        o->Y2 = v.y + hh;
        TPxVObject *t = L_.Obj(kPxVTemplate);
        t->X1 = o->X1;
        t->Y1 = o->Y1;
        t->X2 = o->X2;
        t->Y2 = o->Y2;
        const int slot = AngleSlot_;
        AngleSlot_ = -1;
        AngleSet_ = 0;
        Creating_ = 0;
        L_.AddToSelection(slot);
        L_.DoVectorialChanged();
        if (L_.OnNewObject)
            L_.OnNewObject(slot);
    }
    L_.Repaint();
}

void TVectInteraction::MouseDown(const TVectMouse &m)
{
    GripAtPress_ = false;
    Moved_ = false;
    DeferredSelect_ = false;
    SkipNextMove_ = (m.Shift & ssDouble) != 0;
    if (m.Button != vbLeft && m.Button != vbRight)
        return;
    L_.EndTextEdit();
    if (Edited_ >= 0) {
        Edited_ = -1;
        L_.Repaint();
    }
    Segment_ = -1;
    Vertex_ = -1;
    PressX_ = CurX_ = LastX_ = m.X;
    PressY_ = CurY_ = LastY_ = m.Y;
    const unsigned t = Tool_ & ~vtKeepBit;
    switch (t) {
    case vtLine: Creating_ = vokLINE; break;
    case vtLineLabel: Creating_ = vokLINELABEL; break;
    case vtRuler: Creating_ = vokRULER; break;
    case vtBox: Creating_ = vokBOX; break;
    case vtEllipse: Creating_ = vokELLIPSE; break;
    case vtBitmap: Creating_ = vokBITMAP; break;
    case vtText: Creating_ = vokTEXT; break;
    case vtMemo: Creating_ = vokMEMO; break;
    case vtDragLength: Creating_ = vokLINE; break;
    case vtAngle:
        if (!(m.Shift & ssDouble))
            AngleClick(m);
        break;
    case vtPolyline:
        if (m.Button == vbLeft)
            PolylinePress(m);
        break;
    case vtPointEdit:
        if (L_.SelectionCount() == 1) {
            const TPxVObject *o = L_.Obj(L_.GetSelectedObject(0));
            if (o && o->Kind == vokPOLYLINE) {
                const auto &sp = o->ScreenPoints;
                for (size_t k = 0; k < sp.size() && Vertex_ < 0; ++k)
                    if (std::abs(sp[k].x - m.X) <= 3 && std::abs(sp[k].y - m.Y) <= 3)
                        Vertex_ = int(k);
                if (Vertex_ < 0) {
                    const size_t n = sp.size();
                    const size_t segs = o->PolylineClosed ? n : (n ? n - 1 : 0);
                    for (size_t k = 0; k < segs && Segment_ < 0; ++k) {
                        const TPxVPoint a = sp[k], b = sp[(k + 1) % n];
                        if (DistanceToSegment(m.X, m.Y, a.x, a.y, b.x, b.y) < 1.5)
                            Segment_ = int(k);
                    }
                }
            }
        }
        break;
    case vtSelect:
        SelectPress(m);
        break;
    default:
        break;
    }
    if (!(t & vtSelect) && m.Button == vbLeft && t != vtPolyline) {
        int grip;
        L_.GripAtPoint(m.X, m.Y, grip);
        if (grip != 0 && t != vtPointEdit) {
            GripAtPress_ = true;
            L_.BeginGripDrag(m.X, m.Y, grip);
        }
        if (m.Shift & ssDouble) {
            double d;
            const int hit = L_.ObjectAtPoint(BX(m.X), BY(m.Y), false, d);
            if (hit >= 0) {
                if (L_.OnObjectDblClick)
                    L_.OnObjectDblClick(hit);
                if (IsText(L_.GetObjectKind(hit)) && d == 0)
                    OpenEditor(hit, m.X, m.Y);
            }
        }
    }
}

void TVectInteraction::MouseMove(const TVectMouse &m)
{
    if (SkipNextMove_) {
        SkipNextMove_ = false;
        return;
    }
    const int prevX = LastX_, prevY = LastY_;
    LastX_ = m.X;
    LastY_ = m.Y;
    if (m.Button != 0) {
        if (m.X != PressX_ || m.Y != PressY_)
            Moved_ = true;
        if (L_.GripDragging()) {
            L_.DragGripTo(m.X, m.Y, m.Shift & ssCtrl, m.Shift & ssAlt);
            Cursor_ = GripCursor(L_.DraggedGrip());
        } else if (Creating_ == vokPOLYLINE && PolySlot_ >= 0) {
            int by = BY(m.Y);
            if (m.Shift & (ssShift | ssCtrl))
                by = BY(LastPolyY_);
            AddPolylinePoint(PolySlot_, BX(m.X), by);
            LastPolyX_ = m.X;
            LastPolyY_ = (m.Shift & (ssShift | ssCtrl)) ? LastPolyY_ : m.Y;
            L_.Repaint();
        } else if (Creating_ == vokANGLE) {
            CurX_ = m.X;
            CurY_ = m.Y;
            L_.Repaint();
        } else if (Creating_ != 0) {
            const TPxVObject *t = L_.Obj(kPxVTemplate);
            CurX_ = m.X;
            CurY_ = m.Y;
            if (!(t->Options & pxvoSizeable)) {
                PressX_ = m.X;
                PressY_ = m.Y;
            }
            switch (Creating_) {
            case vokLINE:
            case vokLINELABEL:
            case vokRULER:
                if ((m.Shift & ssCtrl) && !(Tool_ & vtDragLength))
                    SnapLineAngle(PressX_, PressY_, CurX_, CurY_);
                Feedback_ = TVectFeedback::Line;
                if (Tool_ & vtDragLength)
                    HintOn_ = true;
                break;
            case vokELLIPSE:
                if (m.Shift & ssCtrl) {
                    const int dx = m.X - PressX_, dy = m.Y - PressY_;
                    const int s = std::abs(dx) > std::abs(dy) ? dx : dy;
                    CurX_ = PressX_ + s;
                    CurY_ = PressY_ + s;
                }
                Feedback_ = TVectFeedback::Ellipse;
                break;
            default:
                Feedback_ = TVectFeedback::Rect;
                break;
            }
            if (!(t->Options & pxvoSizeable))
                Feedback_ = TVectFeedback::None;
            if (OnDragScroll)
                OnDragScroll(m.X, m.Y);
            L_.Repaint();
        } else if ((Tool_ & vtPointEdit) && Vertex_ >= 0 && L_.SelectionCount() == 1) {
            TPxVObject *o = L_.Obj(L_.GetSelectedObject(0));
            if (o && o->Kind == vokPOLYLINE && size_t(Vertex_) < o->Points.size()) {
                double sx, sy;
                GetPolylineScale(*o, sx, sy);
                const double zx = 1 / L_.View().ZoomFactor();
                o->Points[size_t(Vertex_)].x += PxRound((m.X - prevX) * zx / (sx == 0 ? 1 : sx));
                o->Points[size_t(Vertex_)].y += PxRound((m.Y - prevY) * zx / (sy == 0 ? 1 : sy));
                L_.DoBeforeVectorialChanged();
                NormalizePolyline(*o);
                L_.Repaint();
            }
        } else if ((Tool_ & vtSelect) && L_.RubberBandSelect) {
            Feedback_ = TVectFeedback::RubberBand;
            CurX_ = m.X;
            CurY_ = m.Y;
            const int ax = BX(std::min(PressX_, m.X)), ay = BY(std::min(PressY_, m.Y));
            const int bx = BX(std::max(PressX_, m.X)), by = BY(std::max(PressY_, m.Y));
            std::vector<int> keep;
            if (m.Shift & ssShift)
                keep = L_.Selection();
            auto notify = std::move(L_.OnSelectObject);
            L_.OnSelectObject = nullptr;
            L_.UnselectAllObjects();
            for (int s : keep)
                L_.AddToSelection(s);
            for (int slot : L_.DrawOrder()) {
                const TPxVObject &o = *L_.Obj(slot);
                if (std::min(o.X1, o.X2) >= ax && std::max(o.X1, o.X2) <= bx && std::min(o.Y1, o.Y2) >= ay &&
                    std::max(o.Y1, o.Y2) <= by)
                    L_.AddToSelection(slot);
            }
            L_.OnSelectObject = std::move(notify);
            if (L_.OnSelectObject)
                L_.OnSelectObject();
            L_.Repaint();
        }
    } else {
        if (Creating_ == vokPOLYLINE && PolySlot_ >= 0) {
            Feedback_ = TVectFeedback::Line;
            PressX_ = LastPolyX_;
            PressY_ = LastPolyY_;
            CurX_ = m.X;
            CurY_ = m.Y;
            if (m.Shift & ssCtrl)
                SnapLineAngle(PressX_, PressY_, CurX_, CurY_);
        } else if (Creating_ == vokANGLE) {
            CurX_ = m.X;
            CurY_ = m.Y;
            L_.Repaint();
        } else {
            double d;
            const int hit = L_.ObjectAtPoint(BX(m.X), BY(m.Y), false, d);
            if (hit >= 0 && L_.OnObjectOver)
                L_.OnObjectOver(hit);
        }
        if (Tool_ & vtPointEdit) {
            Cursor_ = kCrDefault;
            if (L_.SelectionCount() == 1)
                if (const TPxVObject *o = L_.Obj(L_.GetSelectedObject(0)); o && o->Kind == vokPOLYLINE) {
                    const auto &sp = o->ScreenPoints;
                    bool onVertex = false, onSegment = false;
                    for (size_t k = 0; k < sp.size(); ++k) {
                        if (std::abs(sp[k].x - m.X) <= 3 && std::abs(sp[k].y - m.Y) <= 3)
                            onVertex = true;
                        if (k + 1 < sp.size() &&
                            DistanceToSegment(m.X, m.Y, sp[k].x, sp[k].y, sp[k + 1].x, sp[k + 1].y) < 1.5)
                            onSegment = true;
                    }
                    Cursor_ = onVertex ? ((m.Shift & ssCtrl) ? kCrRemovePoint : kCrSizeAll)
                                       : (onSegment ? kCrAddPoint : kCrDefault);
                }
        } else if (Tool_ != 0 && !(Tool_ & vtPolyline)) {
            int grip;
            L_.GripAtPoint(m.X, m.Y, grip);
            Cursor_ = GripCursor(grip);
            if (grip == 3) {
                // Over another, unselected object the body grip does not show.
                double d;
                const int hit = L_.ObjectAtPoint(BX(m.X), BY(m.Y), false, d);
                if (hit >= 0 && !L_.IsObjectSelected(hit) && d <= 1)
                    Cursor_ = kCrArrow;
            }
        }
    }
    UpdateHint(m.X, m.Y);
}

void TVectInteraction::MouseUp(const TVectMouse &m)
{
    SkipNextMove_ = (m.Shift & ssDouble) != 0;
    if (m.Button == vbRight)
        return;
    const bool left = m.Button == vbLeft;
    if (left && Creating_ == vokPOLYLINE && PolySlot_ >= 0) {
        FinishPolyline();
        if (L_.GripDragging())
            L_.EndGripDrag();
        return;
    }
    const bool still = m.X == PressX_ && m.Y == PressY_ && !Moved_;
    if (left && Creating_ == vokBOX && still && !GripAtPress_ && L_.Obj(kPxVTemplate)->HighlightLayer) {
        Creating_ = 0;
        Feedback_ = TVectFeedback::None;
        return;
    }
    const unsigned t = Tool_ & ~vtKeepBit;
    Feedback_ = TVectFeedback::None;
    if (left && Creating_ != vokPOLYLINE && Creating_ != vokANGLE &&
        (m.X != PressX_ || m.Y != PressY_ || !(Tool_ & vtKeepBit) || t == vtSelect || t == vtPolygonArea ||
         t == vtPolylineLength)) {
        if (Edited_ >= 0)
            return;
        if (GripAtPress_ || Creating_ == 0) {
            const int grip = L_.DraggedGrip();
            const bool dragged = L_.GripDragging() && (Moved_ || grip != 3);
            if (dragged || (t != vtSelect && t != vtPointEdit) || CurX_ != PressX_ || CurY_ != PressY_) {
                if (L_.GripDragging())
                    L_.EndGripDrag();
            } else {
                if (L_.GripDragging())
                    L_.EndGripDrag();
                if (!L_.SelectOnMouseDown || DeferredSelect_)
                    ClickSelect(m.Shift, m.X, m.Y, false, false);
            }
        } else {
            CreateObject(m);
        }
        if (t == vtPointEdit && L_.SelectionCount() == 1) {
            TPxVObject *o = L_.Obj(L_.GetSelectedObject(0));
            if (o && o->Kind == vokPOLYLINE) {
                if (Vertex_ >= 0 && (m.Shift & ssCtrl) && o->Points.size() > 2 && size_t(Vertex_) < o->Points.size()) {
                    L_.DoBeforeVectorialChanged();
                    o->Points.erase(o->Points.begin() + Vertex_);
                    NormalizePolyline(*o);
                    L_.DoVectorialChanged();
                } else if (Segment_ >= 0 && size_t(Segment_) < o->Points.size()) {
                    double sx, sy;
                    GetPolylineScale(*o, sx, sy);
                    const int bx = BX(m.X), by = BY(m.Y);
                    const int px = PxRound((bx + o->PointsBox.x1 * sx - o->X1) / (sx == 0 ? 1 : sx));
                    const int py = PxRound((by + o->PointsBox.y1 * sy - o->Y1) / (sy == 0 ? 1 : sy));
                    L_.DoBeforeVectorialChanged();
                    o->Points.insert(o->Points.begin() + Segment_ + 1, TPxVPoint{px, py});
                    NormalizePolyline(*o);
                    L_.DoVectorialChanged();
                    Segment_ = -1;
                } else if (L_.ChangeSequenceOpen()) {
                    L_.DoVectorialChanged(); // a vertex was dragged
                }
            }
        }
        L_.Repaint();
        if (Creating_ != 0 && Creating_ != vokPOLYLINE && Creating_ != vokANGLE)
            Creating_ = 0;
    } else if (L_.GripDragging()) {
        L_.EndGripDrag();
    }
    if (t == vtSelect && left && L_.OnObjectClick) {
        double d;
        const int hit = L_.ObjectAtPoint(BX(m.X), BY(m.Y), false, d);
        if (hit >= 0)
            L_.OnObjectClick(hit);
    }
    Vertex_ = -1;
    UpdateHint(m.X, m.Y);
}

void TVectInteraction::CreateObject(const TVectMouse &m)
{
    TPxVObject *t = L_.Obj(kPxVTemplate);
    const bool plainBitmap = Creating_ == vokBITMAP && !t->HighlightLayer;
    const int minDrag = Creating_ == vokMEMO ? 5 : (plainBitmap ? -1 : 2);
    if (std::abs(CurX_ - PressX_) <= minDrag && std::abs(CurY_ - PressY_) <= minDrag) {
        L_.Repaint();
        return;
    }
    if (Tool_ & vtDragLength) {
        HintOn_ = false;
        if (L_.OnDragLenEnd)
            L_.OnDragLenEnd(L_.LastMeasuredValue());
        Creating_ = 0;
        return;
    }
    int x1 = BX(PressX_), y1 = BY(PressY_), x2 = BX(CurX_), y2 = BY(CurY_);
    if (CurX_ == PressX_ && CurY_ == PressY_) {
        const int w = t->X2 - t->X1, h = t->Y2 - t->Y1;
        if (L_.CenterNewObject) {
            x1 -= w / 2;
            y1 -= h / 2;
        }
        x2 = x1 + w;
        y2 = y1 + h;
    }
    t->Kind = uint8_t(Creating_);
    t->X1 = x1;
    t->Y1 = y1;
    t->X2 = x2;
    t->Y2 = y2;
    if (Creating_ == vokMEMO) {
        t->OrderBox();
        if (t->X2 - t->X1 < 10)
            t->X2 = t->X1 + 180;
        if (t->Y2 - t->Y1 < 10)
            t->Y2 = t->Y1 + 25;
    }
    if (plainBitmap) {
        const TPxBitmap *b = L_.GetObjectBitmap(kPxVTemplate);
        if (b && (b->Width() > 1 || b->Height() > 1)) {
            t->OrderBox();
            int w = std::max(3, t->X2 - t->X1 + 1), h = std::max(3, t->Y2 - t->Y1 + 1);
            if (std::abs(m.X - PressX_) > 3 || std::abs(m.Y - PressY_) > 3) {
                if ((long long)h * b->Width() < (long long)w * b->Height())
                    w = PxRound(double(b->Width()) * h / b->Height());
                else
                    h = PxRound(double(b->Height()) * w / b->Width());
            } else {
                w = b->Width();
                h = b->Height();
                t->X1 = BX(PressX_);
                t->Y1 = BY(PressY_);
            }
            t->X2 = t->X1 + w - 1;
            t->Y2 = t->Y1 + h - 1;
        }
    }
    if (Creating_ == vokMEMO) {
        const int w = std::abs(t->X2 - t->X1), h = std::abs(t->Y2 - t->Y1);
        t->TailX = std::min(w, std::max(0, PxRound(w * 0.75)));
        t->TailY = h;
        t->Tail2X = std::min(w, std::max(0, PxRound(w * 0.25)));
        t->Tail2Y = h;
        t->TailBaseFixed = t->Tail2BaseFixed = false;
        PlacePointerBase(*t, 0);
        PlacePointerBase(*t, 1);
    }
    const int kind = Creating_;
    L_.DoBeforeVectorialChanged();
    if (L_.OnBeforeNewObject)
        L_.OnBeforeNewObject(kind);
    const int slot = L_.AddObject(*t);
    L_.UnselectAllObjects();
    L_.AddToSelection(slot);
    if (L_.OnNewObject)
        L_.OnNewObject(slot);
    Creating_ = 0;
    if (L_.EditNewText && IsText(kind)) {
        if (OnOpenEditor && OnOpenEditor(slot, m.X, m.Y)) {
            Edited_ = slot;
            return; // the change sequence closes when the edit ends
        }
    }
    L_.DoVectorialChanged();
}

void TVectInteraction::KeyDown(int key, unsigned)
{
    if (key == kKeyEscape) {
        L_.EndTextEdit();
        Edited_ = -1;
    } else if (key == kKeyF2 && L_.SelectionCount() > 0) {
        const int first = L_.GetSelectedObject(0);
        if (IsText(L_.GetObjectKind(first)))
            OpenEditor(first, LastX_, LastY_);
    }
}

int TVectInteraction::GripCursor(int grip) const
{
    switch (grip) {
    case 1: case 2: return kCrSizeNWSE;
    case 4: case 5: return kCrSizeNESW;
    case 6: case 7: return kCrSizeWE;
    case 8: case 9: return kCrSizeNS;
    case 3: return kCrSizeAll;
    case 0: return kCrDefault;
    default: return kCrHandPoint;
    }
}

void TVectInteraction::UpdateHint(int x, int y)
{
    if (!HintOn_)
        return;
    double v;
    HintText_ = L_.MeasureHintText(Tool_, x, y, PressX_, PressY_, v);
}
