// The panel's grabs, shapes and re-grabs: thin over the capture routines, with the
// panel's settings and state.

#include "shell/MainPanel.h"

#include "capture/DesktopGrab.h"
#include "capture/MyWinObject.h"
#include "capture/Regrab.h"
#include "platform/x11/Monitors.h"
#include "shell/ProgramSettings.h"

bool TMainPanel::GrabDesktop(TPxBitmap &bitmap, bool drawCursor)
{
    try {
        return ::GrabDesktop(bitmap, drawCursor, CursorDrawnAt);
    } catch (...) {
        return false;
    }
}

bool TMainPanel::GrabCurrentMonitor(TPxBitmap &bitmap, bool drawCursor, x11::TRect &monitorRect)
{
    try {
        return ::GrabCurrentMonitor(bitmap, drawCursor, monitorRect, CursorDrawnAt);
    } catch (...) {
        return false;
    }
}

void TMainPanel::DrawMouseCursor(TPxBitmap &bitmap, int offsetX, int offsetY)
{
    try {
        ::DrawMouseCursor(bitmap, offsetX, offsetY, CursorDrawnAt);
    } catch (...) {
    }
}

void TMainPanel::RememberDesktopRect()
{
    LastCaptureInfo.RememberDesktopRect(x11::GetDesktopRect());
}

bool TMainPanel::IsDesktopUnchanged() const
{
    return LastCaptureInfo.IsDesktopUnchanged(x11::GetDesktopRect());
}

TRGB TMainPanel::ShapeFillColor(bool fadeEdgeCounts) const
{
    const TProgramSettings &s = *Settings();
    return ShapedCaptureUsesKeyColor(s.UseEffects, s.UseDropShadow, s.UseFrame, s.UseTornEdge, s.UseFadeEdge,
                                     fadeEdgeCounts)
               ? kEffectKeyColor
               : PxRGB(255, 255, 255);
}

bool TMainPanel::RegrabLastWindow(TPxBitmap &bitmap)
{
    try {
        // A window id handed to another window since is not the remembered window.
        if (!LastCaptureInfo.Window.Handle || !x11::IsSameWindow(LastCaptureInfo.Window))
            return false;
        FrameMetric = -1;
        // The window may be a child control, or the desktop itself.
        const TMyWinObject o = MakeAnyWindowObject(LastCaptureInfo.Window.Handle);
        TRGB key;
        if (!::RegrabWindowObject(bitmap, o, ShapeFillColor(true), ClipRegions, &key))
            return false;
        EffectKeyColor = key;
        return true;
    } catch (...) {
        return false;
    }
}

bool TMainPanel::RegrabWindowSet(TPxBitmap &bitmap)
{
    try {
        const int n = LastCaptureInfo.WindowSetCount();
        if (n == 0)
            return false;
        FrameMetric = -1;
        x11::TWindowTree tree;
        if (!tree.Build())
            return false;
        const x11::TRect desk = x11::GetDesktopRect();
        std::vector<TMyWinObject> windows;
        for (int i = 0; i < n; ++i)
            windows.push_back(MakeObjectFromTree(tree, LastCaptureInfo.Windows[size_t(i)].Handle, desk));
        TRGB key;
        if (!::RegrabWindowSet(bitmap, windows, ShapeFillColor(false), ClipRegions, &key))
            return false;
        EffectKeyColor = key;
        return true;
    } catch (...) {
        return false;
    }
}

bool TMainPanel::RegrabFreehand(TPxBitmap &bitmap)
{
    try {
        TRGB key;
        if (!::RegrabFreehand(bitmap, LastCaptureInfo.Points, ShapeFillColor(false), ClipRegions, &key))
            return false;
        EffectKeyColor = key;
        return true;
    } catch (...) {
        return false;
    }
}

bool TMainPanel::RegrabRectangle(TPxBitmap &bitmap)
{
    try {
        return ::RegrabRectangle(bitmap, LastCaptureInfo.Rect);
    } catch (...) {
        return false;
    }
}
