#include "platform/x11/WindowState.h"

#include "platform/x11/X11Connection.h"

#include <cstring>

namespace x11 {

using namespace detail;

namespace {

bool HasState(TWindowHandle h, const char *state)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    const xcb_atom_t prop = Atom("_NET_WM_STATE"), want = Atom(state);
    auto cookie = xcb_get_property(c, 0, h, prop, XCB_ATOM_ATOM, 0, 64);
    TReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (!r || r->format != 32)
        return false;
    const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    const int n = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < n; ++i)
        if (atoms[i] == want)
            return true;
    return false;
}

// _NET_WM_STATE client message to the root: 1 add, 0 remove.
bool ChangeState(TWindowHandle h, const char *state, bool add)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    xcb_client_message_event_t ev;
    std::memset(&ev, 0, sizeof ev);
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = h;
    ev.type = Atom("_NET_WM_STATE");
    ev.data.data32[0] = add ? 1 : 0;
    ev.data.data32[1] = Atom(state);
    ev.data.data32[2] = 0;
    ev.data.data32[3] = 1; // from a normal application
    xcb_send_event(c, 0, Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
    return true;
}

} // namespace

bool IsWindowAbove(TWindowHandle h) { return HasState(h, "_NET_WM_STATE_ABOVE"); }

bool SetWindowAbove(TWindowHandle h, bool above) { return ChangeState(h, "_NET_WM_STATE_ABOVE", above); }

bool SetWindowSkipTaskbar(TWindowHandle h, bool skip)
{
    const bool a = ChangeState(h, "_NET_WM_STATE_SKIP_TASKBAR", skip);
    const bool b = ChangeState(h, "_NET_WM_STATE_SKIP_PAGER", skip);
    return a && b;
}

bool IsWindowSkipTaskbar(TWindowHandle h) { return HasState(h, "_NET_WM_STATE_SKIP_TASKBAR"); }

} // namespace x11
