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

namespace {

// A maximised window's monitor less the taskbar.
x11::TRect WorkAreaOf(const x11::TRect &windowRect)
{
    const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
    if (mons.empty())
        return {};
    const int i = x11::MonitorIndexAt(
        mons, {(windowRect.Left + windowRect.Right) / 2, (windowRect.Top + windowRect.Bottom) / 2});
    const x11::TRect &m = mons[size_t(std::max(i, 0))].Bounds;
    const TEdgeRect work = ExcludeTaskbarFromRect(TEdgeRect{m.Left, m.Top, m.Right, m.Bottom});
    return {work.Left, work.Top, work.Right, work.Bottom};
}

} // namespace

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
    if (f.Maximized)
        f.WorkArea = WorkAreaOf(f.Rect);
    return BuildWindowObject(f);
}

TMyWinObject BuildChildObject(const std::vector<x11::TWindowGeometry> &chain, const x11::TRect &desktop)
{
    TMyWinObject o;
    if (chain.empty())
        return o;
    const x11::TWindowGeometry &self = chain.front();
    o.Handle = self.Id;
    o.Area = int64_t(self.Rect.Width() + 1) * int64_t(self.Rect.Height() + 1);
    // Without shapes the rectangles alone decide; regions only where a shape cuts.
    x11::TRect clip = self.Rect.Intersected(desktop);
    bool shaped = self.Shaped;
    for (size_t i = 1; i < chain.size(); ++i) {
        const x11::TWindowGeometry &a = chain[i];
        clip = clip.Intersected({a.Rect.Left + a.Border, a.Rect.Top + a.Border, a.Rect.Right - a.Border,
                                 a.Rect.Bottom - a.Border});
        shaped = shaped || a.Shaped;
    }
    TPxRegion region = TPxRegion::FromRect(clip);
    if (shaped)
        for (const x11::TWindowGeometry &a : chain)
            if (a.Shaped)
                region.Intersect(TPxRegion::FromRects(a.Shape));
    o.Rect = region.IsEmpty() ? ClampInto(self.Rect, desktop) : region.Bounds();
    o.Region = std::move(region);
    o.Region.Offset(-desktop.Left, -desktop.Top);
    o.Rect = o.Rect.Translated(-desktop.Left, -desktop.Top);
    return o;
}

TMyWinObject BuildDesktopObject(x11::TWindowHandle root, const x11::TRect &desktop)
{
    TMyWinObject o;
    o.Handle = root;
    o.Rect = desktop.Translated(-desktop.Left, -desktop.Top);
    o.Region = TPxRegion::FromRect(o.Rect);
    o.Area = int64_t(desktop.Width() + 1) * int64_t(desktop.Height() + 1);
    return o;
}

std::vector<TMyWinObject> MakeObjectsFromTree(const x11::TWindowTree &tree,
                                              const std::vector<x11::TWindowHandle> &handles,
                                              const x11::TRect &desktop)
{
    std::vector<TMyWinObject> out(handles.size());
    std::vector<size_t> tops;
    std::vector<x11::TWindowHandle> topHandles;
    std::vector<x11::TWindowGeometry> chain;
    for (size_t i = 0; i < handles.size(); ++i) {
        const x11::TWindowHandle h = handles[i];
        out[i].Handle = h;
        if (!h)
            continue;
        if (h == tree.Root())
            out[i] = BuildDesktopObject(h, desktop);
        else if (tree.IsTopLevel(h)) {
            tops.push_back(i);
            topHandles.push_back(h);
        } else if (tree.Ancestry(h, chain))
            out[i] = BuildChildObject(chain, desktop);
    }
    const std::vector<x11::TTopLevelFacts> facts = x11::GetTopLevelFacts(topHandles);
    for (size_t k = 0; k < tops.size(); ++k) {
        if (!tree.Ancestry(topHandles[k], chain) || chain.empty())
            continue;
        const x11::TWindowGeometry &g = chain.front();
        const x11::TTopLevelFacts &t = facts[k];
        TWindowObjectFacts f;
        f.Handle = g.Id;
        // The window's own area, inside its border, less client-side shadows.
        f.ClientRect = {g.Rect.Left + g.Border, g.Rect.Top + g.Border, g.Rect.Right - g.Border,
                        g.Rect.Bottom - g.Border};
        if (t.HasShadow) {
            const x11::TRect in{f.ClientRect.Left + t.Shadow.Left, f.ClientRect.Top + t.Shadow.Top,
                                f.ClientRect.Right - t.Shadow.Right, f.ClientRect.Bottom - t.Shadow.Bottom};
            if (!in.IsEmpty())
                f.ClientRect = in;
        }
        f.Rect = f.ClientRect;
        if (t.HasFrame)
            f.Rect = {f.Rect.Left - t.Frame.Left, f.Rect.Top - t.Frame.Top, f.Rect.Right + t.Frame.Right,
                      f.Rect.Bottom + t.Frame.Bottom};
        f.Maximized = t.Maximized;
        f.Shaped = g.Shaped;
        f.Shape = g.Shape;
        f.Desktop = desktop;
        if (f.Maximized)
            f.WorkArea = WorkAreaOf(f.Rect);
        out[tops[k]] = BuildWindowObject(f);
    }
    return out;
}

TMyWinObject MakeObjectFromTree(const x11::TWindowTree &tree, x11::TWindowHandle handle, const x11::TRect &desktop)
{
    if (!handle)
        throw std::runtime_error("no window");
    std::vector<x11::TWindowGeometry> chain;
    if (handle != tree.Root() && !tree.Ancestry(handle, chain))
        throw std::runtime_error("window cannot be read");
    return MakeObjectsFromTree(tree, {handle}, desktop).front();
}

TMyWinObject MakeAnyWindowObject(x11::TWindowHandle handle)
{
    x11::TWindowTree tree;
    if (!tree.Build())
        throw std::runtime_error("no window tree");
    std::vector<x11::TWindowGeometry> chain;
    if (handle == tree.Root() || tree.Ancestry(handle, chain))
        return MakeObjectFromTree(tree, handle, x11::GetDesktopRect());
    // Not mapped now: read as a top level, which reports what is left of it.
    return MakeWindowObject(handle);
}
