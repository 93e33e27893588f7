#include "drawboard/vector/VectRender.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "drawboard/vector/LogFontQt.h"
#include "drawboard/vector/VectCallout.h"
#include "drawboard/vector/VectDraw.h"
#include "drawboard/vector/VectGeometry.h"
#include "drawboard/vector/VectTextDraw.h"
#include "platform/bitmap/qt/PxBitmapQt.h"

double TVectDrawContext::G() const
{
    const double g = ViewMode && View ? View->ZoomFactor() : 1.0;
    return Scale > 1 ? g * Scale : g;
}

int TVectDrawContext::LX(int x) const
{
    const long long v = ViewMode && View ? View->XBmp2Scr(x) : x;
    return PxSat32(v * Scale);
}

int TVectDrawContext::LY(int y) const
{
    const long long v = ViewMode && View ? View->YBmp2Scr(y) : y;
    return PxSat32(v * Scale);
}

int GridOffset(const TPxVObject &o, double percent)
{
    const bool lineLike = o.Kind == vokLINE || (o.Kind == vokBOX && !o.HighlightLayer) || o.Kind == vokPOLYLINE ||
                          o.Kind == vokMEMO;
    if (percent == 400) {
        if (lineLike)
            return o.PenWidth % 2 == 0 ? 0 : 2;
        if (o.Kind == vokELLIPSE)
            return (o.PenWidth % 2 != 0 || o.PenWidth < 2) ? 1 : 3;
        if (o.Kind == vokTEXT)
            return 2;
        return 0;
    }
    if (percent == 200)
        return (lineLike || o.Kind == vokELLIPSE || o.Kind == vokTEXT) ? 1 : 0;
    return 0;
}

int ZoomedPenWidth(const TVectLayer &layer, const TPxVObject &o, double g)
{
    if (!layer.ZoomObjectsWidth)
        return o.PenWidth;
    return int(std::ceil(std::max(o.PenWidth * g, 1.0)));
}

void DrawLineWithArrow(TGdiCanvas &c, int x1, int y1, int x2, int y2, int ends, int width, double g, TPxVRect &rect)
{
    ExtendRectToPoint(rect, x1, y1);
    ExtendRectToPoint(rect, x2, y2);
    if (ends == 0 || (x1 == x2 && y1 == y2)) {
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
        return;
    }
    double q, r, s;
    switch (std::max(width, 1)) {
    case 1: q = 3; r = 18; s = 15; break;
    case 2: q = 5; r = 19; s = 16; break;
    case 3: q = 6; r = 26; s = 22; break;
    case 4: q = 8; r = 33; s = 26; break;
    default: q = width + 3; r = 2.0 * width + 23; s = 2.0 * width + 16; break;
    }
    q = std::trunc(q * g);
    r = std::trunc(r * g);
    s = std::trunc(s * g);
    const double a = std::atan2(double(y2) - y1, double(x2) - x1);
    const double ca = std::cos(a), sa = std::sin(a);
    auto at = [&](double back, double side) {
        return QPoint(x2 + int(std::trunc(-back * ca - side * sa)), y2 + int(std::trunc(-back * sa + side * ca)));
    };
    const QPoint b1 = at(r, q), b2 = at(r, -q), notch = at(s, 0), tip(x2, y2);
    // The shaft stops at the notch and is solid whatever the pen's style; the head is
    // filled in the pen's colour.
    const int color = c.PenColor(), penWidth = c.PenWidth(), style = c.PenStyle();
    c.SetPen(color, penWidth, psSolid);
    c.MoveTo(x1, y1);
    c.LineTo(notch.x(), notch.y());
    for (const QPoint &p : {b1, b2, notch})
        ExtendRectToPoint(rect, p.x(), p.y());
    c.SetBrush(color, 0);
    c.SetPen(color, g > 1 ? 2 : 1, psSolid);
    c.Polygon({b1, notch, b2, tip});
    c.SetPen(color, penWidth, style);
}

void AndFillRect(QImage &img, int x1, int y1, int x2, int y2, int color)
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, img.width() - 1);
    y2 = std::min(y2, img.height() - 1);
    if (x1 > x2 || y1 > y2)
        return;
    if (img.format() == QImage::Format_Grayscale8 || img.format() == QImage::Format_Indexed8) {
        for (int y = y1; y <= y2; ++y)
            std::fill(img.scanLine(y) + x1, img.scanLine(y) + x2 + 1, uint8_t(color & 0xFF));
        return;
    }
    const QRgb mask = qRgb(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF) | 0xFF000000u;
    for (int y = y1; y <= y2; ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = x1; x <= x2; ++x)
            row[x] &= mask;
    }
}

