#include "capture/WindowGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

#include <map>
#include <set>
#include <string>
#include <vector>

using x11::TPoint;
using x11::TRect;
using x11::TWindowHandle;

namespace {

// A grid built over a probe function, recording which points were probed; each new
// handle gets the object index equal to the handle.
struct TBuilt {
    TWindowGrid Grid;
    std::set<std::pair<int, int>> Probed;
    std::vector<TWindowHandle> Made;
};

TBuilt BuildOver(const TRect &desk, const std::function<TWindowHandle(TPoint)> &at)
{
    TBuilt b;
    b.Grid.Build(
        desk,
        [&](TPoint p) {
            b.Probed.insert({p.X, p.Y});
            return at(p);
        },
        [&](TWindowHandle h) {
            b.Made.push_back(h);
            return int(h);
        });
    return b;
}

} // namespace

TEST(WindowGrid, GeometryOfCellsAndProbePoints)
{
    TBuilt b = BuildOver({0, 0, 1366, 768}, [](TPoint) { return TWindowHandle(1); });
    const TWindowGrid &g = b.Grid;
    EXPECT_EQ(g.Columns(), 273);
    EXPECT_EQ(g.Rows(), 153);
    struct {
        int I, J;
        TPoint Probe;
    } probes[] = {{0, 0, {0, 0}}, {1, 0, {7, 0}}, {1, 1, {7, 7}}, {271, 5, {1357, 27}}, {272, 152, {1365, 767}}};
    for (auto c : probes)
        EXPECT_EQ(g.ProbePoint(c.I, c.J), c.Probe) << c.I << "," << c.J;
    struct {
        int X, Y, Index;
    } cells[] = {{0, 0, 0}, {4, 4, 0}, {5, 0, 1}, {1365, 0, 272}, {1364, 5, 272 + 273}, {0, 767, 273 * 152},
                 {1365, 767, 273 * 153 - 1}, {5000, 5000, 273 * 153 - 1}};
    for (auto c : cells)
        EXPECT_EQ(g.CellIndex(c.X, c.Y), c.Index) << c.X << "," << c.Y;
    // A desktop that does not start at 0,0 is probed in screen coordinates.
    TBuilt off = BuildOver({-1280, 0, 1920, 1080}, [](TPoint) { return TWindowHandle(1); });
    EXPECT_EQ(off.Grid.ProbePoint(0, 0), (TPoint{-1280, 0}));
    EXPECT_EQ(off.Grid.ProbePoint(off.Grid.Columns() - 1, 1), (TPoint{1919, 7}));
    EXPECT_EQ(off.Grid.ProbePoint(3, 1), (TPoint{-1280 + 17, 7}));
}

// Cells of odd column or row take the window their neighbours agree on without a probe:
// a window smaller than the grid's step that lies only under such a cell's own probe
// point is not seen there.
TEST(WindowGrid, SecondPassTakesAgreeingNeighbours)
{
    // 11 x 9 cells: the first pass probes the 6 x 5 even cells.
    const TRect desk{0, 0, 55, 45};
    const std::set<std::pair<int, int>> pinholes = {{17, 12}, {17, 17}, {17, 0}, {0, 17}, {54, 17}};
    TBuilt b = BuildOver(desk, [&](TPoint p) { return TWindowHandle(pinholes.count({p.X, p.Y}) ? 2 : 1); });
    struct {
        const char *What;
        int I, J;
    } cases[] = {
        {"inner, odd column: left and right agree", 3, 2},
        {"inner, odd column and row: the diagonal agrees", 3, 3},
        {"top row: left and right agree", 3, 0},
        {"first column: above and below agree", 0, 3},
        {"last column: above and below agree", 10, 3},
    };
    for (auto c : cases) {
        EXPECT_EQ(b.Grid.Cell(c.I, c.J), 1u) << c.What;
        const TPoint p = b.Grid.ProbePoint(c.I, c.J);
        EXPECT_FALSE(b.Probed.count({p.X, p.Y})) << c.What;
    }
    // A uniform desktop is probed on the first pass's cells only.
    EXPECT_EQ(b.Probed.size(), 30u);
    EXPECT_EQ(b.Made, (std::vector<TWindowHandle>{1}));
}

