#include "capture/MagnifierGeometry.h"

#include <Qt>

#include <algorithm>
#include <cfenv>
#include <cmath>

int RoundEven(double v)
{
    // The default rounding mode rounds halves to the even neighbour.
    return int(std::nearbyint(v));
}

double MagnifierRatioOf(int ratioIndex)
{
    switch (ratioIndex) {
    case 0: return 1.5;
    case 1: return 2.0;
    case 2: return 2.5;
    case 3: return 3.0;
    case 4: return 4.0;
    default: return 3.0;
    }
}

double EffectiveMagnifierRatio(double ratio, bool crossHair, bool smooth)
{
    return crossHair && !smooth ? std::trunc(ratio + 0.5) : ratio;
}

int MagnifierSizeOf(int sizeIndex)
{
    return sizeIndex >= 0 && sizeIndex <= 8 ? (sizeIndex + 1) * 100 : 0;
}

TLensKind TLensOptions::Kind() const
{
    if (Size <= 0)
        return TLensKind::WholeMonitor;
    return Shape == TLensShape::Band ? TLensKind::Band : TLensKind::Sized;
}

x11::TRect LensRect(const TLensOptions &o, const x11::TRect &monitor, x11::TPoint centre)
{
    switch (o.Kind()) {
    case TLensKind::WholeMonitor: return monitor;
    case TLensKind::Band: {
        const int h = o.HalfHeight ? o.Size / 2 : o.Size;
        const int top = centre.Y - RoundEven(h / 2.0);
        return {monitor.Left, top, monitor.Right, top + h};
    }
    case TLensKind::Sized: break;
    }
    const int w = o.Size, h = o.HalfHeight ? o.Size / 2 : o.Size;
    const int left = centre.X - RoundEven(w / 2.0), top = centre.Y - RoundEven(h / 2.0);
    return {left, top, left + w, top + h};
}

TLensPlan PlanLens(double r, TLensKind kind, const x11::TRect &mon, x11::TPoint c, int bw, int bh)
{
    TLensPlan p;
    const int L = mon.Left, T = mon.Top, MW = mon.Width(), MH = mon.Height();
    p.U = RoundEven(MW * r);
    p.V = RoundEven(MH * r);
    if (kind == TLensKind::Band)
        p.Fx = double(c.X - L) / MW;
    if (kind == TLensKind::WholeMonitor) {
        p.Fx = double(c.X - L) / MW;
        p.Fy = double(c.Y - T) / MH;
    }
    p.Gw = int(std::ceil(bw / r));
    p.Gh = int(std::ceil(bh / r));
    p.Sx = int(std::ceil(c.X - L - p.Gw * p.Fx));
    p.Sy = int(std::ceil(c.Y - T - p.Gh * p.Fy));
    if (p.Sx < 0)
        p.DrawX = int(std::ceil(r * -p.Sx));
    if (p.Sy < 0)
        p.DrawY = int(std::ceil(r * -p.Sy));
    p.Ox = RoundEven(r * (c.X - L));
    p.Oy = RoundEven(r * (c.Y - T));
    p.SrcLeft = std::max(p.Ox - RoundEven(bw * p.Fx), 0);
    p.SrcTop = std::max(p.Oy - RoundEven(bh * p.Fy), 0);
    if (kind == TLensKind::WholeMonitor) {
        p.SrcLeft = std::max(0, std::min(p.SrcLeft, p.U - bw));
        p.SrcTop = std::max(0, std::min(p.SrcTop, p.V - bh));
        p.DrawX = p.DrawY = 0;
    } else if (kind == TLensKind::Band) {
        p.SrcLeft = std::max(0, std::min(p.SrcLeft, p.U - bw));
        p.DrawX = 0;
    }
    p.CopyW = std::max(0, std::min(bw, p.U - p.SrcLeft));
    p.CopyH = std::max(0, std::min(bh, p.V - p.SrcTop));
    return p;
}

