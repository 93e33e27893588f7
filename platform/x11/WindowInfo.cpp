#include "platform/x11/WindowInfo.h"

#include "platform/x11/X11Connection.h"

#include <xcb/shape.h>

#include <cstring>

namespace x11 {
using namespace detail;

namespace {

constexpr uint32_t kIconicState = 3;

TReply<xcb_get_window_attributes_reply_t> Attributes(xcb_connection_t *c, xcb_window_t w)
{
    return TReply<xcb_get_window_attributes_reply_t>(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr));
}

TReply<xcb_query_tree_reply_t> Tree(xcb_connection_t *c, xcb_window_t w)
{
    return TReply<xcb_query_tree_reply_t>(xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr));
}

bool HasWmState(xcb_connection_t *c, xcb_window_t w)
{
    xcb_atom_t a = Atom("WM_STATE");
    TReply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, a, a, 0, 2), nullptr));
    return r && r->type == a;
}

// The client window (the one with WM_STATE) inside a frame, searched breadth first.
xcb_window_t ClientInside(xcb_connection_t *c, xcb_window_t frame)
{
    std::vector<xcb_window_t> level{frame};
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<xcb_window_t> next;
        for (xcb_window_t w : level) {
            if (HasWmState(c, w))
                return w;
            if (auto t = Tree(c, w)) {
                xcb_window_t *ch = xcb_query_tree_children(t.get());
                next.insert(next.end(), ch, ch + xcb_query_tree_children_length(t.get()));
            }
        }
        level.swap(next);
    }
    return xcb_window_t(XCB_NONE);
}

bool AtomListHas(xcb_connection_t *c, xcb_window_t w, const char *prop, const char *value)
{
    xcb_atom_t p = Atom(prop), v = Atom(value);
    TReply<xcb_get_property_reply_t> r(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, p, XCB_ATOM_ATOM, 0, 64), nullptr));
    if (!r || r->format != 32 || r->type != XCB_ATOM_ATOM)
        return false;
    auto *a = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
    int n = xcb_get_property_value_length(r.get()) / 4;
    for (int i = 0; i < n; ++i)
        if (a[i] == v)
            return true;
    return false;
}

// WM_CLASS: instance then class, each ending in NUL.
std::pair<std::string, std::string> WmClass(xcb_connection_t *c, xcb_window_t w)
{
    TReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr));
    if (!r || r->format != 8)
        return {};
    const char *p = static_cast<const char *>(xcb_get_property_value(r.get()));
    size_t n = size_t(xcb_get_property_value_length(r.get()));
    std::string all(p, n);
    size_t z = all.find('\0');
    if (z == std::string::npos)
        return {all, {}};
    std::string cls = all.substr(z + 1);
    while (!cls.empty() && cls.back() == '\0')
        cls.pop_back();
    return {all.substr(0, z), cls};
}

bool RawGeometry(xcb_connection_t *c, xcb_window_t w, TRect &out)
{
    xcb_get_geometry_cookie_t gc = xcb_get_geometry(c, w);
    xcb_translate_coordinates_cookie_t tc = xcb_translate_coordinates(c, w, Root(), 0, 0);
    TReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, gc, nullptr));
    TReply<xcb_translate_coordinates_reply_t> t(xcb_translate_coordinates_reply(c, tc, nullptr));
    if (!g || !t)
        return false;
    out = RectFromSize(t->dst_x, t->dst_y, g->width, g->height);
    return true;
}

// Values beyond any sane frame are garbage, not a frame.
bool ExtentsFrom(const uint32_t v[4], TFrameExtents &out)
{
    for (int i = 0; i < 4; ++i)
        if (v[i] > 4096)
            return false;
    out = {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
    return true;
}

bool Extents(xcb_window_t w, const char *prop, TFrameExtents &out)
{
    uint32_t v[4];
    return CardinalProperty(w, Atom(prop), XCB_ATOM_CARDINAL, v, 4) && ExtentsFrom(v, out);
}

bool ExtentsReply(xcb_connection_t *c, xcb_get_property_cookie_t cookie, TFrameExtents &out)
{
    TReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookie, nullptr));
    if (!r || r->format != 32 || r->type != XCB_ATOM_CARDINAL || xcb_get_property_value_length(r.get()) < 16)
        return false;
    return ExtentsFrom(static_cast<const uint32_t *>(xcb_get_property_value(r.get())), out);
}