void GetPolylineScale(const TPxVObject &o, double &sx, double &sy)
{
    const double pw = double(o.PointsBox.x2) - o.PointsBox.x1, ph = double(o.PointsBox.y2) - o.PointsBox.y1;
    sx = pw == 0 ? 1.0 : (double(o.X2) - o.X1) / pw;
    sy = ph == 0 ? 1.0 : (double(o.Y2) - o.Y1) / ph;
}

void NormalizePolyline(TPxVObject &o)
{
    if (o.Points.empty())
        return;
    double sx, sy;
    GetPolylineScale(o, sx, sy);
    long long x1 = 1000000, y1 = 1000000, x2 = -1000000, y2 = -1000000;
    long long px1 = 1000000, py1 = 1000000, px2 = -1000000, py2 = -1000000;
    for (const TPxVPoint &p : o.Points) {
        const long long x = PxRound((double(p.x) - o.PointsBox.x1) * sx) + (long long)o.X1;
        const long long y = PxRound((double(p.y) - o.PointsBox.y1) * sy) + (long long)o.Y1;
        x1 = std::min(x1, x); x2 = std::max(x2, x);
        y1 = std::min(y1, y); y2 = std::max(y2, y);
        px1 = std::min<long long>(px1, p.x); px2 = std::max<long long>(px2, p.x);
        py1 = std::min<long long>(py1, p.y); py2 = std::max<long long>(py2, p.y);
    }
    o.X1 = PxSat32(x1); o.Y1 = PxSat32(y1); o.X2 = PxSat32(x2); o.Y2 = PxSat32(y2);
    o.PointsBox = {PxSat32(px1), PxSat32(py1), PxSat32(px2), PxSat32(py2)};
}

