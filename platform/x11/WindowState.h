#pragma once
// The window manager's state of our own top-level windows (_NET_WM_STATE): kept above
// the others, left out of the taskbar. Changes go to the manager as the EWMH client
// messages, so they hold while the window is mapped.

#include "platform/x11/ScreenTypes.h"

#include <string>
#include <vector>

namespace x11 {

// True when the manager lists the window as kept above (_NET_WM_STATE_ABOVE).
bool IsWindowAbove(TWindowHandle h);
// Asks the manager to keep the window above the others (or not). False without X.
bool SetWindowAbove(TWindowHandle h, bool above);
// The same for a window about to be mapped: the state the manager reads when it maps it
// (the client message above reaches only mapped windows). Mapped windows get the message.
bool SetWindowAboveFromMap(TWindowHandle h);
// Asks the manager to leave the window out of the taskbar and pager (or not).
bool SetWindowSkipTaskbar(TWindowHandle h, bool skip);
// True when the manager lists the window as left out of the taskbar.
bool IsWindowSkipTaskbar(TWindowHandle h);

// The child of the root that holds the window on the screen: the manager's frame, or the
// window itself when it has none; 0 when the window is gone.
TWindowHandle GetFrameWindow(TWindowHandle h);
// The children of the root as the server stacks them, bottom to top, unmanaged
// (override-redirect) windows included: the manager's list holds only the managed ones.
std::vector<TWindowHandle> GetRootStackingOrder();
// True for a window that bypasses the manager (override-redirect).
bool IsOverrideRedirect(TWindowHandle h);
// Asks the manager for a title bar with a close box alone, no minimise or maximise box;
// call it before the window is mapped. Qt's Motif hints say so already, but Openbox keeps
// both boxes on every window whatever those hints say except on toolbar windows, so under
// Openbox the window is typed a toolbar first and a dialog second (it keeps its title bar,
// its frame and the focus). False without X.
bool RequestCloseBoxOnly(TWindowHandle h);
// The name the running window manager gives itself ("Openbox"); empty without one.
std::string WindowManagerName();

// Puts one of our override-redirect windows directly below `sibling` (a child of the
// root), or above every other window when `sibling` is 0. The manager does not stack such
// windows, so the server does it at once. False without X or when the server refused.
bool RestackUnmanagedWindow(TWindowHandle h, TWindowHandle sibling);

} // namespace x11
