#include "platform/x11/Monitors.h"

#include "platform/x11/X11Connection.h"

#include <xcb/randr.h>

#include <algorithm>

namespace x11 {
using namespace detail;

namespace {

bool HasRandrMonitors(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_randr_id);
    if (!ext || !ext->present)
        return false;
    TReply<xcb_randr_query_version_reply_t> v(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
    return v && (v->major_version > 1 || (v->major_version == 1 && v->minor_version >= 5));
}

std::string AtomName(xcb_connection_t *c, xcb_atom_t a)
{
    if (a == xcb_atom_t(XCB_NONE))
        return {};
    TReply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
    if (!r)
        return {};
    return std::string(xcb_get_atom_name_name(r.get()), size_t(xcb_get_atom_name_name_length(r.get())));
}

} // namespace

std::vector<TMonitorInfo> GetMonitors()
{
    std::vector<TMonitorInfo> out;
    xcb_connection_t *c = Conn();
    xcb_screen_t *s = Screen();
    if (!c || !s)
        return out;
    if (HasRandrMonitors(c)) {
        TReply<xcb_randr_get_monitors_reply_t> r(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, s->root, 1), nullptr));
        if (r) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(r.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t *m = it.data;
                if (m->width == 0 || m->height == 0)
                    continue;
                TMonitorInfo mi;
                mi.Bounds = RectFromSize(m->x, m->y, m->width, m->height);
                mi.Primary = m->primary;
                mi.Name = AtomName(c, m->name);
                out.push_back(std::move(mi));
            }
        }
    }
    if (out.empty()) {
        TMonitorInfo mi;
        mi.Bounds = RectFromSize(0, 0, s->width_in_pixels, s->height_in_pixels);
        mi.Primary = true;
        out.push_back(mi);
    }
    std::stable_partition(out.begin(), out.end(), [](const TMonitorInfo &m) { return m.Primary; });
    return out;
}

TRect GetDesktopRect()
{
    TRect r;
    for (const TMonitorInfo &m : GetMonitors())
        r = r.United(m.Bounds);
    return r;
}

int MonitorIndexAt(const std::vector<TMonitorInfo> &monitors, TPoint p)
{
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].Bounds.Contains(p))
            return int(i);
    return -1;
}

} // namespace x11
