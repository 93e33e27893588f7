#pragma once
// The window manager's state of our own top-level windows (_NET_WM_STATE): kept above
// the others, left out of the taskbar. Changes go to the manager as the EWMH client
// messages, so they hold while the window is mapped.

#include "platform/x11/ScreenTypes.h"

namespace x11 {

// True when the manager lists the window as kept above (_NET_WM_STATE_ABOVE).
bool IsWindowAbove(TWindowHandle h);
// Asks the manager to keep the window above the others (or not). False without X.
bool SetWindowAbove(TWindowHandle h, bool above);
// Asks the manager to leave the window out of the taskbar and pager (or not).
bool SetWindowSkipTaskbar(TWindowHandle h, bool skip);
// True when the manager lists the window as left out of the taskbar.
bool IsWindowSkipTaskbar(TWindowHandle h);

} // namespace x11
