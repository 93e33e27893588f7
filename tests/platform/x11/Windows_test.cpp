// Window queries against real windows of another client, framed by the test desktop's
// window manager.
#include "TestWindows.h"

#include "platform/x11/ScreenGrabber.h"
#include "platform/x11/WindowInfo.h"
#include "platform/x11/WindowTree.h"

#include <gtest/gtest.h>

#include <set>

#include <algorithm>

using namespace x11;
using x11test::TOtherClient;
using x11test::WaitFor;

namespace {

class Windows : public ::testing::Test {
protected:
    xcb_window_t Managed(const TRect &r, int seed, const std::string &title = "Blc test window",
                         const std::string &cls = "BlcTest")
    {
        xcb_window_t w = Other.Create(r, seed, false, 0, title, cls);
        Other.Map(w);
        EXPECT_TRUE(WaitFor([&] { return Other.Managed(w); })) << "not managed";
        Settle();
        return w;
    }
    xcb_window_t Override(const TRect &r, int seed)
    {
        xcb_window_t w = Other.Create(r, seed, true);
        Other.Map(w);
        EXPECT_TRUE(WaitFor([&] { return Other.Viewable(w); }));
        Settle();
        return w;
    }
    void Settle()
    {
        Other.Sync();
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    TOtherClient Other;
};

TEST_F(Windows, RectanglesWithAndWithoutFrame)
{
    xcb_window_t w = Managed(RectFromSize(300, 200, 400, 300), 3);
    TRect inner, outer;
    ASSERT_TRUE(GetWindowRectNoFrame(w, inner));
    ASSERT_TRUE(GetWindowRect(w, outer));
    EXPECT_EQ(inner.Width(), 400);
    EXPECT_EQ(inner.Height(), 300);

    TFrameExtents ext;
    ASSERT_TRUE(GetFrameExtents(w, ext));
    EXPECT_GT(ext.Top, 0) << "the manager's title bar";
    EXPECT_EQ(outer, (TRect{inner.Left - ext.Left, inner.Top - ext.Top, inner.Right + ext.Right,
                            inner.Bottom + ext.Bottom}));
    // The manager's frame window, read on its own, covers exactly the outer rectangle.
    EXPECT_EQ(Other.Geometry(Other.FrameOf(w)), outer);

    // The inner rectangle is where the window's own pixels are on the screen.
    Other.Raise(Other.FrameOf(w));
    Settle();
    TPxBitmap shot;
    ASSERT_TRUE(GrabScreenRect(inner, shot));
    std::string first;
    EXPECT_EQ(x11test::CountPatternMismatches(shot, 0, 0, 400, 300, 3, 0, 0, &first), 0) << first;
}

TEST_F(Windows, ClientShadowsAreTakenOff)
{
    xcb_window_t w = Managed(RectFromSize(900, 150, 300, 200), 4);
    uint32_t gtk[4] = {10, 12, 8, 14}; // left, right, top, bottom
    xcb_change_property(Other.Conn, XCB_PROP_MODE_REPLACE, w, Other.Atom("_GTK_FRAME_EXTENTS"), XCB_ATOM_CARDINAL,
                        32, 4, gtk);
    Other.Sync();
    TRect inner;
    ASSERT_TRUE(GetWindowRectNoFrame(w, inner));
    TFrameExtents shadow;
    ASSERT_TRUE(GetClientShadowExtents(w, shadow));
    EXPECT_EQ(shadow, (TFrameExtents{10, 12, 8, 14}));
    EXPECT_EQ(inner.Width(), 300 - 22);
    EXPECT_EQ(inner.Height(), 200 - 22);
}

TEST_F(Windows, WindowAtPointFollowsStackingFramesAndExclusions)
{
    xcb_window_t lower = Managed(RectFromSize(200, 500, 400, 300), 5, "Lower");
    xcb_window_t upper = Managed(RectFromSize(450, 600, 400, 300), 6, "Upper");
    xcb_window_t child = Other.Create(RectFromSize(50, 40, 100, 80), 7, false, lower);
    Other.Map(child);
    Settle();
    Other.Raise(Other.FrameOf(upper));
    Settle();

    TRect lo, up, loOuter;
    ASSERT_TRUE(GetWindowRectNoFrame(lower, lo));
    ASSERT_TRUE(GetWindowRectNoFrame(upper, up));
    ASSERT_TRUE(GetWindowRect(lower, loOuter));
    TPoint overlap{up.Left + 10, up.Top + 10};
    ASSERT_TRUE(lo.Contains(overlap));
    TPoint inChild{lo.Left + 60, lo.Top + 50};
    TPoint titleBar{lo.Left + 20, loOuter.Top + 3};

    TWindowTree tree;
    ASSERT_TRUE(tree.Build());
    struct {
        const char *What;
        TPoint P;
        xcb_window_t Top, Deep;
    } cases[] = {
        {"overlap, upper on top", overlap, upper, upper},
        {"lower only", {lo.Left + 300, lo.Top + 20}, lower, lower},
        {"child window", inChild, lower, child},
        {"frame title bar", titleBar, lower, lower},
    };
    for (auto &c : cases) {
        EXPECT_EQ(tree.TopLevelAt(c.P), c.Top) << c.What;
        EXPECT_EQ(tree.WindowAt(c.P), c.Deep) << c.What;
        EXPECT_EQ(WindowFromPoint(c.P), c.Deep) << c.What << " (fresh snapshot)";
    }
    EXPECT_EQ(tree.ChildAt(lower, inChild), child);
    EXPECT_EQ(tree.ChildAt(lower, {lo.Left + 300, lo.Top + 20}), lower);
    EXPECT_EQ(tree.ChildAt(lower, {0, 0}), 0u);

    // Raising the lower one changes who is on top.
    ASSERT_TRUE(RaiseWindow(lower));
    EXPECT_TRUE(WaitFor([&] { return WindowFromPoint(overlap) == lower; }));

    // An overlay of ours on top is looked through when excluded.
    xcb_window_t overlay = Override(RectFromSize(100, 450, 900, 500), 8);
    EXPECT_EQ(WindowFromPoint(overlap), overlay);
    EXPECT_EQ(WindowFromPoint(overlap, {overlay}), lower);
    EXPECT_EQ(TopLevelWindowFromPoint(inChild, {overlay}), lower);
}

// The lattice sweep answers exactly what WindowAt answers point by point: frames, child
// windows (also one reaching past its parent), a shaped window with a hole, an
// excluded window on top and the bare desktop.
TEST_F(Windows, LatticeAgreesWithWindowAt)
{
    xcb_window_t lower = Managed(RectFromSize(200, 500, 400, 300), 5, "Lower");
    xcb_window_t child = Other.Create(RectFromSize(50, 40, 100, 80), 7, false, lower);
    xcb_window_t past = Other.Create(RectFromSize(350, 250, 100, 100), 8, false, lower);
    xcb_window_t grandchild = Other.Create(RectFromSize(10, 10, 30, 30), 9, false, child);
    for (xcb_window_t w : {child, past, grandchild})
        Other.Map(w);
    xcb_window_t shaped = Override(RectFromSize(500, 450, 200, 150), 10);
    Other.Shape(shaped, {{0, 0, 100, 50}, {50, 50, 150, 100}});
    xcb_window_t ours = Override(RectFromSize(150, 700, 200, 200), 11);
    Settle();
    TWindowTree tree;
    ASSERT_TRUE(tree.Build());
    std::vector<int> xs, ys;
    for (int x = 100; x < 900; x += 3)
        xs.push_back(x);
    for (int y = 400; y < 950; y += 3)
        ys.push_back(y);
    for (const std::vector<TWindowHandle> &exclude : {std::vector<TWindowHandle>{}, std::vector<TWindowHandle>{ours}}) {
        std::vector<TWindowHandle> got;
        tree.WindowsAtLattice(xs, ys, exclude, got);
        ASSERT_EQ(got.size(), xs.size() * ys.size());
        long bad = 0;
        std::set<TWindowHandle> seen;
        for (size_t j = 0; j < ys.size(); ++j)
            for (size_t i = 0; i < xs.size(); ++i) {
                const TWindowHandle want = tree.WindowAt({xs[i], ys[j]}, exclude);
                seen.insert(want);
                bad += got[i + xs.size() * j] != want;
            }
        EXPECT_EQ(bad, 0) << exclude.size() << " excluded";
        for (xcb_window_t w : {lower, child, past, grandchild, shaped})
            EXPECT_TRUE(seen.count(w)) << "the points meet window " << w;
        EXPECT_EQ(seen.count(ours), exclude.empty() ? 1u : 0u);
    }
}

TEST_F(Windows, ShapedWindowGivesItsRegion)
{
    xcb_window_t s = Override(RectFromSize(1300, 300, 200, 150), 9);
    Other.Shape(s, {{0, 0, 100, 50}, {50, 50, 150, 100}});
    Settle();
    std::vector<TRect> shape;
    ASSERT_TRUE(GetWindowShape(s, shape));
    // The server may split rectangles differently; compare the covered pixels.
    auto covered = [&](int x, int y) {
        return std::any_of(shape.begin(), shape.end(), [&](const TRect &r) { return r.Contains({x, y}); });
    };
    for (int y = 290; y < 460; y += 3)
        for (int x = 1290; x < 1510; x += 3) {
            int lx = x - 1300, ly = y - 300;
            bool want = (lx >= 0 && lx < 100 && ly >= 0 && ly < 50) || (lx >= 50 && lx < 200 && ly >= 50 && ly < 150);
            ASSERT_EQ(covered(x, y), want) << x << "," << y;
        }
    // The pointer goes through the hole.
    EXPECT_EQ(WindowFromPoint({1310, 310}), s);
    EXPECT_NE(WindowFromPoint({1310, 400}), s);

    xcb_window_t plain = Override(RectFromSize(1600, 300, 50, 50), 10);
    EXPECT_FALSE(GetWindowShape(plain, shape));
    EXPECT_TRUE(shape.empty());
}

TEST_F(Windows, NamesAndIdentity)
{
    xcb_window_t w = Managed(RectFromSize(250, 250, 200, 100), 11, "Grüße – test", "BlcNames");
    EXPECT_EQ(GetWindowTitle(w), "Grüße – test");
    EXPECT_EQ(GetWindowClassName(w), "BlcNames");
    EXPECT_EQ(GetWindowInstanceName(w), "blctest");
    EXPECT_EQ(GetWindowPid(w), uint32_t(getpid()));
    EXPECT_EQ(GetTopLevelWindow(Other.FrameOf(w)), w) << "frame to client";
    EXPECT_EQ(GetTopLevelWindow(w), w);

    TWindowIdentity id = GetWindowIdentity(w);
    EXPECT_TRUE(IsSameWindow(id));
    // A new title is still the same window.
    Other.SetText(w, Other.Atom("_NET_WM_NAME"), Other.Atom("UTF8_STRING"), "Renamed");
    EXPECT_TRUE(IsSameWindow(id));
    // Another program behind the same id is not.
    Other.SetPid(w, uint32_t(getpid()) + 1);
    EXPECT_FALSE(IsSameWindow(id));
    Other.SetPid(w, uint32_t(getpid()));
    EXPECT_TRUE(IsSameWindow(id));
    Other.Destroy(w);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsSameWindow(id));
    EXPECT_FALSE(IsSameWindow(TWindowIdentity{}));
}

TEST_F(Windows, ForegroundFollowsActivation)
{
    xcb_window_t a = Managed(RectFromSize(100, 100, 200, 150), 12, "Active A");
    xcb_window_t b = Managed(RectFromSize(400, 100, 200, 150), 13, "Active B");
    ASSERT_TRUE(ActivateWindow(a));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == a; }));
    ASSERT_TRUE(ActivateWindow(b));
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == b; }));
    EXPECT_TRUE(IsWindowVisible(b));
    Other.Destroy(b);
    EXPECT_FALSE(ActivateWindow(b));
}