TCrossHair CrossHairOf(double ratio, bool thin, bool smooth)
{
    TCrossHair h;
    h.Width = thin ? 1 : std::max(1, int(std::trunc(ratio)));
    const bool r2 = ratio == 2.0, r3 = ratio == 3.0, r4 = ratio == 4.0;
    if (thin && !smooth)
        h.D = r3 ? 2 : r4 ? 1 : 0;
    else if (thin)
        h.D = 0;
    else if (!smooth)
        h.D = r2 ? 1 : (r3 || r4) ? 2 : 0;
    else
        h.D = (r2 || r4) ? 1 : 0;
    return h;
}

int MagnifierWheelStep(double ratio)
{
    return RoundEven(100.0 / ratio * 2.0);
}

TMagKey MagnifierKey(int key, bool pixelMove)
{
    const int step = pixelMove ? 1 : 50;
    switch (key) {
    case Qt::Key_Left: return {TMagKeyAction::Move, -step, 0};
    case Qt::Key_Right: return {TMagKeyAction::Move, step, 0};
    case Qt::Key_Up: return {TMagKeyAction::Move, 0, -step};
    case Qt::Key_Down: return {TMagKeyAction::Move, 0, step};
    case Qt::Key_PageUp: return {TMagKeyAction::Move, 0, -500};
    case Qt::Key_PageDown: return {TMagKeyAction::Move, 0, 500};
    case Qt::Key_Home:
    case Qt::Key_Shift: return {TMagKeyAction::ToLeftEdge, 0, 0};
    case Qt::Key_End: return {TMagKeyAction::ToRightEdge, 0, 0};
    case Qt::Key_Control: return {TMagKeyAction::Nothing, 0, 0};
    default: return {TMagKeyAction::Close, 0, 0};
    }
}

x11::TPoint ClampToMonitor(x11::TPoint p, const x11::TRect &m)
{
    return {std::clamp(p.X, m.Left, m.Right - 1), std::clamp(p.Y, m.Top, m.Bottom - 1)};
}

std::vector<double> OpeningFractions(int n)
{
    std::vector<double> f;
    for (int i = 1; i <= n; ++i)
        f.push_back(double(i) / n);
    return f;
}

std::vector<double> ClosingFractions(int n)
{
    const int m = std::max(1, n - 1);
    std::vector<double> f;
    for (int i = m - 1; i >= 1; --i)
        f.push_back(double(i) / m);
    if (f.empty())
        f.push_back(1.0 / m);
    return f;
}

std::vector<TLensFrame> LensAnimation(bool opening, int frames)
{
    std::vector<TLensFrame> out;
    int at = 0;
    for (double f : opening ? OpeningFractions(frames) : ClosingFractions(frames)) {
        out.push_back({at, f});
        at += kLensFrameMs;
    }
    if (!opening)
        out.push_back({at, 0.0});
    return out;
}

namespace {

// Shifts [a, a + len) into [lo, hi) when it fits, else pins it at lo.
int ShiftInside(int a, int len, int lo, int hi)
{
    if (a + len > hi)
        a = hi - len;
    return std::max(a, lo);
}

} // namespace

x11::TRect AnimationSource(const TLensOptions &o, const x11::TRect &mon, const x11::TRect &lens, x11::TPoint c,
                           double f)
{
    const TLensKind kind = o.Kind();
    const TLensPlan p = PlanLens(o.Ratio, kind, mon, c, lens.Width(), lens.Height());
    // The area the lens magnifies: gw x gh screen pixels anchored like the lens picture.
    const double ml = c.X - p.Gw * p.Fx, mt = c.Y - p.Gh * p.Fy;
    const double l = lens.Left + (ml - lens.Left) * f, t = lens.Top + (mt - lens.Top) * f;
    const double w = lens.Width() + (p.Gw - lens.Width()) * f, h = lens.Height() + (p.Gh - lens.Height()) * f;
    x11::TRect r{RoundEven(l), RoundEven(t), 0, 0};
    r.Right = r.Left + std::max(1, RoundEven(w));
    r.Bottom = r.Top + std::max(1, RoundEven(h));
    if (kind != TLensKind::Sized) {
        const int x = ShiftInside(r.Left, r.Width(), mon.Left, mon.Right);
        r = r.Translated(x - r.Left, 0);
    }
    if (kind == TLensKind::WholeMonitor) {
        const int y = ShiftInside(r.Top, r.Height(), mon.Top, mon.Bottom);
        r = r.Translated(0, y - r.Top);
    }
    return r;
}
