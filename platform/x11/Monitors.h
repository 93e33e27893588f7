#pragma once
// The monitors of the virtual desktop, in device pixels.

#include "platform/x11/ScreenTypes.h"

#include <string>
#include <vector>

namespace x11 {

struct TMonitorInfo {
    TRect Bounds;
    bool Primary = false;
    std::string Name;
};

// Monitors in the order the program lists them: the primary one first, then the server's
// order. With no monitor information, the root window as one monitor; empty only when
// no X server answers.
std::vector<TMonitorInfo> GetMonitors();

// Bounding rectangle of all monitors (the virtual desktop); empty without an X server.
TRect GetDesktopRect();

// Index into GetMonitors() of the first monitor containing the point, -1 when none does.
int MonitorIndexAt(const std::vector<TMonitorInfo> &monitors, TPoint p);

} // namespace x11