TEST(WindowGrid, DisagreementsAndCornersAreProbed)
{
    // 12 x 10 cells: the last column and row are odd, so three corners come in the
    // second pass. Window 2 covers x >= 22 (from column 4 on).
    const TRect desk{0, 0, 60, 50};
    TBuilt b = BuildOver(desk, [](TPoint p) { return TWindowHandle(p.X >= 22 ? 2 : 1); });
    struct {
        const char *What;
        int I, J;
        TWindowHandle Want;
    } cases[] = {
        {"left 1, right 2: probed", 3, 2, 1},
        {"corner top right", 11, 0, 2},
        {"corner bottom left", 0, 9, 1},
        {"corner bottom right", 11, 9, 2},
    };
    for (auto c : cases) {
        EXPECT_EQ(b.Grid.Cell(c.I, c.J), c.Want) << c.What;
        const TPoint p = b.Grid.ProbePoint(c.I, c.J);
        EXPECT_TRUE(b.Probed.count({p.X, p.Y})) << c.What;
    }
    // Each window's object is made once, in the order met.
    EXPECT_EQ(b.Made, (std::vector<TWindowHandle>{1, 2}));
    EXPECT_EQ(b.Grid.ObjectAt(19, 10, false), 1);
    EXPECT_EQ(b.Grid.ObjectAt(22, 10, false), 2);
}

TEST(WindowGrid, FailingProbeOrObjectLeavesNothing)
{
    TWindowGrid g;
    g.Build(
        {0, 0, 20, 20},
        [](TPoint p) -> TWindowHandle {
            if (p.X < 10)
                throw std::runtime_error("gone");
            return p.Y < 10 ? 3 : 4;
        },
        [](TWindowHandle h) -> int {
            if (h == 4)
                throw std::runtime_error("cannot be read");
            return 0;
        });
    EXPECT_EQ(g.ObjectAt(2, 2, false), -1);
    EXPECT_EQ(g.ObjectAt(17, 2, false), 0);
    EXPECT_EQ(g.ObjectAt(17, 17, false), -1);
}

// Points in a gap between monitors take the window of a neighbouring cell: right, then
// above, then below (above, then below at the right edge); with one monitor nothing.
TEST(WindowGrid, GapBetweenMonitorsTakesANeighbour)
{
    // 8 x 6 cells; '.' is a gap, every other cell its own window (handle 1 + i + 8j), so
    // that no cell is taken from a neighbour while building.
    const std::vector<std::string> map = {
        "########", "########", "###..###", "###...#.", "###.#..#", "########",
    };
    auto id = [](int i, int j) { return TWindowHandle(1 + i + 8 * j); };
    TBuilt b = BuildOver({0, 0, 40, 30}, [&](TPoint p) {
        const int i = std::min(p.X / 5, 7), j = std::min(p.Y / 5, 5);
        return map[size_t(j)][size_t(i)] == '#' ? id(i, j) : 0;
    });
    struct {
        const char *What;
        int X, Y;
        bool Several;
        int Want;
    } cases[] = {
        {"on a window", 2, 2, true, int(id(0, 0))},
        {"right neighbour", 22, 12, true, int(id(5, 2))},
        {"right empty: above", 17, 12, true, int(id(3, 1))},
        {"right and above empty: below", 22, 17, true, int(id(4, 4))},
        {"below at y 22 (last row reachable)", 27, 22, true, int(id(5, 5))},
        {"at the right edge: above", 37, 17, true, int(id(7, 2))},
        {"one monitor: nothing", 22, 12, false, -1},
    };
    for (auto c : cases)
        EXPECT_EQ(b.Grid.ObjectAt(c.X, c.Y, c.Several), c.Want) << c.What;
}
