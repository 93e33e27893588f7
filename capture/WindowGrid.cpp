#include "capture/WindowGrid.h"

#include <algorithm>

using x11::TPoint;
using x11::TWindowHandle;

namespace {

int ProbeAt(int k, int last, int origin, int extent)
{
    if (k == 0)
        return origin;
    if (k == last)
        return origin + extent - 1;
    return origin + TWindowGrid::kCellSize * k + 2;
}

} // namespace

std::vector<int> TWindowGrid::ProbeCoordinates(int origin, int extent)
{
    const int n = std::max(0, extent / kCellSize);
    std::vector<int> out(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        out[size_t(k)] = ProbeAt(k, n - 1, origin, extent);
    return out;
}

TPoint TWindowGrid::ProbePoint(int i, int j) const
{
    return {ProbeAt(i, W_ - 1, Desktop_.Left, Desktop_.Width()), ProbeAt(j, H_ - 1, Desktop_.Top, Desktop_.Height())};
}

void TWindowGrid::Met(TWindowHandle h, const TMakeObject &makeObject)
{
    if (!h || h == LastAdded_ || Objects_.count(h))
        return;
    int index = -1;
    try {
        index = makeObject(h);
    } catch (...) {
        index = -1;
    }
    // A window whose object failed is not tried again for every cell it covers.
    Objects_.emplace(h, index);
    LastAdded_ = h;
}

void TWindowGrid::Build(const x11::TRect &desktop, const TProbe &probe, const TMakeObject &makeObject)
{
    BuildWith(desktop, [&](int i, int j) { return probe(ProbePoint(i, j)); }, makeObject);
}

void TWindowGrid::Build(const x11::TRect &desktop, const std::vector<x11::TWindowHandle> &lattice,
                        const TMakeObject &makeObject)
{
    const size_t w = size_t(std::max(0, desktop.Width() / kCellSize));
    BuildWith(
        desktop,
        [&](int i, int j) {
            const size_t k = size_t(i) + w * size_t(j);
            return k < lattice.size() ? lattice[k] : TWindowHandle(0);
        },
        makeObject);
}

template <class TProbeAt>
void TWindowGrid::BuildWith(const x11::TRect &desktop, TProbeAt &&probe, const TMakeObject &makeObject)
{
    Desktop_ = desktop;
    W_ = std::max(0, desktop.Width() / kCellSize);
    H_ = std::max(0, desktop.Height() / kCellSize);
    Cells_.assign(size_t(W_) * size_t(H_), 0);
    Objects_.clear();
    LastAdded_ = 0;
    Probes_ = 0;
    auto probeCell = [&](int i, int j) -> TWindowHandle {
        ++Probes_;
        try {
            return probe(i, j);
        } catch (...) {
            return 0; // a failing probe leaves the cell empty
        }
    };
    // First pass: the cells whose column and row are both even, column by column.
    for (int i = 0; i < W_; i += 2)
        for (int j = 0; j < H_; j += 2) {
            const TWindowHandle h = probeCell(i, j);
            if (h) {
                Cells_[size_t(i + W_ * j)] = h;
                Met(h, makeObject);
            }
        }
    // Second pass: every other cell from its neighbours as filled so far.
    auto cell = [&](int i, int j) { return Cells_[size_t(i + W_ * j)]; };
    for (int i = 0; i < W_; ++i)
        for (int j = 0; j < H_; ++j) {
            if (i % 2 == 0 && j % 2 == 0)
                continue;
            const bool edgeCol = i == 0 || i == W_ - 1, edgeRow = j == 0 || j == H_ - 1;
            TWindowHandle h = 0;
            if (!edgeCol && !edgeRow) {
                if (cell(i - 1, j) == cell(i + 1, j))
                    h = cell(i - 1, j);
                else if (cell(i, j - 1) == cell(i, j + 1))
                    h = cell(i, j - 1);
                else if (cell(i - 1, j - 1) == cell(i + 1, j + 1))
                    h = cell(i - 1, j - 1);
            } else if (edgeRow && !edgeCol) {
                if (cell(i - 1, j) == cell(i + 1, j))
                    h = cell(i - 1, j);
            } else if (edgeCol && !edgeRow) {
                if (cell(i, j - 1) == cell(i, j + 1))
                    h = cell(i, j - 1);
            }
            if (!h) {
                h = probeCell(i, j);
                Met(h, makeObject);
            }
            if (h)
                Cells_[size_t(i + W_ * j)] = h;
        }
}

int TWindowGrid::CellIndex(int x, int y) const
{
    if (Cells_.empty())
        return -1;
    x = std::max(0, std::min(x, kCellSize * W_ - 1));
    y = std::max(0, std::min(y, kCellSize * H_ - 1));
    return std::min(x / kCellSize + W_ * (y / kCellSize), int(Cells_.size()) - 1);
}

int TWindowGrid::ObjectOf(TWindowHandle h) const
{
    const auto it = h ? Objects_.find(h) : Objects_.end();
    return it == Objects_.end() ? -1 : it->second;
}

int TWindowGrid::ObjectOfCell(int index) const
{
    return index < 0 ? -1 : ObjectOf(Cells_[size_t(index)]);
}

int TWindowGrid::ObjectAt(int x, int y, bool severalMonitors) const
{
    if (Cells_.empty())
        return -1;
    x = std::min(x, kCellSize * W_ - 1);
    y = std::min(y, kCellSize * H_ - 1);
    if (const int o = ObjectOfCell(CellIndex(x, y)); o >= 0)
        return o;
    if (!severalMonitors)
        return -1;
    // Gaps between monitors: the neighbouring cells right, above and below.
    const int lastX = kCellSize * W_ - kCellSize - 1, lastY = kCellSize * H_ - kCellSize - 1;
    std::vector<std::pair<int, int>> tries;
    if (x < lastX) {
        tries.push_back({x + kCellSize, y});
        if (y > kCellSize)
            tries.push_back({x, y - kCellSize});
    } else {
        tries.push_back({x, std::max(0, y - kCellSize)});
    }
    if (y < lastY)
        tries.push_back({x, y + kCellSize});
    for (auto [tx, ty] : tries)
        if (const int o = ObjectOfCell(CellIndex(tx, ty)); o >= 0)
            return o;
    return -1;
}