namespace {

int SlotOf(const TVectLayer &layer, const TPxVObject &o)
{
    for (int slot : layer.DrawOrder())
        if (layer.Obj(slot) == &o)
            return slot;
    return -1;
}

void DrawPointers(TGdiCanvas &c, const TPxVObject &o, const TVectDrawContext &ctx, double g, int d)
{
    const int o1 = (!ctx.Antialias && g >= 2) ? int(g) : 1;
    int m;
    if (o.StyleText == "Round")
        m = o1 * 11;
    else if (o.PenWidth <= 0)
        m = 0;
    else if (o.PenWidth == 1)
        m = o1 > 1 ? 2 : 0;
    else if (o.PenWidth == 2)
        m = o1 > 1 ? 4 : 0;
    else if (o.PenWidth == 3)
        m = o1 > 1 ? 2 * o1 : 0;
    else
        m = (o.PenWidth - 2) * o1;
    const int S = ctx.Scale;
    const int xs = std::min(ctx.LX(o.X1), ctx.LX(o.X2)), xe = std::max(ctx.LX(o.X1), ctx.LX(o.X2));
    const int ys = std::min(ctx.LY(o.Y1), ctx.LY(o.Y2)), ye = std::max(ctx.LY(o.Y1), ctx.LY(o.Y2));
    for (int which = 0; which < 2; ++which) {
        if (!PointerShows(o, which))
            continue;
        TPxVPoint b1p, b2p;
        BasePoints(o, which, b1p, b2p);
        int bx1 = ctx.LX(b1p.x), by1 = ctx.LY(b1p.y), bx2 = ctx.LX(b2p.x), by2 = ctx.LY(b2p.y);
        const TPxVPoint tipB = PointerTip(o, which);
        const QPoint T(ctx.LX(tipB.x), ctx.LY(tipB.y));
        const int side = which == 0 ? o.TailSide : o.Tail2Side;
        QPoint A, B, C, D;
        if (side == 1 || side == 2) {
            bx1 = std::max(xs + m * S, bx1);
            bx2 = std::max(bx1, std::min(xe - m * S, bx2));
            bx1 = std::clamp(bx1, xs, xe);
            bx2 = std::clamp(bx2, xs, xe);
            by1 = by2 = side == 1 ? ys : ye;
            A = QPoint(std::max(xs, bx1 - 2 * S), by1);
            D = QPoint(std::min(xe, bx2 + 2 * S), by2);
            const int half = (ye - ys) / 2 * (side == 1 ? 1 : -1);
            if (m == 0 && A.x() == bx1)
                A.ry() += half;
            if (m == 0 && D.x() == bx2)
                D.ry() += half;
        } else if (side == 3 || side == 4) {
            by1 = std::max(ys + m * S, by1);
            by2 = std::max(by1, std::min(ye - m * S, by2));
            by1 = std::clamp(by1, ys, ye);
            by2 = std::clamp(by2, ys, ye);
            bx1 = bx2 = side == 3 ? xs : xe;
            A = QPoint(bx1, std::max(ys, by1 - 2 * S));
            D = QPoint(bx2, std::min(ye, by2 + 2 * S));
            const int half = (xe - xs) / 2 * (side == 3 ? 1 : -1);
            if (m == 0 && A.y() == by1)
                A.rx() += half;
            if (m == 0 && D.y() == by2)
                D.rx() += half;
        } else {
            continue;
        }
        B = QPoint(bx1, by1);
        C = QPoint(bx2, by2);
        const QPoint off(d, d);
        c.SetPen(o.BrushColor, 1);
        c.SetBrush(o.BrushColor, 0);
        c.Polygon({B + off, T + off, C + off});
        c.SetPen(o.PenWidth == 0 ? o.BrushColor : o.PenColor, std::max(1, int(std::ceil(o.PenWidth * g))));
        c.Polyline({A + off, B + off, T + off, C + off, D + off});
    }
}

// The one-line text: turned by its escapement, or laid along its path.
void DrawLineText(TGdiCanvas &c, TVectLayer &layer, TPxVObject &o, int index, int x1, int y1, int x2, int y2, double g)
{
    if (!o.Text || o.Text->empty())
        return;
    if (index == layer.EditedObject) {
        c.SetBrush(0, 1);
        c.Rectangle(x1 - 1, y1 - 1, x2 + 2, y2 + 2); // the edit shows the text
        return;
    }
    TLogFont lf = o.LogFont.value_or(TVectLayer::DefaultLogFont());
    const int esc = lf.Escapement;
    lf.Height = lf.Height == 0 ? y2 - y1 : int(std::trunc(g * lf.Height));
    if (lf.Height == 0)
        lf.Height = -1;
    lf.Escapement = 0;
    c.SetFont(LogFontToQFont(lf), o.PenColor);
    const std::string &text = *o.Text;
    if (o.CurvePoints.empty()) {
        const double a = esc / 10.0 * std::numbers::pi / 180;
        const QSize ext = c.TextExtent(text);
        const double tw = ext.width(), th = ext.height(), h = y2 - y1, w = x2 - x1;
        const int v = int(std::floor(std::trunc(h - std::cos(a) * th + std::sin(a) * tw) / 2));
        int hoff = 0;
        switch (o.TextAlign) {
        case 0: hoff = std::abs(int(std::trunc(th * std::sin(a)))); break;
        case 1: hoff = int(std::trunc(w - tw * std::cos(a))); break;
        case 2:
        case 3: hoff = int(std::floor(std::trunc(w - tw * std::cos(a) - th * std::sin(a)) / 2)); break;
        default: break;
        }
        c.Rectangle(x1, y1, x2 + 1, y2 + 1);
        QPainter &p = c.Painter();
        p.save();
        p.setClipRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)), QPoint(std::max(x1, x2), std::max(y1, y2))));
        c.TextOut(x1 + hoff, y1 + v, text, esc);
        p.restore();
        return;
    }
    // Along the path: whole characters at equal steps; a flat path or a step of 0 draws
    // nothing rather than dividing by zero.
    std::vector<std::pair<size_t, size_t>> chars;
    for (size_t i = 0; i < text.size();) {
        const size_t n = std::min(Utf8SeqLen(uint8_t(text[i])), text.size() - i);
        chars.push_back({i, n});
        i += n;
    }
    const double w = x2 - x1, h = y2 - y1;
    std::vector<std::pair<double, double>> pts;
    for (const TPxVPointF &pt : o.CurvePoints)
        pts.push_back({pt.x * w, pt.y * h});
    double length = 0;
    for (size_t k = 1; k < pts.size(); ++k)
        length += std::hypot(pts[k].first - pts[k - 1].first, pts[k].second - pts[k - 1].second);
    const double step = std::trunc(length / double(chars.size()));
    if (!(step > 0) || pts.size() < 2)
        return;
    size_t next = 0;
    double t = 0;
    double cx = pts[0].first, cy = pts[0].second;
    for (size_t k = 1; k < pts.size() && next < chars.size(); ++k) {
        const double ex = pts[k].first, ey = pts[k].second;
        t += std::hypot(ex - pts[k - 1].first, ey - pts[k - 1].second);
        while (t >= step && next < chars.size()) {
            const double f = t > 0 ? step / t : 0;
            const double nx = cx + (ex - cx) * f, ny = cy + (ey - cy) * f;
            const double dx = nx - cx, dy = ny - cy;
            int angle;
            if (o.CurveCharAngle != -10)
                angle = o.CurveCharAngle;
            else if (std::fabs(dx) < 0.01)
                angle = dy > 0 ? 2700 : 900;
            else
                angle = int(std::trunc(std::atan(-dy / dx) * 1800 / std::numbers::pi + (dx < 0 ? 1800 : 0) + 0.5));
            const std::string ch = text.substr(chars[next].first, chars[next].second);
            const int px = x1 + int(std::trunc(cx)), py = y1 + int(std::trunc(cy));
            c.TextOut(px, py, ch, angle, true);
            const QSize ext = c.TextExtent(ch);
            ExtendRectToPoint(o.DrawnRect, px - ext.width(), py - ext.height());
            ExtendRectToPoint(o.DrawnRect, px + ext.width(), py + ext.height());
            cx = nx;
            cy = ny;
            t -= step;
            ++next;
        }
        cx = ex;
        cy = ey;
    }
}

