// The stitch engines on the test desktop against a real scrolling Qt window whose
// picture is known pixel for pixel, and against xterm.
#include "ScrollChild.h"

#include "capture/StitchEngine.h"
#include "capture/X11ScrollDesktop.h"
#include "capture/stitch/SimDesktop.h"
#include "platform/x11/CursorImage.h"
#include "platform/x11/WindowInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

using scrolltest::Pump;
using scrolltest::TChild;
using stitchtest::PageAt;


// No mouse button is held and the pointer goes where it is sent.
void ExpectPointerFree()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_pointer_reply_t *r = xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mask & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3), 0) << "a button is held";
    std::free(r);
    xcb_disconnect(c);
    ASSERT_TRUE(x11::SetCursorPos({1500, 900}));
    Pump(50);
    x11::TPoint p;
    ASSERT_TRUE(x11::GetCursorPos(p));
    EXPECT_EQ(p, (x11::TPoint{1500, 900})) << "the pointer is still confined";
}


template <class F> std::string FirstDifference(const TStitchCanvas &r, int w, int h, F expected)
{
    if (r.Width() != w || r.Height() != h)
        return "size " + std::to_string(r.Width()) + " x " + std::to_string(r.Height()) + ", want " +
               std::to_string(w) + " x " + std::to_string(h);
    for (int y = 0; y < h; ++y) {
        const TRGB *row = r.Row(y);
        for (int x = 0; x < w; ++x)
            if (!(row[x] == expected(x, y)))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    }
    return "";
}

TEST(StitchEngineX11, OrdinaryEngineGivesTheWholeWindowContent)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "2400", "--view", "600", "500", "--at", "150", "80"}));
    ASSERT_EQ(child.Client.Width(), 600);
    ASSERT_EQ(child.Client.Height(), 40 + 500 + 24);
    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.DelayBeforeScroll = 0;
    e.StitchWindow(child.Client);
    EXPECT_TRUE(e.Stitched);
    // The scrolled area alone, whole.
    EXPECT_TRUE(e.AreaFound);
    EXPECT_EQ(FirstDifference(e.Result, 600, 2400, [](int x, int y) { return PageAt(x, y); }), "");
    ExpectPointerFree();
}

// A browser's tool bar rows go with the rest of what does not scroll.
TEST(StitchEngineX11, BrowserToolbarRowsAreCut)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "1500", "--class", "Firefox"}));
    EXPECT_EQ(x11::GetWindowClassName(child.Window), "Firefox");
    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.BrowserKind = 1;
    e.TopPaneProbe = true;
    e.DelayBeforeScroll = 0;
    e.StitchWindow(child.Client);
    EXPECT_EQ(FirstDifference(e.Result, 600, 1500, [](int x, int y) { return PageAt(x, y); }), "");
    ExpectPointerFree();
}

TEST(StitchEngineX11, WidePageInTwoColumns)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "1300", "900", "--view", "800", "500"}));
    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.DelayBeforeScroll = 0;
    // The scrolled area itself: tool and status bars would repeat in every column.
    e.StitchWindow(child.Viewport);
    EXPECT_EQ(e.Columns, 2);
    EXPECT_EQ(FirstDifference(e.Result, 1300, 900, [](int x, int y) { return PageAt(x, y); }), "");
    ExpectPointerFree();
}

TEST(StitchEngineX11, ArrowEngineGivesTheMarkedArea)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "1200", "--view", "600", "400", "--scrollbar"}));
    ASSERT_GT(child.Bar.Width(), 5);
    const x11::TRect &v = child.Viewport;
    // The area: 20 columns in, from 10 rows below the view's top to 30 above its bottom.
    const TStitchRect area{v.Left + 20, v.Top + 10, v.Left + 519, v.Bottom - 31};
    const x11::TPoint arrow{child.Bar.Left + child.Bar.Width() / 2, child.Bar.Bottom - child.Bar.Width() / 2};
    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.DelayBeforeScroll = 0;
    e.StitchByArrowClicks(area, arrow);
    EXPECT_TRUE(e.Stitched);
    EXPECT_FALSE(e.TargetLost);
    // Page rows 10 .. the end less the 30 rows below the area in the last view.
    EXPECT_EQ(FirstDifference(e.Result, 500, 1200 - 10 - 30, [](int x, int y) { return PageAt(x + 20, y + 10); }),
              "");
    ExpectPointerFree();
}

TEST(StitchEngineX11, KilledTargetEndsWithWhatWasStitched)
{
    TChild child;
    ASSERT_TRUE(child.Start({"--page", "600", "20000"}));
    TX11ScrollDesktop desktop;
    TStitchEngine e(desktop);
    e.DelayBeforeScroll = 0;
    int passes = 0;
    desktop.KeepNote = [&] {
        if (++passes == 8) {
            child.Proc.kill();
            child.Proc.waitForFinished(3000);
        }
    };
    QElapsedTimer t;
    t.start();
    e.StitchWindow(child.Client);
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_TRUE(e.Stitched);
    ASSERT_GT(e.Result.Height(), 564);
    // The part stitched before the kill is the page's top.
    const int rows = e.Result.Height() - 400;
    EXPECT_EQ(FirstDifference(e.Result, 600, e.Result.Height(),
                              [&](int x, int y) { return y < rows ? PageAt(x, y) : e.Result.Row(y)[x]; }),
              "");
    ExpectPointerFree();
}

} // namespace
