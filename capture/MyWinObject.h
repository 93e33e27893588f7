#pragma once
// One window and its visible shape, desktop-relative, as the window captures take it.

#include "capture/PxRegion.h"
#include "platform/x11/ScreenTypes.h"
#include "platform/x11/WindowTree.h"

#include <cstdint>
#include <vector>

class TMyWinObject {
public:
    x11::TWindowHandle Handle = 0;
    // Desktop-relative after clamping; Right and Bottom exclusive.
    x11::TRect Rect;
    // The visible shape, desktop-relative.
    TPxRegion Region;
    // (Right - Left + 1) x (Bottom - Top + 1) of the rectangle as first read, before
    // clamping: the window overlay prefers the smaller of two windows by it.
    int64_t Area = 0;
    bool Selected = false;
    bool Maximized = false;
};

// What a window object is made of, read from the server beforehand, so that the rules
// below hold without a display. Rectangles in screen coordinates.
struct TWindowObjectFacts {
    x11::TWindowHandle Handle = 0;
    x11::TRect Rect;        // with the manager's frame
    x11::TRect ClientRect;  // without it
    bool Maximized = false;
    bool Shaped = false;    // the application shaped its window
    std::vector<x11::TRect> Shape; // the application's shape, screen rectangles
    x11::TRect Desktop;     // the virtual desktop
    x11::TRect WorkArea;    // for a maximised window: its monitor less the taskbar
};

// A maximised window is cut to its monitor less the taskbar; a shaped one keeps its
// shape (and the manager's frame around it), clamped to the desktop, and its rectangle
// becomes the shape's bounding box; any other window is its rectangle clamped to the
// desktop. Both results are made desktop-relative.
TMyWinObject BuildWindowObject(const TWindowObjectFacts &facts);

// Reads the window from the X server and builds its object. Throws std::runtime_error
// when the window cannot be read (gone, no server): the callers run it inside their own
// catch-all.
TMyWinObject MakeWindowObject(x11::TWindowHandle handle);

// A child control's object from its place in a window tree (the window first, then its
// ancestors below the root): its rectangle with the border, cut by its shape and by
// every ancestor's inside and shape, as the server draws it; clamped to the desktop and
// made desktop-relative.
TMyWinObject BuildChildObject(const std::vector<x11::TWindowGeometry> &selfFirst, const x11::TRect &desktop);

// The whole virtual desktop, the object of the root window.
TMyWinObject BuildDesktopObject(x11::TWindowHandle root, const x11::TRect &desktop);

// The objects of windows of the tree, in the order given, their server-side facts read
// in one round trip: the desktop for the root, a top level with its frame, maximised
// rule and shape, a child control by BuildChildObject. A window not in the tree gets an
// object with an empty region.
std::vector<TMyWinObject> MakeObjectsFromTree(const x11::TWindowTree &tree,
                                              const std::vector<x11::TWindowHandle> &handles,
                                              const x11::TRect &desktop);

// The object of any window of the tree: the desktop for the root, MakeWindowObject for a
// top level, BuildChildObject for a child control. Throws as MakeWindowObject does.
TMyWinObject MakeObjectFromTree(const x11::TWindowTree &tree, x11::TWindowHandle handle, const x11::TRect &desktop);
// The same from a fresh snapshot of the tree (the repeat of a window capture).
TMyWinObject MakeAnyWindowObject(x11::TWindowHandle handle);
