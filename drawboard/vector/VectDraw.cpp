#include "drawboard/vector/VectDraw.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "drawboard/vector/LogFontQt.h"
#include "drawboard/vector/VectGeometry.h"
#include "drawboard/vector/VectMeasure.h"

void DrawGrip(TGdiCanvas &c, const TVectGrip &g, int gripSize)
{
    const int x = g.x, y = g.y;
    switch (g.style) {
    case 0:
    case 2:
        c.SetPen(g.style == 0 ? kPxBlack : kPxWhite);
        c.SetBrush(g.style == 0 ? kPxWhite : kPxBlack, 0);
        c.Rectangle(x - 4, y - 4, x + 4, y + 4);
        break;
    case 1:
        c.SetPen(kPxBlack);
        c.Polyline({{x, y - gripSize}, {x + gripSize, y}, {x, y + gripSize}, {x - gripSize, y}, {x, y - gripSize}});
        break;
    default:
        c.SetPen(kPxBlack);
        c.SetBrush(0x00FF00, 0);
        c.Polygon({{x, y - 4}, {x + 4, y}, {x, y + 4}, {x - 4, y}});
        break;
    }
}

void DrawSelectionGrips(TGdiCanvas &canvas, const TVectLayer &layer)
{
    for (const TVectGrip &g : layer.SelectionGrips())
        DrawGrip(canvas, g, layer.GripSize);
}

namespace {

QFont SizedFont(const TLogFont &lf, double scale)
{
    TLogFont f = lf;
    f.Height = -std::max(3, PxRound(std::fabs(double(lf.Height)) / scale));
    f.Escapement = 0;
    return LogFontToQFont(f);
}

void ExtendBy(TPxVRect &r, double x, double y, int margin)
{
    ExtendRectToPoint(r, PxRound(x - margin), PxRound(y - margin));
    ExtendRectToPoint(r, PxRound(x + margin), PxRound(y + margin));
}

} // namespace

void DrawRuler(TGdiCanvas &c, const TVectLayer &layer, TPxVPoint p1, TPxVPoint p2, const TLogFont &font,
               TPxVRect &drawn, double scale, int rulerType, int penWidth, int color, int unit)
{
    if (p1 == p2 || !(scale > 0))
        return;
    c.SetPen(color, penWidth, psSolid);
    c.SetFont(SizedFont(font, scale), color);
    c.MoveTo(p1.x, p1.y);
    c.LineTo(p2.x, p2.y);
    ExtendRectToPoint(drawn, p1.x, p1.y);
    ExtendRectToPoint(drawn, p2.x, p2.y);
    const double dx = double(p2.x) - p1.x, dy = double(p2.y) - p1.y;
    const double len = std::hypot(dx, dy);
    const double ux0 = dx / len, uy0 = dy / len; // along the line
    const double nx = -uy0, ny = ux0;            // across it
    const int textH = c.TextExtent("0").height();
    if (rulerType == 0) {
        double ux, uy;
        layer.UnitSizes(ux, uy, unit);
        // A tenth of a unit in canvas pixels along each axis.
        const double sx = 1 / (ux * 10 * scale), sy = 1 / (uy * 10 * scale);
        const double step = std::hypot(ux0 * sx, uy0 * sy);
        if (!(step > 0) || len / step > 200000)
            return;
        for (long k = 0; k * step < len; ++k) {
            const double px = p1.x + ux0 * step * k, py = p1.y + uy0 * step * k;
            const double t = (k % 10 == 0 ? 12 : k % 5 == 0 ? 8 : 6) / scale;
            const int ax = PxRound(px + nx * t / 2), ay = PxRound(py + ny * t / 2);
            const int bx = PxRound(px - nx * t / 2), by = PxRound(py - ny * t / 2);
            if (!PointInCornerRect(PxRound(px), PxRound(py), p1.x, p1.y, p2.x, p2.y))
                continue;
            c.MoveTo(ax, ay);
            c.LineTo(bx, by);
            ExtendRectToPoint(drawn, ax, ay);
            ExtendRectToPoint(drawn, bx, by);
            if (k % 10 == 0) {
                const std::string num = std::to_string(k / 10);
                const QSize ext = c.TextExtent(num);
                const double tx = px + nx * 2 * textH, ty = py + ny * 2 * textH + 20;
                c.TextOut(PxRound(tx - ext.width() / 2.0), PxRound(ty - ext.height() / 2.0), num);
                ExtendBy(drawn, tx, ty, 15 + std::max(ext.width(), ext.height()));
            }
        }
        return;
    }
    const double bar = 9 / scale / 2;
    for (const TPxVPoint &p : {p1, p2}) {
        const int ax = PxRound(p.x + nx * bar), ay = PxRound(p.y + ny * bar);
        const int bx = PxRound(p.x - nx * bar), by = PxRound(p.y - ny * bar);
        c.MoveTo(ax, ay);
        c.LineTo(bx, by);
        ExtendRectToPoint(drawn, ax, ay);
        ExtendRectToPoint(drawn, bx, by);
    }
    double ux, uy;
    layer.UnitSizes(ux, uy, unit);
    std::string text = RulerLabel(p1, p2, ux, uy, scale, unit, layer.FloatPrecision(), layer.FloatDigits());
    if (rulerType == 1)
        text = " " + text;
    else if (rulerType == 3)
        text += " ";
    const QSize ext = c.TextExtent(text);
    const double dir = LineDirection(p1, p2);
    const int esc = PxRound(dir * 1800 / std::numbers::pi);
    // Start of the text along the line: at P1, centred, or ending at P2.
    double along = 0;
    if (rulerType == 2)
        along = (len - ext.width()) / 2;
    else if (rulerType == 3)
        along = len - ext.width();
    const double tx = p1.x + ux0 * along, ty = p1.y + uy0 * along;
    c.TextOut(PxRound(tx), PxRound(ty), text, esc);
    for (double a : {0.0, double(ext.width())})
        for (double b : {0.0, double(ext.height())})
            ExtendBy(drawn, tx + ux0 * a - nx * b, ty + uy0 * a - ny * b, 15);
}

