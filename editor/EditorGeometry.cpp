#include "editor/EditorGeometry.h"

#include "shell/ProgramSettings.h"

#include <algorithm>
#include <cmath>

QSize EditorDefaultClientSize(const QSize &monitor)
{
    const int mw = monitor.width();
    const int mh = monitor.height();
    const int w = mw < 1024 ? 770 : mw < 1280 ? 990 : mw < 1600 ? 1050 : 1200;
    const int h = mh < 768 ? 480 : mh < 1200 ? 500 : 800;
    return {w, h};
}

QRect CenterRectOnMonitor(const QSize &size, const QRect &monitor)
{
    const int left = int(std::nearbyint((monitor.width() - size.width()) / 2.0)) + monitor.left();
    const int top = int(std::nearbyint((monitor.height() - size.height()) / 2.0)) + monitor.top();
    return {QPoint(left, top), size};
}

QRect MonitorOfPoint(const QList<QRect> &monitors, const QPoint &p)
{
    for (const QRect &m : monitors)
        if (m.contains(p))
            return m;
    return monitors.isEmpty() ? QRect() : monitors.front();
}

TEditorPlacement PlanEditorPlacement(const TEditorScreens &screens, const TProgramSettings &s)
{
    TEditorPlacement out;
    const QRect &d = screens.VirtualDesktop;
    const QSize defSize = EditorDefaultClientSize(screens.PanelMonitor.size());
    const bool sameDesktop = d.width() == s.lastScreenWidth && d.height() == s.lastScreenHeight;
    const bool inside = s.lastX >= d.left() - 100 && s.lastX < d.left() + d.width() - 100 &&
                        s.lastY >= d.top() - 100 && s.lastY < d.top() + d.height() - 100;
    bool placed = false;
    if (sameDesktop && inside) {
        const int w = std::min(std::max(int(s.lastWidth), 400), d.width());
        const int h = std::min(std::max(int(s.lastHeight), 400), d.height());
        const QRect r(s.lastX, s.lastY, w, h);
        const QRect holding = MonitorOfPoint(screens.Monitors, r.center());
        if (holding == screens.PanelMonitor) {
            out.Rect = r;
            out.Remembered = true;
            placed = true;
        }
    }
    if (!placed)
        out.Rect = CenterRectOnMonitor(defSize, screens.PanelMonitor);
    out.EditorMonitor = MonitorOfPoint(screens.Monitors, out.Rect.center());
    out.Maximized = screens.PrimaryWidth < 1024 || s.Maximized;
    return out;
}

bool EditorWideButtonsFit(const QRect &editorMonitor, int logicalDpi)
{
    return editorMonitor.width() > 1024 || (editorMonitor.width() == 1024 && logicalDpi == 96);
}

void StoreEditorGeometry(TProgramSettings &s, bool maximized, const QRect &normal,
                         const QRect &virtualDesktop)
{
    s.Maximized = maximized;
    if (normal.left() >= virtualDesktop.left() - 100 && normal.top() >= virtualDesktop.top() - 100 &&
        normal.width() > 100 && normal.height() > 100) {
        s.lastWidth = normal.width();
        s.lastHeight = normal.height();
        s.lastX = normal.left();
        s.lastY = normal.top();
        s.lastScreenWidth = virtualDesktop.width();
        s.lastScreenHeight = virtualDesktop.height();
    }
}
