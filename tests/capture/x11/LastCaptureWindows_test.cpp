// Repeat-last-capture of a window or window set on the test desktop: the remembered
// windows must still be there and still be the same windows.
#include "platform/x11/TestWindows.h"

#include "capture/LastCaptureInfo.h"
#include "platform/x11/Monitors.h"

#include <gtest/gtest.h>

namespace {

TEST(LastCaptureWindows, RepeatFollowsTheRememberedWindows)
{
    x11test::TOtherClient other;
    xcb_window_t a = other.Create(x11::RectFromSize(100, 100, 80, 60), 1, true);
    xcb_window_t b = other.Create(x11::RectFromSize(300, 100, 80, 60), 2, true);
    other.Map(a);
    other.Map(b);
    other.Sync();

    const x11::TRect desk = x11::GetDesktopRect();
    TLastCaptureInfo m;
    m.RememberDesktopRect(desk);
    m.Kind = 1;
    m.Window = x11::GetWindowIdentity(a);
    EXPECT_TRUE(m.CanRepeat(desk));

    m.Kind = 4;
    m.Windows[0] = x11::GetWindowIdentity(a);
    m.Windows[1] = x11::GetWindowIdentity(b);
    EXPECT_TRUE(m.CanRepeat(desk));

    // Another program now owns what is behind window b's id.
    other.SetPid(b, uint32_t(getpid()) + 7);
    EXPECT_FALSE(m.CanRepeat(desk)) << "a window of the set is not the same one";
    m.Kind = 1;
    EXPECT_TRUE(m.CanRepeat(desk)) << "window a is untouched";

    other.Destroy(a);
    EXPECT_FALSE(m.CanRepeat(desk)) << "the remembered window was closed";
}

} // namespace
