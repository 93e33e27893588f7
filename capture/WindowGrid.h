#pragma once
// The window overlay's map of the desktop: the window under each 5 x 5 cell, found
// once before the overlay shows, so that following the pointer costs one array read and
// one hash lookup. Only one cell in four is probed for sure; the others take the window
// their neighbours agree on and are probed only where these disagree.

#include "platform/x11/ScreenTypes.h"

#include <functional>
#include <unordered_map>
#include <vector>

class TWindowGrid {
public:
    static constexpr int kCellSize = 5;

    // The window at a screen point, 0 when none.
    using TProbe = std::function<x11::TWindowHandle(x11::TPoint)>;
    // Called once for each new window met; returns the index of the object made for it,
    // or -1 when none could be made.
    using TMakeObject = std::function<int(x11::TWindowHandle)>;

    // Fills the grid for the desktop (screen coordinates).
    void Build(const x11::TRect &desktop, const TProbe &probe, const TMakeObject &makeObject);
    // The same with every probe point's window known beforehand: `lattice` holds the
    // window at ProbePoint(i, j) at i + Columns() * j.
    void Build(const x11::TRect &desktop, const std::vector<x11::TWindowHandle> &lattice,
               const TMakeObject &makeObject);

    int Columns() const { return W_; }
    int Rows() const { return H_; }
    // The probed screen coordinates of the columns (from the left and width of the
    // desktop) or of the rows (from its top and height), ascending.
    static std::vector<int> ProbeCoordinates(int origin, int extent);
    // The screen point probed for cell (i, j).
    x11::TPoint ProbePoint(int i, int j) const;
    // Handle of cell (i, j), 0 when none.
    x11::TWindowHandle Cell(int i, int j) const { return Cells_[size_t(i + W_ * j)]; }
    // Index into the grid of the cell holding a desktop-relative point.
    int CellIndex(int x, int y) const;
    // Index of the object at a desktop-relative point, -1 when none. With two or more
    // monitors a point in a gap between them takes a neighbouring cell's window.
    int ObjectAt(int x, int y, bool severalMonitors) const;
    // Index of the object made for a handle, -1 when none.
    int ObjectOf(x11::TWindowHandle h) const;
    // Probes made while building (the rest were taken from neighbours).
    int Probes() const { return Probes_; }

private:
    template <class TProbeAt> void BuildWith(const x11::TRect &desktop, TProbeAt &&probe, const TMakeObject &makeObject);
    void Met(x11::TWindowHandle h, const TMakeObject &makeObject);
    int ObjectOfCell(int index) const;

    x11::TRect Desktop_;
    int W_ = 0, H_ = 0;
    std::vector<x11::TWindowHandle> Cells_;
    std::unordered_map<x11::TWindowHandle, int> Objects_;
    x11::TWindowHandle LastAdded_ = 0;
    int Probes_ = 0;
};
