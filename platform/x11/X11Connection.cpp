#include "platform/x11/X11Connection.h"

#ifndef BLC_X11_WITHOUT_QT
#include <QGuiApplication>
#endif

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace x11::detail {
namespace {

struct TOwnConnection {
    xcb_connection_t *Conn = nullptr;
    int ScreenNumber = 0;
    bool Tried = false;
    ~TOwnConnection()
    {
        if (Conn)
            xcb_disconnect(Conn);
    }
};

std::mutex gMutex;
TOwnConnection gOwn;
std::map<std::string, xcb_atom_t> gAtoms;
xcb_connection_t *gAtomsConn = nullptr;

xcb_connection_t *QtConnection()
{
#ifdef BLC_X11_WITHOUT_QT
    // A program built without Qt (the capture benchmark's process) has only its own.
    return nullptr;
#else
    auto *app = qGuiApp;
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x = app->nativeInterface<QNativeInterface::QX11Application>();
    return x ? x->connection() : nullptr;
#endif
}

} // namespace

bool IsQtConnection() { return QtConnection() != nullptr; }

xcb_connection_t *Conn()
{
    if (auto *c = QtConnection())
        return c;
    std::lock_guard lock(gMutex);
    if (!gOwn.Tried) {
        gOwn.Tried = true;
        xcb_connection_t *c = xcb_connect(nullptr, &gOwn.ScreenNumber);
        if (c && !xcb_connection_has_error(c))
            gOwn.Conn = c;
        else if (c)
            xcb_disconnect(c);
    }
    return gOwn.Conn;
}

xcb_connection_t *PeekConn()
{
    if (auto *c = QtConnection())
        return c;
    std::lock_guard lock(gMutex);
    return gOwn.Conn;
}

xcb_screen_t *Screen()
{
    xcb_connection_t *c = Conn();
    if (!c)
        return nullptr;
    int wanted = c == gOwn.Conn ? gOwn.ScreenNumber : 0;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; it.rem; ++i, xcb_screen_next(&it))
        if (i == wanted)
            return it.data;
    return nullptr;
}

xcb_window_t Root()
{
    xcb_screen_t *s = Screen();
    return s ? s->root : xcb_window_t(XCB_NONE);
}

xcb_atom_t Atom(const char *name)
{
    xcb_connection_t *c = Conn();
    if (!c)
        return xcb_atom_t(XCB_NONE);
    {
        std::lock_guard lock(gMutex);
        if (gAtomsConn != c) {
            gAtoms.clear();
            gAtomsConn = c;
        }
        auto it = gAtoms.find(name);
        if (it != gAtoms.end())
            return it->second;
    }
    TReply<xcb_intern_atom_reply_t> r(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_NONE);
    if (a != xcb_atom_t(XCB_NONE)) {
        std::lock_guard lock(gMutex);
        gAtoms[name] = a;
    }
    return a;
}

std::string TextProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    xcb_connection_t *c = Conn();
    if (!c || property == xcb_atom_t(XCB_NONE))
        return {};
    TReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, type, 0, 4096), nullptr));
    if (!r || r->format != 8 || r->type != type)
        return {};
    const char *p = static_cast<const char *>(xcb_get_property_value(r.get()));
    int n = xcb_get_property_value_length(r.get());
    std::string s(p, size_t(n));
    // Some clients pad with NULs.
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    return s;
}

bool CardinalProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t *values,
                      int count)
{
    xcb_connection_t *c = Conn();
    if (!c || property == xcb_atom_t(XCB_NONE))
        return false;
    TReply<xcb_get_property_reply_t> r(xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, property, type, 0, uint32_t(count)), nullptr));
    if (!r || r->format != 32 || r->type != type ||
        xcb_get_property_value_length(r.get()) < int(sizeof(uint32_t)) * count)
        return false;
    std::memcpy(values, xcb_get_property_value(r.get()), sizeof(uint32_t) * size_t(count));
    return true;
}

namespace {
struct TKeySymbols {
    xcb_key_symbols_t *Syms;
    explicit TKeySymbols(xcb_connection_t *c) : Syms(xcb_key_symbols_alloc(c)) {}
    ~TKeySymbols()
    {
        if (Syms)
            xcb_key_symbols_free(Syms);
    }
};
std::vector<xcb_keycode_t> Keycodes(xcb_key_symbols_t *syms, uint32_t keysym)
{
    std::vector<xcb_keycode_t> out;
    TReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(syms, keysym));
    for (xcb_keycode_t *k = codes.get(); k && *k != XCB_NO_SYMBOL; ++k)
        out.push_back(*k);
    return out;
}
} // namespace

void Sync(xcb_connection_t *c)
{
    if (c)
        TReply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

std::vector<xcb_keycode_t> KeycodesOf(uint32_t keysym)
{
    xcb_connection_t *c = Conn();
    if (!c || !keysym)
        return {};
    TKeySymbols ks(c);
    return ks.Syms ? Keycodes(ks.Syms, keysym) : std::vector<xcb_keycode_t>{};
}

uint32_t BaseKeysymOf(xcb_keycode_t keycode)
{
    xcb_connection_t *c = Conn();
    if (!c || !keycode)
        return 0;
    TKeySymbols ks(c);
    return ks.Syms ? xcb_key_symbols_get_keysym(ks.Syms, keycode, 0) : 0;
}

uint16_t NumLockMask()
{
    xcb_connection_t *c = Conn();
    if (!c)
        return XCB_MOD_MASK_2;
    TKeySymbols ks(c);
    TReply<xcb_get_modifier_mapping_reply_t> m(
        xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
    if (!ks.Syms || !m)
        return XCB_MOD_MASK_2;
    std::vector<xcb_keycode_t> num = Keycodes(ks.Syms, XK_Num_Lock);
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(m.get());
    const int per = m->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod)
        for (int i = 0; i < per; ++i) {
            xcb_keycode_t k = codes[mod * per + i];
            if (k && std::find(num.begin(), num.end(), k) != num.end())
                return uint16_t(1u << mod);
        }
    return XCB_MOD_MASK_2;
}

} // namespace x11::detail
