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

TReply<xcb_get_window_attributes_reply_t> Attributes(xcb_connection_t *c, TWindowHandle h)
{
    return TReply<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, h), nullptr));
}

} // namespace

bool IsWindowAbove(TWindowHandle h) { return HasState(h, "_NET_WM_STATE_ABOVE"); }

bool SetWindowAbove(TWindowHandle h, bool above) { return ChangeState(h, "_NET_WM_STATE_ABOVE", above); }

bool SetWindowAboveFromMap(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    const TReply<xcb_get_window_attributes_reply_t> a = Attributes(c, h);
    if (!a)
        return false;
    if (a->map_state != XCB_MAP_STATE_UNMAPPED)
        return ChangeState(h, "_NET_WM_STATE_ABOVE", true);
    if (HasState(h, "_NET_WM_STATE_ABOVE"))
        return true;
    // Appended to what the window carries: Qt merges its own states in when it maps it.
    const xcb_atom_t above = Atom("_NET_WM_STATE_ABOVE");
    xcb_change_property(c, XCB_PROP_MODE_APPEND, h, Atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &above);
    xcb_flush(c);
    return true;
}

bool SetWindowSkipTaskbar(TWindowHandle h, bool skip)
{
    const bool a = ChangeState(h, "_NET_WM_STATE_SKIP_TASKBAR", skip);
    const bool b = ChangeState(h, "_NET_WM_STATE_SKIP_PAGER", skip);
    return a && b;
}

bool IsWindowSkipTaskbar(TWindowHandle h) { return HasState(h, "_NET_WM_STATE_SKIP_TASKBAR"); }

std::string WindowManagerName()
{
    uint32_t check = 0;
    if (!Conn() || !CardinalProperty(Root(), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, &check, 1) || !check)
        return {};
    return TextProperty(check, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"));
}

bool RequestCloseBoxOnly(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    if (WindowManagerName() != "Openbox")
        return true;
    const xcb_atom_t types[] = {Atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), Atom("_NET_WM_WINDOW_TYPE_DIALOG")};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, h, Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 2, types);
    xcb_flush(c);
    return true;
}

TWindowHandle GetFrameWindow(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    const xcb_window_t root = Root();
    if (!c || !h || h == root)
        return 0;
    xcb_window_t w = h;
    for (int guard = 0; guard < 64; ++guard) {
        TReply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
        if (!t)
            return 0;
        if (t->parent == root)
            return w;
        if (t->parent == xcb_window_t(XCB_NONE))
            return 0;
        w = t->parent;
    }
    return 0;
}

std::vector<TWindowHandle> GetRootStackingOrder()
{
    std::vector<TWindowHandle> out;
    xcb_connection_t *c = Conn();
    if (!c)
        return out;
    TReply<xcb_query_tree_reply_t> t(xcb_query_tree_reply(c, xcb_query_tree(c, Root()), nullptr));
    if (!t)
        return out;
    const xcb_window_t *ch = xcb_query_tree_children(t.get());
    out.assign(ch, ch + xcb_query_tree_children_length(t.get()));
    return out;
}

bool IsOverrideRedirect(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    const TReply<xcb_get_window_attributes_reply_t> a = Attributes(c, h);
    return a && a->override_redirect;
}

bool RestackUnmanagedWindow(TWindowHandle h, TWindowHandle sibling)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    xcb_void_cookie_t cookie;
    if (sibling) {
        const uint32_t values[] = {sibling, XCB_STACK_MODE_BELOW};
        cookie = xcb_configure_window_checked(c, h, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        cookie = xcb_configure_window_checked(c, h, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    TReply<xcb_generic_error_t> err(xcb_request_check(c, cookie));
    return !err;
}

} // namespace x11
