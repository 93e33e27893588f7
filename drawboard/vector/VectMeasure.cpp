#include "drawboard/vector/VectMeasure.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "drawboard/vector/VectGeometry.h"

const char *MeasureUnitName(int unit)
{
    static const char *const names[] = {"像素", "英寸", "km", "mt", "cm", "mm", "微米", "毫微米"};
    return unit >= 0 && unit <= kPxLastUnit ? names[unit] : names[0];
}

void MeasureUnitSizes(int unit, int dpiX, int dpiY, double scale, double &ux, double &uy)
{
    if (unit == pxuPIXELS || unit < 0 || unit > kPxLastUnit) {
        ux = uy = 1;
    } else {
        static const double per[] = {1, 1, 2.54 / 1e5, 2.54 / 100, 2.54, 2.54 * 10, 2.54 * 1e4, 2.54 * 1e7};
        ux = (dpiX > 0 ? 1.0 / dpiX : 1.0) * per[unit];
        uy = (dpiY > 0 ? 1.0 / dpiY : 1.0) * per[unit];
    }
    ux *= scale;
    uy *= scale;
}

std::string FormatFixed(double value, int precision, int digits)
{
    if (!std::isfinite(value))
        return "0";
    digits = std::clamp(digits, 0, 18);
    (void)precision; // fixed notation: the digits after the point decide
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, digits);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

double PolygonArea(const std::vector<TPxVPoint> &pts, double ux, double uy)
{
    if (pts.size() < 3)
        return 0;
    double sum = 0;
    size_t start = 0;
    auto closePoly = [&](size_t first, size_t end) { // [first, end)
        if (end <= first)
            return;
        for (size_t i = first; i < end; ++i) {
            const TPxVPoint &a = pts[i];
            const TPxVPoint &b = i + 1 < end ? pts[i + 1] : pts[first];
            sum += (double(a.x) - b.x) * (double(a.y) + b.y) * ux * uy;
        }
    };
    for (size_t i = 0; i < pts.size(); ++i)
        if (pts[i].x == 0xFFFFF) {
            closePoly(start, i);
            start = i + 1;
        }
    closePoly(start, pts.size());
    return std::fabs(sum / 2);
}

double PolylineLength(const std::vector<TPxVPoint> &pts, double ux, double uy, bool closeLast,
                      const TPxVPoint *mouse)
{
    double sum = 0;
    auto seg = [&](TPxVPoint a, TPxVPoint b) {
        sum += std::hypot(ux * (double(b.x) - a.x), uy * (double(b.y) - a.y));
    };
    size_t start = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        if (pts[i].x == 0xFFFFF) {
            if (i > start + 1)
                seg(pts[i - 1], pts[start]);
            start = i + 1;
            continue;
        }
        if (i > start)
            seg(pts[i - 1], pts[i]);
    }
    if (start < pts.size()) {
        if (closeLast && pts.size() > 2 && pts.size() - start > 2)
            seg(pts.back(), pts[start]);
        else if (!closeLast && mouse)
            seg(pts.back(), *mouse);
    }
    return sum;
}

double RulerLength(TPxVPoint p1, TPxVPoint p2, double ux, double uy, double scale)
{
    const double dx = std::fabs(double(p2.x) - p1.x + 1) * ux * scale;
    const double dy = std::fabs(double(p2.y) - p1.y + 1) * uy * scale;
    return std::sqrt(dx * dx + dy * dy);
}

std::string RulerLabel(TPxVPoint p1, TPxVPoint p2, double ux, double uy, double scale, int unit,
                       int precision, int digits)
{
    return FormatFixed(RulerLength(p1, p2, ux, uy, scale), precision, digits) + " " + MeasureUnitName(unit);
}

int AngleTurn(TPxVPoint p0, TPxVPoint p1, TPxVPoint p2)
{
    const double k = (double(p1.x) - p0.x) * (double(p2.y) - p0.y) - (double(p1.y) - p0.y) * (double(p2.x) - p0.x);
    if (k > 0)
        return 1;
    if (k < 0)
        return -1;
    const bool opposite = (double(p1.x) - p0.x) * (double(p2.x) - p0.x) < 0 ||
                          (double(p1.y) - p0.y) * (double(p2.y) - p0.y) < 0;
    if (opposite)
        return -1;
    return PointDistance(p1.x, p1.y, p0.x, p0.y) < PointDistance(p2.x, p2.y, p0.x, p0.y) ? 1 : 0;
}

double SafeArcCos(double v)
{
    if (v >= 1)
        return 0;
    if (v <= -1)
        return std::numbers::pi;
    return std::acos(v);
}

double AngleAtVertex(TPxVPoint p0, TPxVPoint p1, TPxVPoint p2)
{
    auto side = [](TPxVPoint a, TPxVPoint b) {
        const double d = PointDistance(a.x, a.y, b.x, b.y);
        return d == 0 ? 1.0 : d;
    };
    const double a = side(p2, p1), c = side(p1, p0), b = side(p2, p0);
    const double angle = SafeArcCos((a * a + c * c - b * b) / (2 * a * c));
    return AngleTurn(p0, p1, p2) == -1 ? 2 * std::numbers::pi - angle : angle;
}

std::string AngleLabel(TPxVPoint p0, TPxVPoint p1, TPxVPoint p2, int precision, int digits)
{
    return FormatFixed(AngleAtVertex(p0, p1, p2) * 180 / std::numbers::pi, precision, digits) + kDegreeSign;
}

double AngleBetweenSegments(TPxVPoint a, TPxVPoint m, TPxVPoint b)
{
    const double ax = double(a.x) - m.x, ay = double(a.y) - m.y;
    const double bx = double(b.x) - m.x, by = double(b.y) - m.y;
    const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
    if (la == 0 || lb == 0)
        return 0;
    const double c = (ax * bx + ay * by) / (la * lb);
    if (c > 1 || c < -1)
        return 0;
    return std::acos(c);
}

double LineDirection(TPxVPoint p1, TPxVPoint p2)
{
    const double a = AngleBetweenSegments({p1.x + 1, p1.y}, p1, p2);
    // Screen y grows downwards: a point below is a turn past pi.
    return p2.y > p1.y ? 2 * std::numbers::pi - a : a;
}
