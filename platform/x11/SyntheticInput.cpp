#include "platform/x11/SyntheticInput.h"

#include "platform/x11/CursorImage.h"
#include "platform/x11/X11Connection.h"

#include <X11/keysym.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace x11 {
using namespace detail;

namespace {

bool HasXTest(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_test_id);
    return ext && ext->present;
}

void Fake(xcb_connection_t *c, uint8_t type, uint8_t detail, int x = 0, int y = 0)
{
    xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? Root() : xcb_window_t(XCB_NONE),
                        int16_t(x), int16_t(y), 0);
}

bool Click(xcb_connection_t *c, uint8_t button, int times)
{
    for (int i = 0; i < times; ++i) {
        Fake(c, XCB_BUTTON_PRESS, button);
        Fake(c, XCB_BUTTON_RELEASE, button);
    }
    Sync(c);
    return !xcb_connection_has_error(c);
}

bool MoveTo(xcb_connection_t *c, TPoint p)
{
    Fake(c, XCB_MOTION_NOTIFY, 0, p.X, p.Y);
    return true;
}

std::atomic<int> gWheelLines{3};

std::mutex gClipMutex;
std::vector<xcb_xfixes_barrier_t> gBarriers;
xcb_connection_t *gBarrierConn = nullptr;

void FreeBarriers()
{
    if (gBarrierConn && PeekConn() == gBarrierConn)
        for (xcb_xfixes_barrier_t b : gBarriers)
            xcb_xfixes_delete_pointer_barrier(gBarrierConn, b);
    if (gBarrierConn && PeekConn() == gBarrierConn)
        Sync(gBarrierConn);
    gBarriers.clear();
    gBarrierConn = nullptr;
}

} // namespace

bool SendMouseWheel(TPoint at, int delta, bool horizontal)
{
    xcb_connection_t *c = Conn();
    if (!c || !HasXTest(c) || delta == 0)
        return false;
    MoveTo(c, at);
    int notches = std::max(1, std::abs(delta) / kWheelDelta);
    uint8_t button = horizontal ? (delta < 0 ? 7 : 6) : (delta < 0 ? 5 : 4);
    return Click(c, button, notches);
}

bool SendMouseClick()
{
    xcb_connection_t *c = Conn();
    return c && HasXTest(c) && Click(c, 1, 1);
}

bool SendMouseClickAt(TPoint at)
{
    xcb_connection_t *c = Conn();
    if (!c || !HasXTest(c))
        return false;
    MoveTo(c, at);
    return Click(c, 1, 1);
}

bool SendKeyPress(unsigned virtualKey, unsigned modifiers)
{
    xcb_connection_t *c = Conn();
    if (!c || !HasXTest(c))
        return false;
    std::vector<xcb_keycode_t> key = KeycodesOf(VirtualKeyToKeysym(virtualKey));
    if (key.empty())
        return false;
    std::vector<xcb_keycode_t> held;
    const std::pair<unsigned, uint32_t> mods[] = {
        {kModControl, XK_Control_L}, {kModShift, XK_Shift_L}, {kModAlt, XK_Alt_L}, {kModWin, XK_Super_L}};
    for (auto [flag, sym] : mods)
        if (modifiers & flag) {
            std::vector<xcb_keycode_t> k = KeycodesOf(sym);
            if (k.empty())
                return false;
            held.push_back(k.front());
        }
    for (xcb_keycode_t k : held)
        Fake(c, XCB_KEY_PRESS, k);
    Fake(c, XCB_KEY_PRESS, key.front());
    Fake(c, XCB_KEY_RELEASE, key.front());
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        Fake(c, XCB_KEY_RELEASE, *it);
    Sync(c);
    return !xcb_connection_has_error(c);
}

bool ClipCursor(const TRect *rect)
{
    std::lock_guard lock(gClipMutex);
    FreeBarriers();
    if (!rect)
        return true;
    xcb_connection_t *c = Conn();
    if (!c || rect->IsEmpty())
        return false;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return false;
    TReply<xcb_xfixes_query_version_reply_t> v(
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
    if (!v || v->major_version < 5)
        return false;
    // Bring the pointer in first: barriers only stop it from leaving.
    TPoint p;
    if (GetCursorPos(p) && !rect->Contains(p))
        SetCursorPos({std::clamp(p.X, rect->Left, rect->Right - 1), std::clamp(p.Y, rect->Top, rect->Bottom - 1)});
    struct TLine {
        int X1, Y1, X2, Y2;
        uint32_t Open; // the way the pointer may still cross: back inside
    };
    std::vector<TLine> lines;
    // Each line runs past the corners so that a diagonal move cannot slip between two.
    // A second ring one pixel further out catches the moves the server lets through the
    // first one (a diagonal dash away from a corner the pointer rests in).
    for (int ring = 0; ring < 2; ++ring) {
        const int l = rect->Left - ring, t = rect->Top - ring, r = rect->Right + ring, b = rect->Bottom + ring;
        lines.push_back({l, t - 1, l, b + 1, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X});
        lines.push_back({r, t - 1, r, b + 1, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X});
        lines.push_back({l - 1, t, r + 1, t, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y});
        lines.push_back({l - 1, b, r + 1, b, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y});
    }
    std::vector<xcb_void_cookie_t> cookies;
    for (const TLine &ln : lines) {
        // A line off the screen's top or left edge (a monitor at the screen's corner) can
        // neither be made (the protocol's coordinates are unsigned) nor be crossed.
        if ((ln.X1 == ln.X2 && ln.X1 < 0) || (ln.Y1 == ln.Y2 && ln.Y1 < 0))
            continue;
        xcb_xfixes_barrier_t id = xcb_generate_id(c);
        cookies.push_back(xcb_xfixes_create_pointer_barrier_checked(
            c, id, Root(), uint16_t(std::max(0, ln.X1)), uint16_t(std::max(0, ln.Y1)), uint16_t(ln.X2), uint16_t(ln.Y2), ln.Open, 0, nullptr));
        gBarriers.push_back(id);
    }
    gBarrierConn = c;
    bool ok = true;
    for (xcb_void_cookie_t ck : cookies) {
        TReply<xcb_generic_error_t> err(xcb_request_check(c, ck));
        ok = ok && !err;
    }
    if (!ok)
        FreeBarriers();
    return ok;
}

int GetWheelScrollLines() { return gWheelLines.load(); }
void SetWheelScrollLines(int lines) { gWheelLines.store(lines); }

} // namespace x11
