// Synthetic input reaches another program's window as a user's would.
#include "TestWindows.h"

#include "platform/x11/CursorImage.h"
#include "platform/x11/SyntheticInput.h"
#include "platform/x11/WindowInfo.h"

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

using namespace x11;
using x11test::WaitFor;

namespace {

struct TSeen {
    uint8_t Type;
    uint8_t Detail;
    int X, Y;
    uint16_t State;
};

class Input : public ::testing::Test {
protected:
    void SetUp() override
    {
        Win = Other.Create(RectFromSize(500, 300, 300, 200), 20, true);
        uint32_t mask = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_KEY_PRESS;
        xcb_change_window_attributes(Other.Conn, Win, XCB_CW_EVENT_MASK, &mask);
        Other.Map(Win);
        ASSERT_TRUE(WaitFor([&] { return Other.Viewable(Win); }));
        Other.Sync();
        Drain();
    }
    void Drain()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(Other.Conn))
            std::free(e);
    }
    // Events of the kinds asked for that reach the window within the time.
    std::vector<TSeen> Collect(int want, int ms = 2000)
    {
        std::vector<TSeen> out;
        WaitFor(
            [&] {
                while (xcb_generic_event_t *e = xcb_poll_for_event(Other.Conn)) {
                    uint8_t t = e->response_type & ~0x80;
                    if (t == XCB_BUTTON_PRESS || t == XCB_BUTTON_RELEASE || t == XCB_KEY_PRESS) {
                        auto *b = reinterpret_cast<xcb_button_press_event_t *>(e);
                        out.push_back({t, b->detail, b->root_x, b->root_y, b->state});
                    }
                    std::free(e);
                }
                return int(out.size()) >= want;
            },
            ms);
        return out;
    }
    x11test::TOtherClient Other;
    xcb_window_t Win = 0;
};

TEST_F(Input, WheelTurnsReachTheWindowUnderThePoint)
{
    struct {
        int Delta;
        bool Horizontal;
        uint8_t Button;
        int Presses;
    } cases[] = {
        {-120, false, 5, 1}, {120, false, 4, 1}, {-360, false, 5, 3}, {-50, false, 5, 1},
        {-120, true, 7, 1},  {120, true, 6, 1},
    };
    for (auto &c : cases) {
        Drain();
        TPoint at{600, 350};
        ASSERT_TRUE(SendMouseWheel(at, c.Delta, c.Horizontal));
        std::vector<TSeen> seen = Collect(2 * c.Presses);
        ASSERT_EQ(int(seen.size()), 2 * c.Presses) << "delta " << c.Delta;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].Type, i % 2 ? XCB_BUTTON_RELEASE : XCB_BUTTON_PRESS);
            EXPECT_EQ(seen[i].Detail, c.Button) << "delta " << c.Delta;
            EXPECT_EQ(seen[i].X, at.X);
            EXPECT_EQ(seen[i].Y, at.Y);
        }
    }
    EXPECT_FALSE(SendMouseWheel({600, 350}, 0));
}

TEST_F(Input, ClicksAtAPointAndWhereThePointerIs)
{
    ASSERT_TRUE(SendMouseClickAt({510, 320}));
    std::vector<TSeen> seen = Collect(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Type, XCB_BUTTON_PRESS);
    EXPECT_EQ(seen[0].Detail, 1);
    EXPECT_EQ(seen[1].Type, XCB_BUTTON_RELEASE);
    EXPECT_EQ(seen[0].X, 510);
    EXPECT_EQ(seen[0].Y, 320);

    ASSERT_TRUE(SetCursorPos({700, 450}));
    ASSERT_TRUE(SendMouseClick());
    seen = Collect(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].X, 700);
    EXPECT_EQ(seen[0].Y, 450);
}

