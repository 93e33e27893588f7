#pragma once
// Windows of another program for the tests: its own xcb connection, windows whose
// background is a known pattern (the server repaints it on every exposure), names and
// process id set like an application's.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <algorithm>
#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace x11test {

// Pattern colour of pixel (x, y) of a window painted with `seed`.
inline TRGB PatternAt(int x, int y, int seed)
{
    return PxRGB(uint8_t(x * 7 + y + seed), uint8_t(y * 5 + (x >> 3) + seed * 3), uint8_t((x ^ y) + seed * 11));
}

inline bool WaitFor(const std::function<bool()> &cond, int ms = 4000)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return cond();
}

class TOtherClient {
public:
    TOtherClient()
    {
        Conn = xcb_connect(nullptr, nullptr);
        Screen = xcb_setup_roots_iterator(xcb_get_setup(Conn)).data;
    }
    ~TOtherClient()
    {
        for (xcb_pixmap_t p : Pixmaps)
            xcb_free_pixmap(Conn, p);
        xcb_disconnect(Conn);
    }
    TOtherClient(const TOtherClient &) = delete;
    TOtherClient &operator=(const TOtherClient &) = delete;

    xcb_atom_t Atom(const char *name)
    {
        auto *r = xcb_intern_atom_reply(Conn, xcb_intern_atom(Conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    }

    // A pixmap of the pattern, to be a window's background.
    xcb_pixmap_t PatternPixmap(int w, int h, int seed)
    {
        xcb_pixmap_t pm = xcb_generate_id(Conn);
        xcb_create_pixmap(Conn, Screen->root_depth, pm, Screen->root, uint16_t(w), uint16_t(h));
        xcb_gcontext_t gc = xcb_generate_id(Conn);
        xcb_create_gc(Conn, gc, pm, 0, nullptr);
        // Rows sent in bands that fit any request size; the server here is 32 bits a pixel, BGRX.
        const int band = 64;
        std::vector<uint8_t> buf;
        for (int y0 = 0; y0 < h; y0 += band) {
            int bh = std::min(band, h - y0);
            buf.assign(size_t(w) * size_t(bh) * 4, 0);
            for (int y = 0; y < bh; ++y)
                for (int x = 0; x < w; ++x) {
                    TRGB c = PatternAt(x, y0 + y, seed);
                    uint8_t *p = &buf[(size_t(y) * size_t(w) + size_t(x)) * 4];
                    p[0] = c.b;
                    p[1] = c.g;
                    p[2] = c.r;
                }
            xcb_put_image(Conn, XCB_IMAGE_FORMAT_Z_PIXMAP, pm, gc, uint16_t(w), uint16_t(bh), 0, int16_t(y0), 0,
                          Screen->root_depth, uint32_t(buf.size()), buf.data());
        }
        xcb_free_gc(Conn, gc);
        Pixmaps.push_back(pm);
        return pm;
    }

    // A window with the pattern as background; override-redirect ones bypass the window manager.
    xcb_window_t Create(const x11::TRect &r, int seed, bool overrideRedirect, xcb_window_t parent = 0,
                        const std::string &title = "Blc test window", const std::string &cls = "BlcTest")
    {
        xcb_window_t w = xcb_generate_id(Conn);
        xcb_pixmap_t pm = PatternPixmap(r.Width(), r.Height(), seed);
        uint32_t values[] = {pm, overrideRedirect ? 1u : 0u, XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
        xcb_create_window(Conn, XCB_COPY_FROM_PARENT, w, parent ? parent : Screen->root, int16_t(r.Left), int16_t(r.Top),
                          uint16_t(r.Width()), uint16_t(r.Height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          Screen->root_visual, XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
                          values);
        if (!parent) {
            SetText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
            SetText(w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), title);
            std::string wmClass = "blctest";
            wmClass.push_back('\0');
            wmClass += cls;
            wmClass.push_back('\0');
            SetText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
            SetPid(w, uint32_t(getpid()));
            // Place it where asked: the position is the user's, not the manager's choice.
            uint32_t hints[18] = {};
            hints[0] = 1 | 2 | 4 | 8; // USPosition, USSize, PPosition, PSize
            hints[1] = uint32_t(r.Left);
            hints[2] = uint32_t(r.Top);
            hints[3] = uint32_t(r.Width());
            hints[4] = uint32_t(r.Height());
            xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                                hints);
        }
        xcb_flush(Conn);
        return w;
    }

    void SetText(xcb_window_t w, xcb_atom_t prop, xcb_atom_t type, const std::string &s)
    {
        xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w, prop, type, 8, uint32_t(s.size()), s.data());
        xcb_flush(Conn);
    }
    void SetPid(xcb_window_t w, uint32_t pid)
    {
        xcb_change_property(Conn, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_flush(Conn);
    }

    void Map(xcb_window_t w)
    {
        xcb_map_window(Conn, w);
        xcb_flush(Conn);
    }
    void Raise(xcb_window_t w)
    {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(Conn, w, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_flush(Conn);
    }
    void Destroy(xcb_window_t w)
    {
        xcb_destroy_window(Conn, w);
        xcb_aux_sync();
    }
    void Shape(xcb_window_t w, const std::vector<xcb_rectangle_t> &rects)
    {
        xcb_shape_rectangles(Conn, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, w, 0, 0,
                             uint32_t(rects.size()), rects.data());
        xcb_flush(Conn);
    }
    bool Viewable(xcb_window_t w)
    {
        auto *a = xcb_get_window_attributes_reply(Conn, xcb_get_window_attributes(Conn, w), nullptr);
        bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return v;
    }
    // Managed: the window manager has framed it and announced the frame.
    bool Managed(xcb_window_t w)
    {
        xcb_atom_t a = Atom("_NET_FRAME_EXTENTS");
        auto *r = xcb_get_property_reply(Conn, xcb_get_property(Conn, 0, w, a, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        bool ok = r && r->type == XCB_ATOM_CARDINAL && xcb_get_property_value_length(r) == 16;
        std::free(r);
        return ok && Viewable(w);
    }
    // The manager's frame: the ancestor that is a child of the root.
    xcb_window_t FrameOf(xcb_window_t w)
    {
        for (int i = 0; i < 16; ++i) {
            auto *t = xcb_query_tree_reply(Conn, xcb_query_tree(Conn, w), nullptr);
            if (!t)
                return 0;
            xcb_window_t parent = t->parent;
            std::free(t);
            if (parent == Screen->root)
                return w;
            w = parent;
        }
        return 0;
    }
    x11::TRect Geometry(xcb_window_t w)
    {
        auto *g = xcb_get_geometry_reply(Conn, xcb_get_geometry(Conn, w), nullptr);
        x11::TRect r;
        if (g)
            r = x11::RectFromSize(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        std::free(g);
        return r;
    }
    void Sync()
    {
        std::free(xcb_get_input_focus_reply(Conn, xcb_get_input_focus(Conn), nullptr));
    }

    xcb_connection_t *Conn = nullptr;
    xcb_screen_t *Screen = nullptr;

private:
    void xcb_aux_sync() { Sync(); }
    std::vector<xcb_pixmap_t> Pixmaps;
};

// Pixels of `bmp` at (bx, by) .. against the pattern of `seed` starting at pattern (px, py).
// Returns the number of differing pixels and the first one in `first`.
inline long CountPatternMismatches(const TPxBitmap &bmp, int bx, int by, int w, int h, int seed, int px, int py,
                                   std::string *first = nullptr)
{
    long bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            TRGB want = PatternAt(px + x, py + y, seed);
            TRGB got = bmp.Row24(by + y)[bx + x];
            if (!(got == want)) {
                if (!bad && first)
                    *first = "at " + std::to_string(bx + x) + "," + std::to_string(by + y) + " got " +
                             std::to_string(got.r) + "/" + std::to_string(got.g) + "/" + std::to_string(got.b) +
                             " want " + std::to_string(want.r) + "/" + std::to_string(want.g) + "/" +
                             std::to_string(want.b);
                ++bad;
            }
        }
    return bad;
}

} // namespace x11test
