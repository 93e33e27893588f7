#include "platform/x11/CursorImage.h"

#include "platform/x11/X11Connection.h"

#include <xcb/xfixes.h>

#include <algorithm>
#include <cstring>

namespace x11 {
using namespace detail;

namespace {
bool HasXFixes(xcb_connection_t *c)
{
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (!ext || !ext->present)
        return false;
    // The version must be announced before any other XFixes request.
    static xcb_connection_t *announced = nullptr;
    if (announced != c) {
        TReply<xcb_xfixes_query_version_reply_t> v(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        if (!v)
            return false;
        announced = c;
    }
    return true;
}
} // namespace

bool GetCursorImage(TCursorImage &out)
{
    xcb_connection_t *c = Conn();
    if (!c || !HasXFixes(c))
        return false;
    TReply<xcb_xfixes_get_cursor_image_reply_t> r(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!r || r->width == 0 || r->height == 0)
        return false;
    size_t n = size_t(r->width) * size_t(r->height);
    if (size_t(xcb_xfixes_get_cursor_image_cursor_image_length(r.get())) < n)
        return false;
    out.Width = r->width;
    out.Height = r->height;
    out.HotSpot = {r->xhot, r->yhot};
    out.Position = {r->x, r->y};
    out.Pixels.assign(xcb_xfixes_get_cursor_image_cursor_image(r.get()),
                      xcb_xfixes_get_cursor_image_cursor_image(r.get()) + n);
    return true;
}

bool GetCursorPos(TPoint &out)
{
    xcb_connection_t *c = Conn();
    xcb_window_t root = Root();
    if (!c || !root)
        return false;
    TReply<xcb_query_pointer_reply_t> r(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
    if (!r)
        return false;
    out = {r->root_x, r->root_y};
    return true;
}

bool SetCursorPos(TPoint p)
{
    xcb_connection_t *c = Conn();
    xcb_window_t root = Root();
    if (!c || !root)
        return false;
    TReply<xcb_generic_error_t> err(xcb_request_check(
        c, xcb_warp_pointer_checked(c, xcb_window_t(XCB_NONE), root, 0, 0, 0, 0, int16_t(p.X), int16_t(p.Y))));
    return !err;
}

void DrawCursorImage(const TCursorImage &cursor, TPxBitmap &target, int x, int y)
{
    if (cursor.Empty() || target.PixelFormat() != px24bit ||
        cursor.Pixels.size() < size_t(cursor.Width) * size_t(cursor.Height))
        return;
    const int x0 = std::max(0, x), y0 = std::max(0, y);
    const int x1 = std::min(target.Width(), x + cursor.Width);
    const int y1 = std::min(target.Height(), y + cursor.Height);
    for (int ty = y0; ty < y1; ++ty) {
        const uint32_t *src = cursor.Pixels.data() + size_t(ty - y) * size_t(cursor.Width) + (x0 - x);
        TRGB *d = target.Row24(ty) + x0;
        for (int tx = x0; tx < x1; ++tx, ++src, ++d) {
            uint32_t p = *src;
            uint32_t a = p >> 24;
            if (a == 0)
                continue;
            uint32_t ia = 255 - a;
            // Premultiplied: result = source + destination * (1 - alpha).
            d->r = uint8_t(std::min<uint32_t>(255, ((p >> 16) & 0xff) + (d->r * ia + 127) / 255));
            d->g = uint8_t(std::min<uint32_t>(255, ((p >> 8) & 0xff) + (d->g * ia + 127) / 255));
            d->b = uint8_t(std::min<uint32_t>(255, (p & 0xff) + (d->b * ia + 127) / 255));
        }
    }
}

bool DrawCurrentCursor(TPxBitmap &target, TPoint origin, TPoint *drawnAt)
{
    TCursorImage cur;
    if (!GetCursorImage(cur))
        return false;
    int x = cur.Position.X - cur.HotSpot.X - origin.X;
    int y = cur.Position.Y - cur.HotSpot.Y - origin.Y;
    if (drawnAt)
        *drawnAt = {x, y};
    DrawCursorImage(cur, target, x, y);
    return true;
}

} // namespace x11