void DrawAngle(TGdiCanvas &c, const TVectLayer &layer, const TPxVPoint *pts, double scale, int setCount,
               TPxVRect &drawn, int penWidth, int color)
{
    if (setCount < 1 || !(scale > 0))
        return;
    setCount = std::min(setCount, 3);
    c.SetPen(color, penWidth, psSolid);
    TLogFont lf = TVectLayer::DefaultLogFont();
    lf.Height = -std::max(3, PxRound(10 / scale));
    c.SetFont(LogFontToQFont(lf), color);
    c.MoveTo(pts[0].x, pts[0].y);
    ExtendRectToPoint(drawn, pts[0].x, pts[0].y);
    for (int k = 1; k < setCount; ++k) {
        c.LineTo(pts[k].x, pts[k].y);
        ExtendRectToPoint(drawn, pts[k].x, pts[k].y);
    }
    if (setCount < 3)
        return;
    const TPxVPoint p0 = pts[0], m = pts[1], p2 = pts[2];
    const std::string text = AngleLabel(p0, m, p2, layer.FloatPrecision(), layer.FloatDigits());
    c.TextOut(m.x, m.y, text);
    const QSize ext = c.TextExtent(text);
    ExtendRectToPoint(drawn, m.x + ext.width(), m.y + ext.height());
    const int r = std::min(PxRound(PointDistance(m.x, m.y, p0.x, p0.y)) / 4,
                           PxRound(PointDistance(m.x, m.y, p2.x, p2.y)) / 4);
    if (r > 0) {
        c.Arc(m.x - r, m.y - r, m.x + r, m.y + r, p0.x, p0.y, p2.x, p2.y);
        ExtendRectToPoint(drawn, m.x - r, m.y - r);
        ExtendRectToPoint(drawn, m.x + r, m.y + r);
    }
}

QFont MeasureHintFont()
{
    TLogFont lf = TVectLayer::DefaultLogFont();
    lf.Weight = 700;
    return LogFontToQFont(lf);
}

TPxVPoint DrawSavedHintBox(TGdiCanvas &c, int x, int y, int clientWidth, int clientHeight, const std::string &text)
{
    c.SetFont(MeasureHintFont(), kPxBlack);
    const QSize ext = c.TextExtent(text);
    const int w = ext.width(), h = ext.height();
    x = std::min(std::max(x, 0), clientWidth - w - 13);
    y = std::min(std::max(y, 0), clientHeight - h - 13);
    c.FillRect(x + 6, y + 6, x + w + 12, y + h + 12, kHintBrushColor);
    c.SetPen(kPxWhite);
    c.MoveTo(x + 6, y + h + 11);
    c.LineTo(x + 6, y + 6);
    c.LineTo(x + w + 11, y + 6);
    c.SetPen(kHintGrey);
    c.LineTo(x + w + 11, y + h + 11);
    c.LineTo(x + 6, y + h + 11);
    c.TextOut(x + 9, y + 9, text);
    return {x, y};
}
