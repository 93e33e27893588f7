#include "capture/DesktopGrab.h"

#include "platform/x11/CursorImage.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/ScreenGrabber.h"

#include <vector>

bool DrawMouseCursor(TPxBitmap &bitmap, int offsetX, int offsetY, x11::TPoint &cursorDrawnAt)
{
    const x11::TRect desk = x11::GetDesktopRect();
    return x11::DrawCurrentCursor(bitmap, {desk.Left + offsetX, desk.Top + offsetY}, &cursorDrawnAt);
}

bool GrabDesktop(TPxBitmap &bitmap, bool drawCursor, x11::TPoint &cursorDrawnAt)
{
    if (!x11::GrabDesktopBitmap(bitmap))
        return false;
    if (drawCursor)
        DrawMouseCursor(bitmap, 0, 0, cursorDrawnAt);
    return true;
}

bool GrabCurrentMonitor(TPxBitmap &bitmap, bool drawCursor, x11::TRect &monitorRect, x11::TPoint &cursorDrawnAt)
{
    monitorRect = {};
    const std::vector<x11::TMonitorInfo> mons = x11::GetMonitors();
    if (mons.empty())
        return false;
    x11::TPoint p;
    int i = x11::GetCursorPos(p) ? x11::MonitorIndexAt(mons, p) : 0;
    if (i < 0)
        i = 0;
    const x11::TRect m = mons[size_t(i)].Bounds;
    if (!x11::GrabScreenRect(m, bitmap))
        return false;
    monitorRect = m;
    if (drawCursor) {
        const x11::TRect desk = x11::GetDesktopRect();
        DrawMouseCursor(bitmap, m.Left - desk.Left, m.Top - desk.Top, cursorDrawnAt);
    }
    return true;
}
