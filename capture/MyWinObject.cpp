#include "capture/MyWinObject.h"

#include "platform/x11/Monitors.h"
#include "platform/x11/WindowInfo.h"
#include "shell/WindowUtils.h"

#include <algorithm>
#include <stdexcept>

namespace {

x11::TRect ClampInto(const x11::TRect &r, const x11::TRect &area)
{
    auto cx = [&](int v) { return std::clamp(v, area.Left, std::max(area.Left, area.Right)); };
    auto cy = [&](int v) { return std::clamp(v, area.Top, std::max(area.Top, area.Bottom)); };
    return {cx(r.Left), cy(r.Top), cx(r.Right), cy(r.Bottom)};
}

} // namespace

TMyWinObject BuildWindowObject(const TWindowObjectFacts &f)
{
    TMyWinObject o;
    o.Handle = f.Handle;
    o.Rect = f.Rect;
    o.Area = int64_t(f.Rect.Right - f.Rect.Left + 1) * int64_t(f.Rect.Bottom - f.Rect.Top + 1);
    o.Maximized = f.Maximized;

    if (o.Maximized && !f.WorkArea.IsEmpty()) {
        o.Rect = ClampInto(o.Rect, f.WorkArea);
        o.Region = TPxRegion::FromRect(o.Rect);
    } else if (f.Shaped) {
        // The application's shape, plus what the manager draws around the client (the
        // title bar and borders stay part of what the user sees).
        std::vector<x11::TRect> rects = f.Shape;
        if (!f.ClientRect.IsEmpty() && !(f.ClientRect == f.Rect)) {
            const x11::TRect &c = f.ClientRect, &w = f.Rect;
            rects.push_back({w.Left, w.Top, w.Right, c.Top});
            rects.push_back({w.Left, c.Bottom, w.Right, w.Bottom});
            rects.push_back({w.Left, c.Top, c.Left, c.Bottom});
            rects.push_back({c.Right, c.Top, w.Right, c.Bottom});
        }
        for (x11::TRect &r : rects)
            r = ClampInto(r, f.Desktop);
        o.Region = TPxRegion::FromRects(rects);
        // A shape with no pixels gives an empty region and the clamped rectangle.
        if (!o.Region.IsEmpty())
            o.Rect = o.Region.Bounds();
        o.Rect = ClampInto(o.Rect, f.Desktop);
    } else {
        o.Rect = ClampInto(o.Rect, f.Desktop);
        o.Region = TPxRegion::FromRect(o.Rect);
    }
    o.Region.Offset(-f.Desktop.Left, -f.Desktop.Top);
    o.Rect = o.Rect.Translated(-f.Desktop.Left, -f.Desktop.Top);
    return o;
}

TMyWinObject MakeWindowObject(x11::TWindowHandle handle)
{
    TWindowObjectFacts f;
    f.Handle = handle;
    if (!handle || !x11::GetWindowRect(handle, f.Rect))
        throw std::runtime_error("window cannot be read");
    if (!x11::GetWindowRectNoFrame(handle, f.ClientRect))
        f.ClientRect = f.Rect;
    f.Maximized = x11::IsWindowMaximized(handle);
    f.Shaped = x11::GetWindowShape(handle, f.Shape);
    f.Desktop = x11::GetDesktopRect();
    if (f.Maximized) {
        const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
        if (!mons.empty()) {
            const int i = x11::MonitorIndexAt(mons, {(f.Rect.Left + f.Rect.Right) / 2, (f.Rect.Top + f.Rect.Bottom) / 2});
            const x11::TRect &m = mons[size_t(std::max(i, 0))].Bounds;
            const TEdgeRect work = ExcludeTaskbarFromRect(TEdgeRect{m.Left, m.Top, m.Right, m.Bottom});
            f.WorkArea = {work.Left, work.Top, work.Right, work.Bottom};
        }
    }
    return BuildWindowObject(f);
}
