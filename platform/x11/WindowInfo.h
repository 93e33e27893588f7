#pragma once
// Questions about one window and the few things done to one: rectangles with and
// without the window manager's frame, its shape, names, identity, the foreground window
// and activation. A handle is an X window id; the top-level handle of an application
// window is its client window (the one the application made), not the manager's frame.

#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace x11 {

struct TFrameExtents {
    int Left = 0;
    int Right = 0;
    int Top = 0;
    int Bottom = 0;
    friend bool operator==(const TFrameExtents &, const TFrameExtents &) = default;
};

// The root window, which stands for the desktop; 0 without an X server.
TWindowHandle GetRootWindow();

// True while the id names an existing window.
bool IsWindow(TWindowHandle h);
// True when the window and all its ancestors are mapped.
bool IsWindowVisible(TWindowHandle h);

// The application window that owns `h` (itself for a client window, the client inside
// for a manager's frame, the top-level ancestor's client for a child); 0 when gone.
TWindowHandle GetTopLevelWindow(TWindowHandle h);

// The window with the keyboard focus as the window manager reports it, else the focus
// window's top level; 0 when no application window has it.
TWindowHandle GetForegroundWindow();

// Window rectangle on the screen including the manager's frame and less client-side
// shadows (what a user sees as the window). Child windows have no frame.
bool GetWindowRect(TWindowHandle h, TRect &out);
// The window's own area without the manager's frame, less client-side shadows.
bool GetWindowRectNoFrame(TWindowHandle h, TRect &out);
// The manager's frame around the window (_NET_FRAME_EXTENTS); false when it gives none.
bool GetFrameExtents(TWindowHandle h, TFrameExtents &out);
// Client-side shadows inside the window's area (_GTK_FRAME_EXTENTS); false when none.
bool GetClientShadowExtents(TWindowHandle h, TFrameExtents &out);

// What a window's object needs of a top level besides its place and shape, read for
// many windows in one round trip.
struct TTopLevelFacts {
    bool HasFrame = false;  // _NET_FRAME_EXTENTS
    TFrameExtents Frame;
    bool HasShadow = false; // _GTK_FRAME_EXTENTS
    TFrameExtents Shadow;
    bool Maximized = false; // both maximised states
};
std::vector<TTopLevelFacts> GetTopLevelFacts(const std::vector<TWindowHandle> &windows);

// The window's shape as screen rectangles; false (and `out` empty) when the window is
// not shaped, that is when its shape is its rectangle.
bool GetWindowShape(TWindowHandle h, std::vector<TRect> &out);

// Title (UTF-8); empty when it has none.
std::string GetWindowTitle(TWindowHandle h);
// The class part of WM_CLASS ("Firefox", "XTerm"); empty when none.
std::string GetWindowClassName(TWindowHandle h);
// The instance part of WM_CLASS.
std::string GetWindowInstanceName(TWindowHandle h);
// Process id the window announces (_NET_WM_PID), 0 when none.
uint32_t GetWindowPid(TWindowHandle h);

// The window a dialog belongs to (WM_TRANSIENT_FOR); 0 for a main window.
TWindowHandle GetTransientFor(TWindowHandle h);

bool IsWindowMaximized(TWindowHandle h);
bool IsWindowMinimized(TWindowHandle h);

// What makes a window the same one later: X ids are reused once freed, so the handle
// alone does not say that a remembered window still exists. The title is left out on
// purpose (it changes while a window lives).
struct TWindowIdentity {
    TWindowHandle Handle = 0;
    TWindowHandle TopLevel = 0;
    std::string ClassName;
    std::string InstanceName;
    uint32_t Pid = 0;
    std::string Machine;
};
TWindowIdentity GetWindowIdentity(TWindowHandle h);
// True when the remembered window still exists and is still that window.
bool IsSameWindow(const TWindowIdentity &id);

// Asks the window manager to activate the window (restoring it when minimised); without
// a manager maps, raises and focuses it. False when the window is gone.
bool ActivateWindow(TWindowHandle h);
// Raises the window to the top of the stacking order without giving it the focus.
bool RaiseWindow(TWindowHandle h);

// Application windows in stacking order, bottom to top (_NET_CLIENT_LIST_STACKING).
std::vector<TWindowHandle> GetStackedWindows();
// Rectangle of the first panel (dock) window, the stand-in of the taskbar; false when
// there is none.
bool GetTaskbarRect(TRect &out);

} // namespace x11