TEST_F(Windows, StackingListAndStates)
{
    xcb_window_t a = Managed(RectFromSize(700, 400, 200, 150), 14, "Stack A");
    xcb_window_t b = Managed(RectFromSize(750, 450, 200, 150), 15, "Stack B");
    Other.Raise(Other.FrameOf(b));
    Settle();
    auto list = GetStackedWindows();
    auto ia = std::find(list.begin(), list.end(), a), ib = std::find(list.begin(), list.end(), b);
    ASSERT_NE(ia, list.end());
    ASSERT_NE(ib, list.end());
    EXPECT_LT(ia, ib) << "bottom to top";

    EXPECT_FALSE(IsWindowMaximized(a));
    EXPECT_FALSE(IsWindowMinimized(a));
    // Ask the manager to maximise, then to iconify, as a user would.
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = a;
    ev.type = Other.Atom("_NET_WM_STATE");
    ev.data.data32[0] = 1; // add
    ev.data.data32[1] = Other.Atom("_NET_WM_STATE_MAXIMIZED_VERT");
    ev.data.data32[2] = Other.Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    ev.data.data32[3] = 1;
    xcb_send_event(Other.Conn, 0, Other.Screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    Other.Sync();
    EXPECT_TRUE(WaitFor([&] { return IsWindowMaximized(a); }));

    xcb_client_message_event_t ic{};
    ic.response_type = XCB_CLIENT_MESSAGE;
    ic.format = 32;
    ic.window = b;
    ic.type = Other.Atom("WM_CHANGE_STATE");
    ic.data.data32[0] = 3; // iconic
    xcb_send_event(Other.Conn, 0, Other.Screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ic));
    Other.Sync();
    EXPECT_TRUE(WaitFor([&] { return IsWindowMinimized(b); }));
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(b); }));
    // Activation brings it back.
    ASSERT_TRUE(ActivateWindow(b));
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(b) && !IsWindowMinimized(b); }));
}

