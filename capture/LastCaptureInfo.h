#pragma once
// The memo of the last capture that repeat-last-capture grabs again. Windows are kept
// with their identity, so that a window id the X server has handed to a new window
// since is not taken for the remembered one.

#include "platform/x11/ScreenTypes.h"
#include "platform/x11/WindowInfo.h"

#include <array>
#include <vector>

struct TLastCaptureInfo {
    static constexpr int kMaxWindows = 50;

    // -1 not repeatable, 0 nothing usable, 1 window, 2 rectangle, 3 freehand polygon,
    // 4 window set, 5 fixed-size region.
    int Kind = -1;
    // Desktop left, top, width (in Right) and height (in Bottom) at capture time.
    x11::TRect DesktopRect;
    x11::TWindowIdentity Window;                       // kind 1
    x11::TRect Rect;                                   // kinds 2 and 5: inclusive corners, desktop-relative
    std::vector<x11::TPoint> Points;                   // kind 3, desktop-relative
    std::array<x11::TWindowIdentity, kMaxWindows> Windows; // kind 4; an empty slot ends the set

    void RememberDesktopRect(const x11::TRect &desktop);
    bool IsDesktopUnchanged(const x11::TRect &desktop) const;
    // Slot 0 holds a window and every window up to the first empty slot is still the same.
    bool LastWindowSetExists() const;
    // Kind above 0, the desktop unchanged, and for kinds 1 and 4 the windows still there.
    bool CanRepeat(const x11::TRect &desktop) const;
    // Windows of the set, up to the first empty slot.
    int WindowSetCount() const;
};