TEST_F(Input, KeyPressWithModifiers)
{
    xcb_set_input_focus(Other.Conn, XCB_INPUT_FOCUS_POINTER_ROOT, Win, XCB_CURRENT_TIME);
    Other.Sync();
    SetCursorPos({600, 350});
    xcb_key_symbols_t *syms = xcb_key_symbols_alloc(Other.Conn);
    xcb_keycode_t *kc = xcb_key_symbols_get_keycode(syms, XK_a);
    xcb_keycode_t a = kc ? kc[0] : 0;
    std::free(kc);
    xcb_key_symbols_free(syms);

    Drain();
    ASSERT_TRUE(SendKeyPress('A', kModControl | kModShift));
    // Modifier keys arrive as key presses of their own; the letter comes with both held.
    std::vector<TSeen> seen = Collect(3);
    auto it = std::find_if(seen.begin(), seen.end(), [&](const TSeen &s) { return s.Detail == a; });
    ASSERT_NE(it, seen.end());
    EXPECT_EQ(it->State & (XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT);
    EXPECT_FALSE(SendKeyPress(7));
}

TEST(WheelLines, KeptForThisProgram)
{
    int before = GetWheelScrollLines();
    EXPECT_EQ(before, 3);
    SetWheelScrollLines(0);
    EXPECT_EQ(GetWheelScrollLines(), 0);
    SetWheelScrollLines(before);
}

// A relative move, as a mouse gives it, from another client.
void NudgePointer(x11test::TOtherClient &o, int dx, int dy)
{
    xcb_test_fake_input(o.Conn, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, int16_t(dx), int16_t(dy), 0);
    o.Sync();
}

TEST(ClipCursor, ConfinesAndReleases)
{
    x11test::TOtherClient other;
    const TRect box = RectFromSize(1000, 500, 40, 30);
    ASSERT_TRUE(SetCursorPos({100, 100}));
    ASSERT_TRUE(ClipCursor(&box));
    TPoint p;
    ASSERT_TRUE(GetCursorPos(p));
    EXPECT_TRUE(box.Contains(p)) << "moved inside: " << p.X << "," << p.Y;
    struct {
        int Dx, Dy;
    } moves[] = {
        {300, 0}, {-300, 0}, {0, 200}, {0, -200}, // pushed against each side
        {20, 15}, {150, 150},                     // a dash from inside stops at the corner
        {-5, -5}, {-5, -5}, {-5, -5}, {-5, -5}, {-5, -5}, {-5, -5}, {-5, -5}, {-5, -5}, // a slide
        {5, 5},   {5, 5},   {5, 5},   {5, 5},   {5, 5},   {5, 5},   {5, 5},   {5, 5},   {5, 5},
    };
    for (auto &m : moves) {
        NudgePointer(other, m.Dx, m.Dy);
        ASSERT_TRUE(GetCursorPos(p));
        EXPECT_TRUE(box.Contains(p)) << "after " << m.Dx << "," << m.Dy << ": " << p.X << "," << p.Y;
    }
    EXPECT_TRUE(ClipCursor(nullptr));
    NudgePointer(other, 300, 0);
    ASSERT_TRUE(GetCursorPos(p));
    EXPECT_FALSE(box.Contains(p)) << "released";
    TRect empty;
    EXPECT_FALSE(ClipCursor(&empty));
}

} // namespace

// A box at the screen's top-left corner (a monitor there): the lines outside the screen
// are left out, the others still hold.
TEST(ClipCursor, BoxAtTheScreenCorner)
{
    x11test::TOtherClient other;
    const TRect box = RectFromSize(0, 0, 40, 30);
    ASSERT_TRUE(ClipCursor(&box));
    TPoint p;
    for (auto m : {std::pair{-50, -50}, std::pair{300, 0}, std::pair{0, 300}, std::pair{-300, -300}}) {
        NudgePointer(other, m.first, m.second);
        ASSERT_TRUE(GetCursorPos(p));
        EXPECT_TRUE(box.Contains(p)) << "after " << m.first << "," << m.second << ": " << p.X << "," << p.Y;
    }
    EXPECT_TRUE(ClipCursor(nullptr));
}
