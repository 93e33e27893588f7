#pragma once
// A snapshot of the mapped windows on the screen, to find the window at a point many
// times over (the window overlay probes thousands of points before it shows) without a
// round trip to the X server each time.

#include "platform/x11/ScreenTypes.h"

#include <unordered_map>
#include <vector>

namespace x11 {

// One window's place and shape as the snapshot holds them.
struct TWindowGeometry {
    TWindowHandle Id = 0;
    TRect Rect;              // screen coordinates, border included
    int Border = 0;
    bool Shaped = false;
    std::vector<TRect> Shape; // screen coordinates, bounding shape
};

class TWindowTree {
public:
    // Reads the window tree now; false when no X server answers.
    bool Build();
    bool Empty() const { return Nodes_.empty(); }

    // The application window whose top level lies uppermost at the screen point, its
    // frame included; the root window (the desktop) when there is none. Windows in
    // `exclude` (our own overlays, given by handle) are looked through.
    TWindowHandle TopLevelAt(TPoint p, const std::vector<TWindowHandle> &exclude = {}) const;
    // The innermost visible window at the point, as a pointer would hit it: a child
    // window inside the top level when one is there, else the top level (also over its
    // frame); the root window when there is no window.
    TWindowHandle WindowAt(TPoint p, const std::vector<TWindowHandle> &exclude = {}) const;
    // WindowAt for every point of a lattice at once (`xs` and `ys` ascending): `out`
    // gets WindowAt({xs[i], ys[j]}) at i + xs.size() * j. Each window is painted onto
    // the lattice once, instead of the lattice being searched once for each point.
    void WindowsAtLattice(const std::vector<int> &xs, const std::vector<int> &ys,
                          const std::vector<TWindowHandle> &exclude, std::vector<TWindowHandle> &out) const;
    // The innermost visible child of `parent` at the point; `parent` itself when no
    // child is there, 0 when the point is outside it or it was not in the snapshot.
    TWindowHandle ChildAt(TWindowHandle parent, TPoint p) const;

    // Screen rectangle of a window in the snapshot.
    bool RectOf(TWindowHandle h, TRect &out) const;
    // The root window of the snapshot (0 when empty).
    TWindowHandle Root() const { return Nodes_.empty() ? 0 : Nodes_[0].Id; }
    // The window is an application's top level (the client of a child of the root, or a
    // child of the root without a client, such as an open menu), not a child control.
    bool IsTopLevel(TWindowHandle h) const;
    // The window and its ancestors below the root, the window first: what clips it on
    // the screen. False when it is not in the snapshot.
    bool Ancestry(TWindowHandle h, std::vector<TWindowGeometry> &selfFirst) const;
    // The screen rectangles (border included) of the visible windows inside `h` at any
    // depth: child controls such as scroll bars. Empty when `h` is not in the snapshot.
    std::vector<TRect> DescendantRects(TWindowHandle h) const;

private:
    struct TNode {
        TWindowHandle Id = 0;
        int Parent = -1;
        int Border = 0;
        TRect Rect;                // screen coordinates, border included
        std::vector<TRect> Shape;  // screen coordinates; empty when not shaped
        bool Shaped = false;
        bool Client = false;       // carries WM_STATE: an application's own window
        bool InClient = false;     // an ancestor is an application's window
        std::vector<int> Children; // bottom to top
        int ClientNode = -1;       // children of the root: their application window
    };
    int Find(TWindowHandle h) const;
    bool Hit(const TNode &n, TPoint p) const;
    int ClientOf(int node) const;
    int Deepest(int node, TPoint p) const;
    int TopAt(TPoint p, const std::vector<TWindowHandle> &exclude) const;
    struct TLattice;
    void Paint(TLattice &l, int node, TWindowHandle value, const TRect &clip, bool children) const;

    std::vector<TNode> Nodes_; // node 0 is the root
    std::unordered_map<TWindowHandle, int> Index_;
};

// One-off lookups that read a fresh snapshot.
TWindowHandle WindowFromPoint(TPoint p, const std::vector<TWindowHandle> &exclude = {});
TWindowHandle TopLevelWindowFromPoint(TPoint p, const std::vector<TWindowHandle> &exclude = {});

} // namespace x11