TEST(WindowQueries, TaskbarIsTheDockAlongTheBottom)
{
    // The test desktop's tray bar is a dock along the bottom of the screen.
    TRect bar;
    ASSERT_TRUE(GetTaskbarRect(bar));
    EXPECT_FALSE(bar.IsEmpty());
    EXPECT_EQ(bar.Bottom, 1080);
    EXPECT_GT(bar.Top, 900);
}

TEST(WindowQueries, GoneWindowsAnswerNeutrally)
{
    TRect r;
    TFrameExtents e;
    std::vector<TRect> shape;
    for (TWindowHandle h : {TWindowHandle(0), TWindowHandle(0x7ffffff0)}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_FALSE(GetWindowRect(h, r));
        EXPECT_FALSE(GetWindowRectNoFrame(h, r));
        EXPECT_FALSE(GetFrameExtents(h, e));
        EXPECT_FALSE(GetWindowShape(h, shape));
        EXPECT_EQ(GetWindowTitle(h), "");
        EXPECT_EQ(GetWindowClassName(h), "");
        EXPECT_EQ(GetWindowPid(h), 0u);
        EXPECT_EQ(GetTopLevelWindow(h), 0u);
    }
    EXPECT_NE(GetRootWindow(), 0u);
    EXPECT_EQ(GetTopLevelWindow(GetRootWindow()), GetRootWindow());
}

} // namespace