bool DrawKind(TGdiCanvas &c, TVectLayer &layer, TPxVObject &o, const TVectDrawContext &ctx)
{
    const double g = ctx.G();
    int x1 = ctx.LX(o.X1), y1 = ctx.LY(o.Y1), x2 = ctx.LX(o.X2), y2 = ctx.LY(o.Y2);
    const int x2p = ctx.LX(PxSat32((long long)o.X2 + 1)), y2p = ctx.LY(PxSat32((long long)o.Y2 + 1));
    if (o.Kind == vokBOX && o.HighlightLayer)
        o.PenWidth = 1;
    const int w = ZoomedPenWidth(layer, o, g);
    if (o.Kind == vokBITMAP && layer.ZoomObjectsWidth && g != 1) {
        x2 = x2p - 1;
        y2 = y2p - 1;
    }
    c.SetPen(o.PenColor, w, o.PenStyle);
    o.DrawnRect = {2000000000, 2000000000, -2000000000, -2000000000};
    o.DrawnPenWidth = w;
    if (!(o.Options & pxvoVisible))
        return false;
    if (ctx.ViewMode && ctx.View) {
        const TPxVRect vis = ctx.View->VisibleBitmapRect();
        const int vl = ctx.LX(vis.x1), vt = ctx.LY(vis.y1), vr = ctx.LX(vis.x2 + 1), vb = ctx.LY(vis.y2 + 1);
        bool meets = CornerRectsIntersect(x1, y1, x2, y2, vl, vt, vr, vb);
        if (!meets && IsCallout(o)) {
            const TPxVRect cr = CalloutRect(o);
            meets = CornerRectsIntersect(ctx.LX(cr.x1), ctx.LY(cr.y1), ctx.LX(cr.x2), ctx.LY(cr.y2), vl, vt, vr, vb);
        }
        if (!meets)
            return false;
    }
    const int d = GridOffset(o, g * 100);
    auto brush = [&] { c.SetBrush(o.BrushColor, o.BrushStyle); };
    switch (o.Kind) {
    case vokLINE:
    case vokLINELABEL:
        DrawLineWithArrow(c, x1 + d, y1 + d, x2 + d, y2 + d, o.LineEnds, o.PenWidth, g, o.DrawnRect);
        break;
    case vokBOX: {
        brush();
        ExtendRectToPoint(o.DrawnRect, x1, y1);
        ExtendRectToPoint(o.DrawnRect, x2, y2);
        if (o.PenWidth == 0)
            c.SetPen(o.BrushColor, w, o.PenStyle);
        const int xs = std::min(x1, x2), xe = std::max(x1, x2), ys = std::min(y1, y2), ye = std::max(y1, y2);
        if (o.HighlightLayer) {
            if (ctx.MaskPass)
                c.FillRect(xs, ys, xe, ye, o.BrushColor); // the grey of the opacity
            else if (QImage *img = dynamic_cast<QImage *>(c.Painter().device()))
                AndFillRect(*img, xs - ctx.OriginX, ys - ctx.OriginY, xe - 1 - ctx.OriginX, ye - 1 - ctx.OriginY,
                            o.BrushColor);
        } else if (o.StyleText != "Round") {
            c.Rectangle(xs + d, ys + d, xe + d + 1, ye + d + 1);
        } else {
            const int e = PxRound(22 * g);
            c.RoundRect(xs + d, ys + d, xe + d + 1, ye + d + 1, e, e);
        }
        if (o.BoxMarker == kMemoBoxMarker)
            DrawPointers(c, o, ctx, g, d);
        break;
    }
    case vokELLIPSE: {
        brush();
        ExtendRectToPoint(o.DrawnRect, x1, y1);
        ExtendRectToPoint(o.DrawnRect, x2, y2);
        if (o.PenStyle == psClear)
            c.SetPen(o.BrushColor, std::max(1, int(g)), psSolid);
        if (g == 4.0)
            c.Ellipse(x1 + d, y1 + d, x2 + d - 2, y2 + d - 2);
        else if (o.PenWidth % 2 == 0 && o.PenWidth >= 2)
            c.Ellipse(x1 + d, y1 + d, x2 + d + 1, y2 + d + 1);
        else
            c.Ellipse(x1 + d, y1 + d, x2 + d, y2 + d);
        break;
    }
    case vokARC: {
        brush();
        const double rx = (double(x2) - x1) / 2, ry = (double(y2) - y1) / 2;
        const int sx = x1 + int(std::trunc(rx + std::cos(o.ArcStart) * rx));
        const int sy = y1 + int(std::trunc(ry + std::sin(o.ArcStart) * ry));
        const int ex = x1 + int(std::trunc(rx + std::cos(o.ArcEnd) * rx));
        const int ey = y1 + int(std::trunc(ry + std::sin(o.ArcEnd) * ry));
        c.Arc(x1, y1, x2 + 1, y2 + 1, sx, sy, ex, ey);
        ExtendRectToPoint(o.DrawnRect, x1, y1);
        ExtendRectToPoint(o.DrawnRect, x2, y2);
        break;
    }
    case vokBITMAP: {
        brush();
        ExtendRectToPoint(o.DrawnRect, x1, y1);
        ExtendRectToPoint(o.DrawnRect, x2, y2);
        const TPxBitmap *bmp = layer.BitmapAt(o.BitmapIndex);
        if (!bmp) {
            c.MoveTo(x1, y1);
            c.LineTo(x2, y2);
            c.MoveTo(x2, y1);
            c.LineTo(x1, y2);
            c.Rectangle(x1, y1, x2 + 1, y2 + 1);
            break;
        }
        const int xs = std::min(x1, x2), xe = std::max(x1, x2), ys = std::min(y1, y2), ye = std::max(y1, y2);
        QPainter &p = c.Painter();
        p.save();
        const bool smooth = layer.BitmapResampleFilter() != rfNone || (ctx.Antialias && g <= 1);
        p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        p.setOpacity(std::clamp(o.Alpha, 0, 255) / 255.0);
        if (ctx.MaskPass) {
            // The opacity mask of a bitmap is its own alpha times the object's.
            QImage a(bmp->Width(), bmp->Height(), QImage::Format_RGB32);
            const TPxMask *m = bmp->AlphaChannelPtr();
            for (int y = 0; y < a.height(); ++y) {
                QRgb *row = reinterpret_cast<QRgb *>(a.scanLine(y));
                for (int x = 0; x < a.width(); ++x) {
                    const int v = m ? m->At(x, y) : 255;
                    row[x] = qRgb(v, v, v);
                }
            }
            p.drawImage(QRect(xs, ys, xe - xs + 1, ye - ys + 1), a);
        } else {
            p.drawImage(QRect(xs, ys, xe - xs + 1, ye - ys + 1), PxToQImage(*bmp));
        }
        p.restore();
        if (o.BitmapFrame) {
            c.SetPen(o.PenColor, 1);
            for (int k = 0; k < w && xs + k <= xe - k && ys + k <= ye - k; ++k) {
                c.SetBrush(0, 1);
                c.Rectangle(xs + k, ys + k, xe - k + 1, ye - k + 1);
            }
        }
        break;
    }
    case vokTEXT:
    case vokMEMO: {
        brush();
        ExtendRectToPoint(o.DrawnRect, x1, y1);
        ExtendRectToPoint(o.DrawnRect, x2, y2);
        if (o.Kind == vokMEMO && !layer.LayeredDrawing) {
            // Drawn straight, a memo brings its own box; layered, the renderer gives it one.
            const int xs = std::min(x1, x2), xe = std::max(x1, x2), ys = std::min(y1, y2), ye = std::max(y1, y2);
            c.SetPen(o.TextBorderColor, w, o.TextBorderStyle);
            if (o.BrushStyle == 0 || o.TextBorderStyle != psClear)
                c.Rectangle(xs + d, ys + d, xe + d + 1, ye + d + 1);
            if (o.BrushStyle == 0) {
                TPxVObject box = o;
                box.PenColor = o.TextBorderColor;
                DrawPointers(c, box, ctx, g, d);
            }
        }
        if (o.Kind == vokMEMO && &o == layer.Obj(layer.EditedObject) && layer.EditedObject >= 0) {
            // The editor shows the text being edited.
        } else if (o.Kind == vokMEMO) {
            const int f = (o.TextBorderStyle == 0 && o.PenWidth > 0) ? o.PenWidth : 0;
            const int m = PxRound(g * (f + 5));
            DrawMemoText(c, o, std::min(x1, x2) + m, std::min(y1, y2) + m, g, ctx.MaskPass, o.PenColor);
        } else {
            DrawLineText(c, layer, o, SlotOf(layer, o), x1, y1, x2, y2, g);
        }
        break;
    }
    case vokRULER: {
        brush();
        const TLogFont f = o.LogFont.value_or(TVectLayer::DefaultLogFont());
        DrawRuler(c, layer, {x1, y1}, {x2, y2}, f, o.DrawnRect, 1 / g, o.RulerType, w, o.PenColor, o.RulerUnit);
        break;
    }
    case vokANGLE: {
        brush();
        TPxVPoint pts[3];
        int set = 0;
        for (const TPxVPoint &p : o.AnglePoints) {
            if (p.x == kPxVUnsetPoint)
                break;
            pts[set++] = {ctx.LX(p.x), ctx.LY(p.y)};
        }
        if (set == 0)
            return true;
        DrawAngle(c, layer, pts, 1 / g, set, o.DrawnRect, w, o.PenColor);
        break;
    }
    case vokPOLYLINE: {
        if ((o.PointsBox.x1 == o.PointsBox.x2 && o.PointsBox.y1 == o.PointsBox.y2) || o.Points.empty())
            return true;
        double sx, sy;
        GetPolylineScale(o, sx, sy);
        std::vector<QPoint> pts;
        pts.reserve(o.Points.size());
        for (const TPxVPoint &p : o.Points)
            pts.emplace_back(ctx.LX(PxSat32(PxRound((double(p.x) - o.PointsBox.x1) * sx) + (long long)o.X1)) + d,
                             ctx.LY(PxSat32(PxRound((double(p.y) - o.PointsBox.y1) * sy) + (long long)o.Y1)) + d);
        if (pts.size() >= 2)
            pts[0] = pts[1];
        c.SetAndMode(!ctx.MaskPass && !ctx.CopyStrokes);
        if (o.PolylineClosed) {
            brush();
            c.Polygon(pts);
        } else {
            c.Polyline(pts);
        }
        c.SetAndMode(false);
        o.ScreenPoints.resize(pts.size());
        for (size_t k = 0; k < pts.size(); ++k)
            o.ScreenPoints[k] = {(pts[k].x() - d) / ctx.Scale, (pts[k].y() - d) / ctx.Scale};
        ExtendRectToPoint(o.DrawnRect, x1, y1);
        ExtendRectToPoint(o.DrawnRect, x2, y2);
        break;
    }
    default:
        return false;
    }
    return true;
}

} // namespace

bool DrawVectObject(TGdiCanvas &c, TVectLayer &layer, int index, const TVectDrawContext &ctx)
{
    TPxVObject *o = layer.Obj(index);
    if (!o)
        return false;
    c.Painter().save();
    bool drawn = false;
    try {
        drawn = DrawKind(c, layer, *o, ctx);
    } catch (const std::exception &) {
        drawn = false;
    }
    c.Painter().restore();
    return drawn;
}

void DrawPolylineVertexMarkers(TGdiCanvas &c, const TVectLayer &layer)
{
    if (layer.SelectionCount() != 1)
        return;
    const TPxVObject *o = layer.Obj(layer.GetSelectedObject(0));
    if (!o || o->Kind != vokPOLYLINE)
        return;
    QPainter &p = c.Painter();
    p.save();
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::red);
    for (const TPxVPoint &pt : o->ScreenPoints)
        p.drawEllipse(QRect(pt.x - 3, pt.y - 3, 6, 6));
    p.restore();
}
