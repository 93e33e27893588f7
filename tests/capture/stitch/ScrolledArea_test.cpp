#include "capture/ScrolledArea.h"

#include "SimDesktop.h"

#include <gtest/gtest.h>

namespace {

// A window drawn in one piece, as GTK and Qt draw theirs: a grey frame two columns wide,
// a menu band, the view of a text page (dark marks on white, the right part of each line
// blank), a scroll bar whose thumb moves a little, and a status band.
struct TOneWindow {
    static constexpr int W = 300, H = 260, Frame = 2, Menu = 24, Status = 18, Bar = 12;
    static constexpr int ViewTop = Menu, ViewBottom = H - Status - 1; // both included
    static constexpr int ViewLeft = Frame, ViewRight = W - Frame - Bar - 1;

    static int32_t Pack(TRGB c) { return int32_t(c.r) << 16 | int32_t(c.g) << 8 | c.b; }
    static int32_t Text(int x, int y)
    {
        if (x > 180 || y % 16 < 4)
            return 0xffffff;
        return (uint32_t(x * 7 + (y / 16) * 131) * 2654435761u) >> 30 ? 0xffffff : 0x202020;
    }
    // The window with the page scrolled to `scroll`.
    static std::vector<int32_t> Frame_(int scroll)
    {
        std::vector<int32_t> f(size_t(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                int32_t v;
                if (x < Frame || x >= W - Frame)
                    v = 0x808080;
                else if (y < ViewTop)
                    v = Pack(stitchtest::HeaderAt(x, y));
                else if (y > ViewBottom)
                    v = Pack(stitchtest::FooterAt(x, y));
                else if (x > ViewRight) {
                    const int thumb = ViewTop + scroll / 10;
                    v = y >= thumb && y < thumb + 40 ? 0x505050 : 0xdddddd;
                } else
                    v = Text(x - ViewLeft, y - ViewTop + scroll);
                f[size_t(y) * W + size_t(x)] = v;
            }
        return f;
    }
};

TEST(ScrolledArea, OneWindowGivesItsViewAlone)
{
    using T = TOneWindow;
    struct {
        const char *Name;
        x11::TPoint Seed;
        bool Cursor; // a text cursor blinked off between the frames
    } cases[] = {
        {"pointer in the view", {100, 120}, false},
        {"pointer over the menu", {100, 5}, false},
        {"pointer at the view's bottom", {100, T::ViewBottom - 2}, false},
        {"a blinking cursor", {100, 120}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const int shift = 37;
        const std::vector<int32_t> prev = T::Frame_(0);
        std::vector<int32_t> cur = T::Frame_(shift);
        if (c.Cursor)
            for (int y = 100; y < 116; ++y)
                cur[size_t(y) * T::W + 60] = 0x000000;
        TStitchRect a;
        ASSERT_TRUE(FindScrolledArea(prev.data(), cur.data(), T::W, T::H, shift, c.Seed, a));
        EXPECT_EQ(a.Left, T::ViewLeft);
        EXPECT_EQ(a.Right, T::ViewRight);
        EXPECT_EQ(a.Top, T::ViewTop);
        EXPECT_EQ(a.Bottom, T::ViewBottom);
    }
}

TEST(ScrolledArea, NothingFollowsAWrongShift)
{
    using T = TOneWindow;
    const std::vector<int32_t> prev = T::Frame_(0), cur = T::Frame_(37);
    TStitchRect a;
    EXPECT_FALSE(FindScrolledArea(prev.data(), cur.data(), T::W, T::H, 20, {100, 120}, a));
    EXPECT_FALSE(FindScrolledArea(prev.data(), cur.data(), T::W, T::H, 0, {100, 120}, a));
}

TEST(ScrolledArea, ChildScrollBarsTable)
{
    const x11::TRect win = x11::RectFromSize(100, 100, 400, 300);
    struct {
        const char *Name;
        std::vector<x11::TRect> Children;
        int Left, Right, Bottom;
    } cases[] = {
        // xterm -sb: a bar 14 wide at the left, one pixel out for its border.
        {"a bar at the left", {x11::RectFromSize(99, 99, 16, 302)}, 15, 0, 0},
        // Xaw text: a bar at the left and one along the bottom.
        {"left and bottom", {x11::RectFromSize(101, 100, 14, 300), x11::RectFromSize(115, 386, 385, 14)}, 15, 0, 14},
        {"a bar at the right", {x11::RectFromSize(485, 100, 15, 300)}, 0, 15, 0},
        {"a narrow window in the middle is no bar", {x11::RectFromSize(300, 100, 15, 300)}, 0, 0, 0},
        {"a short one is no bar", {x11::RectFromSize(485, 100, 15, 100)}, 0, 0, 0},
        {"a wide one is no bar", {x11::RectFromSize(440, 100, 60, 300)}, 0, 0, 0},
        {"a window elsewhere", {x11::RectFromSize(900, 100, 15, 300)}, 0, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TBarTrims t = ChildScrollBarTrims(win, c.Children);
        EXPECT_EQ(t.Left, c.Left);
        EXPECT_EQ(t.Right, c.Right);
        EXPECT_EQ(t.Bottom, c.Bottom);
    }
}

TEST(ScrolledArea, PicturesMovedTable)
{
    TPxBitmap a(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            a.Row24(y)[x] = stitchtest::PageAt(x, y);
    struct {
        const char *Name;
        int X, Y, W, H; // the patch that differs
        bool Moved;
    } cases[] = {
        {"the same", 0, 0, 0, 0, false},
        {"a text cursor", 50, 60, 2, 17, false},
        {"a block cursor", 50, 60, 12, 40, false},
        {"a wider patch", 50, 60, 13, 10, true},
        {"a taller patch", 50, 60, 1, 41, true},
        {"everything", 0, 0, 200, 150, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TPxBitmap b = a;
        for (int y = c.Y; y < c.Y + c.H; ++y)
            for (int x = c.X; x < c.X + c.W; ++x)
                b.Row24(y)[x] = PxRGB(1, 2, 3);
        EXPECT_EQ(PicturesMoved(a, b), c.Moved);
    }
}

} // namespace