bool HasWindowManager(xcb_connection_t *c)
{
    uint32_t check = 0;
    (void)c;
    return CardinalProperty(Root(), Atom("_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW, &check, 1) &&
           check != 0;
}

} // namespace

TWindowHandle GetRootWindow() { return Root(); }

bool IsWindow(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    return c && h && Attributes(c, h) != nullptr;
}

bool IsWindowVisible(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    auto a = Attributes(c, h);
    return a && a->map_state == XCB_MAP_STATE_VIEWABLE;
}

TWindowHandle GetTopLevelWindow(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    xcb_window_t root = Root();
    if (!c || !h)
        return 0;
    if (h == root)
        return root;
    xcb_window_t w = h;
    for (int guard = 0; guard < 64; ++guard) {
        if (HasWmState(c, w))
            return w;
        auto t = Tree(c, w);
        if (!t)
            return 0;
        if (t->parent == root || t->parent == xcb_window_t(XCB_NONE)) {
            // A frame or an unmanaged top level.
            xcb_window_t client = ClientInside(c, w);
            return client ? client : w;
        }
        w = t->parent;
    }
    return 0;
}

TWindowHandle GetForegroundWindow()
{
    xcb_connection_t *c = Conn();
    if (!c)
        return 0;
    uint32_t active = 0;
    if (CardinalProperty(Root(), Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, &active, 1))
        return active && IsWindow(active) ? active : 0;
    TReply<xcb_get_input_focus_reply_t> f(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!f || f->focus == xcb_window_t(XCB_NONE) || f->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        f->focus == Root())
        return 0;
    return GetTopLevelWindow(f->focus);
}

bool GetFrameExtents(TWindowHandle h, TFrameExtents &out)
{
    return h && Conn() && Extents(h, "_NET_FRAME_EXTENTS", out);
}

bool GetClientShadowExtents(TWindowHandle h, TFrameExtents &out)
{
    return h && Conn() && Extents(h, "_GTK_FRAME_EXTENTS", out);
}

bool GetWindowRectNoFrame(TWindowHandle h, TRect &out)
{
    xcb_connection_t *c = Conn();
    if (!c || !h || !RawGeometry(c, h, out))
        return false;
    TFrameExtents s;
    if (GetClientShadowExtents(h, s)) {
        TRect in{out.Left + s.Left, out.Top + s.Top, out.Right - s.Right, out.Bottom - s.Bottom};
        if (!in.IsEmpty())
            out = in;
    }
    return true;
}

bool GetWindowRect(TWindowHandle h, TRect &out)
{
    if (!GetWindowRectNoFrame(h, out))
        return false;
    TFrameExtents f;
    if (GetFrameExtents(h, f))
        out = {out.Left - f.Left, out.Top - f.Top, out.Right + f.Right, out.Bottom + f.Bottom};
    return true;
}

std::vector<TTopLevelFacts> GetTopLevelFacts(const std::vector<TWindowHandle> &windows)
{
    std::vector<TTopLevelFacts> out(windows.size());
    xcb_connection_t *c = Conn();
    if (!c)
        return out;
    const xcb_atom_t frame = Atom("_NET_FRAME_EXTENTS"), shadow = Atom("_GTK_FRAME_EXTENTS"),
                     state = Atom("_NET_WM_STATE"), vert = Atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                     horz = Atom("_NET_WM_STATE_MAXIMIZED_HORZ");
    struct TCookies {
        xcb_get_property_cookie_t Frame, Shadow, State;
    };
    std::vector<TCookies> cookies;
    cookies.reserve(windows.size());
    for (TWindowHandle w : windows)
        cookies.push_back({xcb_get_property(c, 0, w, frame, XCB_ATOM_CARDINAL, 0, 4),
                           xcb_get_property(c, 0, w, shadow, XCB_ATOM_CARDINAL, 0, 4),
                           xcb_get_property(c, 0, w, state, XCB_ATOM_ATOM, 0, 64)});
    for (size_t i = 0; i < windows.size(); ++i) {
        TTopLevelFacts &f = out[i];
        f.HasFrame = ExtentsReply(c, cookies[i].Frame, f.Frame);
        f.HasShadow = ExtentsReply(c, cookies[i].Shadow, f.Shadow);
        TReply<xcb_get_property_reply_t> r(xcb_get_property_reply(c, cookies[i].State, nullptr));
        if (r && r->format == 32 && r->type == XCB_ATOM_ATOM) {
            auto *a = static_cast<const xcb_atom_t *>(xcb_get_property_value(r.get()));
            const int n = xcb_get_property_value_length(r.get()) / 4;
            bool v = false, h = false;
            for (int k = 0; k < n; ++k) {
                v = v || a[k] == vert;
                h = h || a[k] == horz;
            }
            f.Maximized = v && h;
        }
    }
    return out;
}

bool GetWindowShape(TWindowHandle h, std::vector<TRect> &out)
{
    out.clear();
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_shape_id);
    if (!ext || !ext->present)
        return false;
    TReply<xcb_shape_query_extents_reply_t> e(
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, h), nullptr));
    if (!e || !e->bounding_shaped)
        return false;
    TRect origin;
    if (!RawGeometry(c, h, origin))
        return false;
    TReply<xcb_shape_get_rectangles_reply_t> r(xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, h, XCB_SHAPE_SK_BOUNDING), nullptr));
    if (!r)
        return false;
    const xcb_rectangle_t *rs = xcb_shape_get_rectangles_rectangles(r.get());
    int n = xcb_shape_get_rectangles_rectangles_length(r.get());
    for (int i = 0; i < n; ++i)
        if (rs[i].width && rs[i].height)
            out.push_back(RectFromSize(origin.Left + rs[i].x, origin.Top + rs[i].y, rs[i].width,
                                       rs[i].height));
    return true;
}

