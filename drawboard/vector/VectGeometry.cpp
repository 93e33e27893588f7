#include "drawboard/vector/VectGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

int PxRound(double v)
{
    if (!(v == v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= 2147483647.0)
        return 2147483647;
    if (r <= -2147483648.0)
        return int(-2147483647 - 1);
    return int(r);
}

void SnapLineAngle(int fx, int fy, int &mx, int &my)
{
    const long long e = std::llabs((long long)fx - mx);
    const long long f = std::llabs((long long)fy - my);
    if (f > e + 30) {
        mx = fx;
        return;
    }
    if (f < e - 30) {
        my = fy;
        return;
    }
    const int d = int(std::llabs(e - f));
    if (mx > fx && my > fy) { // right and below: the shorter leg grows
        if (f > e) mx += d; else my += d;
    } else if (mx < fx && my < fy) { // left and above: the longer leg shrinks
        if (f > e) my += d; else mx += d;
    } else if (mx < fx && my > fy) { // left and below
        if (f > e) mx -= d; else my += d;
    } else if (mx > fx && my < fy) { // right and above
        if (f > e) mx += d; else my -= d;
    }
}

double PointDistance(double x1, double y1, double x2, double y2)
{
    return std::hypot(x1 - x2, y1 - y2);
}

double DistanceToSegment(int px, int py, int ax, int ay, int bx, int by)
{
    if (ax == bx && ay == by)
        return PointDistance(px, py, ax, ay);
    const double dx = double(bx) - ax, dy = double(by) - ay;
    const double t = ((double(px) - ax) * dx + (double(py) - ay) * dy) / (dx * dx + dy * dy);
    auto endDistance = [&](int ex, int ey) {
        if (std::fabs(double(px) - ex) < 45001 && std::fabs(double(py) - ey) < 45001)
            return PointDistance(px, py, ex, ey);
        return 1000000.0;
    };
    if (t > 1)
        return endDistance(bx, by);
    if (t < 0)
        return endDistance(ax, ay);
    return DistanceToLine(px, py, ax, ay, bx, by);
}

double DistanceToLine(int px, int py, int ax, int ay, int bx, int by)
{
    if (ax == bx && ay == by)
        return PointDistance(px, py, ax, ay);
    const double dx = double(bx) - ax, dy = double(by) - ay;
    return std::fabs(dx * (double(ay) - py) - (double(ax) - px) * dy) / std::hypot(dx, dy);
}

double DistanceToLineInBox(int px, int py, int ax, int ay, int bx, int by)
{
    if (!PointInCornerRect(px, py, ax, ay, bx, by))
        return 99999;
    return DistanceToLine(px, py, ax, ay, bx, by);
}

double DistanceToPolyline(int px, int py, const std::vector<TPxVPoint> &points, double sx, double sy,
                          int originX, int originY, int cornerX, int cornerY)
{
    if (points.size() < 2)
        return 1000000;
    auto map = [&](const TPxVPoint &p) {
        return TPxVPoint{PxRound((double(p.x) - originX) * sx + cornerX),
                         PxRound((double(p.y) - originY) * sy + cornerY)};
    };
    double best = std::numeric_limits<double>::max();
    TPxVPoint prev = map(points[0]);
    for (size_t i = 1; i < points.size(); ++i) {
        const TPxVPoint cur = map(points[i]);
        best = std::min(best, DistanceToSegment(px, py, prev.x, prev.y, cur.x, cur.y));
        prev = cur;
    }
    return best;
}

namespace {

// Distance from (x, y), x, y >= 0, to the ellipse x^2/a^2 + y^2/b^2 = 1 with a, b > 0, by
// bisection on the parameter of the nearest point's normal (exact to double precision).
double EllipseCurveDistance(double a, double b, double x, double y)
{
    if (y == 0 && x == 0)
        return std::min(a, b);
    if (a < b) {
        std::swap(a, b);
        std::swap(x, y);
    }
    if (y > 0) {
        if (x > 0) {
            const double z0 = x / a, z1 = y / b;
            const double g = z0 * z0 + z1 * z1 - 1;
            if (g == 0)
                return 0;
            const double r0 = (a / b) * (a / b);
            const double n0 = r0 * z0;
            double s0 = z1 - 1;
            double s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1;
            double s = 0;
            for (int i = 0; i < 200; ++i) {
                s = (s0 + s1) / 2;
                if (s == s0 || s == s1)
                    break;
                const double r0s = n0 / (s + r0), r1s = z1 / (s + 1);
                const double gs = r0s * r0s + r1s * r1s - 1;
                if (gs > 0)
                    s0 = s;
                else if (gs < 0)
                    s1 = s;
                else
                    break;
            }
            const double nx = r0 * x / (s + r0), ny = y / (s + 1);
            return std::hypot(x - nx, y - ny);
        }
        return std::fabs(y - b);
    }
    // On the long axis.
    const double numer = a * x, denom = a * a - b * b;
    if (numer < denom) {
        const double xd = numer / denom;
        const double nx = a * xd, ny = b * std::sqrt(std::max(0.0, 1 - xd * xd));
        return std::hypot(x - nx, ny);
    }
    return std::fabs(x - a);
}

} // namespace

double DistanceToEllipse(int px, int py, const TPxVRect &box, bool filled)
{
    const int x1 = std::min(box.x1, box.x2), x2 = std::max(box.x1, box.x2);
    const int y1 = std::min(box.y1, box.y2), y2 = std::max(box.y1, box.y2);
    const double rx = double((long long)(x2 - x1) / 2), ry = double((long long)(y2 - y1) / 2);
    const double cx = (double(x1) + x2) / 2, cy = (double(y1) + y2) / 2;
    const double x = std::fabs(px - cx), y = std::fabs(py - cy);
    double d;
    if (rx <= 0 || ry <= 0) {
        // A flat ellipse is the segment between its ends.
        d = rx <= 0 ? std::hypot(x, std::max(0.0, y - ry)) : std::hypot(std::max(0.0, x - rx), y);
        return filled ? std::round(d) : d;
    }
    const bool inside = (x / rx) * (x / rx) + (y / ry) * (y / ry) <= 1;
    if (filled && inside)
        return 0;
    d = EllipseCurveDistance(rx, ry, x, y);
    return filled ? std::round(d) : d;
}

int CrossProductSign(int ax, int ay, int bx, int by, int px, int py)
{
    const double k = (double(bx) - ax) * (double(py) - ay) - (double(by) - ay) * (double(px) - ax);
    return k > 0 ? 1 : (k < 0 ? -1 : 0);
}

bool PointInTriangle(int px, int py, int ax, int ay, int bx, int by, int cx, int cy)
{
    const int s1 = CrossProductSign(ax, ay, bx, by, px, py);
    const int s2 = CrossProductSign(bx, by, cx, cy, px, py);
    const int s3 = CrossProductSign(cx, cy, ax, ay, px, py);
    const bool hasNeg = s1 < 0 || s2 < 0 || s3 < 0;
    const bool hasPos = s1 > 0 || s2 > 0 || s3 > 0;
    return !(hasNeg && hasPos);
}

bool PointInRectIncl(int x, int y, int left, int top, int right, int bottom)
{
    return x >= left && x <= right && y >= top && y <= bottom;
}

bool PointInCornerRect(int x, int y, int x1, int y1, int x2, int y2)
{
    return PointInRectIncl(x, y, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
}

bool CornerRectsIntersect(int x1, int y1, int x2, int y2, int left, int top, int right, int bottom)
{
    return std::max(x1, x2) >= left && std::min(x1, x2) <= right && std::max(y1, y2) >= top &&
           std::min(y1, y2) <= bottom;
}

void ExtendRectToPoint(TPxVRect &r, int x, int y)
{
    r.x1 = std::min(r.x1, x);
    r.y1 = std::min(r.y1, y);
    r.x2 = std::max(r.x2, x);
    r.y2 = std::max(r.y2, y);
}
