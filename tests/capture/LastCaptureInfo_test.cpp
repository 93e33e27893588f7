#include "capture/LastCaptureInfo.h"

#include <gtest/gtest.h>

using x11::TRect;

namespace {

TEST(LastCaptureInfo, RepeatNeedsAKindAndTheSameDesktop)
{
    const TRect desk{0, 0, 3200, 1080};
    TLastCaptureInfo m;
    EXPECT_FALSE(m.CanRepeat(desk)) << "nothing captured yet";
    m.RememberDesktopRect(desk);
    EXPECT_EQ(m.DesktopRect, (TRect{0, 0, 3200, 1080})) << "width and height in Right and Bottom";
    struct {
        int Kind;
        TRect Now;
        bool Repeat;
    } cases[] = {
        {2, desk, true},
        {5, desk, true},
        {3, desk, true},
        {0, desk, false},
        {-1, desk, false},
        {2, {0, 0, 1920, 1080}, false},     // a monitor gone
        {2, {-1280, 0, 1920, 1080}, false}, // same size, moved origin
        {1, desk, false},                   // no window remembered
        {4, desk, false},                   // empty set
    };
    for (auto &c : cases) {
        m.Kind = c.Kind;
        EXPECT_EQ(m.CanRepeat(c.Now), c.Repeat) << "kind " << c.Kind;
    }
    TLastCaptureInfo moved;
    moved.RememberDesktopRect({-1280, -24, 1920, 1080});
    EXPECT_EQ(moved.DesktopRect, (TRect{-1280, -24, 3200, 1104}));
    EXPECT_TRUE(moved.IsDesktopUnchanged({-1280, -24, 1920, 1080}));
}

TEST(LastCaptureInfo, WindowSetEndsAtTheFirstEmptySlot)
{
    TLastCaptureInfo m;
    EXPECT_EQ(m.WindowSetCount(), 0);
    EXPECT_FALSE(m.LastWindowSetExists());
    m.Windows[0].Handle = 11;
    m.Windows[1].Handle = 12;
    m.Windows[3].Handle = 14; // after the gap: not part of the set
    EXPECT_EQ(m.WindowSetCount(), 2);
    for (auto &w : m.Windows)
        w.Handle = 99;
    EXPECT_EQ(m.WindowSetCount(), TLastCaptureInfo::kMaxWindows);
}

} // namespace