std::string GetWindowTitle(TWindowHandle h)
{
    if (!h || !Conn())
        return {};
    std::string t = TextProperty(h, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"));
    if (t.empty())
        t = TextProperty(h, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    if (t.empty())
        t = TextProperty(h, XCB_ATOM_WM_NAME, Atom("UTF8_STRING"));
    return t;
}

std::string GetWindowClassName(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    return c && h ? WmClass(c, h).second : std::string();
}

std::string GetWindowInstanceName(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    return c && h ? WmClass(c, h).first : std::string();
}

uint32_t GetWindowPid(TWindowHandle h)
{
    uint32_t pid = 0;
    if (h && Conn() && CardinalProperty(h, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, &pid, 1))
        return pid;
    return 0;
}

TWindowHandle GetTransientFor(TWindowHandle h)
{
    uint32_t owner = 0;
    if (h && Conn() && CardinalProperty(h, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, &owner, 1))
        return owner;
    return 0;
}

bool IsWindowMaximized(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    return c && h && AtomListHas(c, h, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_VERT") &&
           AtomListHas(c, h, "_NET_WM_STATE", "_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool IsWindowMinimized(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    if (!c || !h)
        return false;
    if (AtomListHas(c, h, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"))
        return true;
    xcb_atom_t a = Atom("WM_STATE");
    uint32_t state = 0;
    return CardinalProperty(h, a, a, &state, 1) && state == kIconicState;
}

TWindowIdentity GetWindowIdentity(TWindowHandle h)
{
    TWindowIdentity id;
    xcb_connection_t *c = Conn();
    if (!c || !h || !IsWindow(h))
        return id;
    id.Handle = h;
    id.TopLevel = GetTopLevelWindow(h);
    TWindowHandle named = id.TopLevel ? id.TopLevel : h;
    auto cls = WmClass(c, named);
    id.InstanceName = cls.first;
    id.ClassName = cls.second;
    id.Pid = GetWindowPid(named);
    id.Machine = TextProperty(named, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
    return id;
}

bool IsSameWindow(const TWindowIdentity &id)
{
    if (!id.Handle)
        return false;
    TWindowIdentity now = GetWindowIdentity(id.Handle);
    return now.Handle == id.Handle && now.TopLevel == id.TopLevel && now.ClassName == id.ClassName &&
           now.InstanceName == id.InstanceName && now.Pid == id.Pid && now.Machine == id.Machine;
}

bool ActivateWindow(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    if (!c || !h || !IsWindow(h))
        return false;
    if (HasWindowManager(c)) {
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = h;
        ev.type = Atom("_NET_ACTIVE_WINDOW");
        ev.data.data32[0] = 2; // from a pager: managers honour it without focus-stealing rules
        ev.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(c, 0, Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
        xcb_flush(c);
        return true;
    }
    xcb_map_window(c, h);
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(c, h, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    TReply<xcb_generic_error_t> err(xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_PARENT, h, XCB_CURRENT_TIME)));
    return !err;
}

bool RaiseWindow(TWindowHandle h)
{
    xcb_connection_t *c = Conn();
    if (!c || !h || !IsWindow(h))
        return false;
    if (HasWindowManager(c)) {
        // A managed window is restacked through the manager (its frame moves with it).
        xcb_client_message_event_t ev;
        std::memset(&ev, 0, sizeof ev);
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = h;
        ev.type = Atom("_NET_RESTACK_WINDOW");
        ev.data.data32[0] = 2;
        ev.data.data32[1] = xcb_window_t(XCB_NONE);
        ev.data.data32[2] = XCB_STACK_MODE_ABOVE;
        xcb_send_event(c, 0, Root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&ev));
        xcb_flush(c);
        return true;
    }
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    TReply<xcb_generic_error_t> err(
        xcb_request_check(c, xcb_configure_window_checked(c, h, XCB_CONFIG_WINDOW_STACK_MODE, &above)));
    return !err;
}

std::vector<TWindowHandle> GetStackedWindows()
{
    std::vector<TWindowHandle> out;
    xcb_connection_t *c = Conn();
    if (!c)
        return out;
    xcb_atom_t a = Atom("_NET_CLIENT_LIST_STACKING");
    TReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, Root(), a, XCB_ATOM_WINDOW, 0, 65536), nullptr));
    if (!r || r->format != 32 || r->type != XCB_ATOM_WINDOW)
        return out;
    auto *w = static_cast<const xcb_window_t *>(xcb_get_property_value(r.get()));
    out.assign(w, w + xcb_get_property_value_length(r.get()) / 4);
    return out;
}

bool GetTaskbarRect(TRect &out)
{
    xcb_connection_t *c = Conn();
    if (!c)
        return false;
    for (TWindowHandle w : GetStackedWindows())
        if (AtomListHas(c, w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK") && IsWindowVisible(w) &&
            GetWindowRect(w, out))
            return true;
    return false;
}

} // namespace x11
