#pragma once
// Inside this layer only: the xcb connection every query of the layer runs on. When a
// Qt application runs on xcb it is Qt's own connection (so that events such as hot
// keys reach Qt's native event filters); otherwise one of our own, opened on first use.

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace x11::detail {

// Null when no X server answers.
xcb_connection_t *Conn();
// The connection in use now without opening one (null when none is open).
xcb_connection_t *PeekConn();
xcb_screen_t *Screen();
xcb_window_t Root();
// True when the connection is Qt's (its events go through Qt's event loop).
bool IsQtConnection();

// Interned atom, cached; xcb_atom_t(XCB_NONE) on failure.
xcb_atom_t Atom(const char *name);

// Reply holder that frees what xcb allocated.
struct TFree {
    void operator()(void *p) const { std::free(p); }
};
template <class T> using TReply = std::unique_ptr<T, TFree>;

// Text of a property (UTF8_STRING or STRING); empty when absent.
std::string TextProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type);
// CARDINAL/WINDOW values of a 32-bit property; false when absent or of another format.
bool CardinalProperty(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, uint32_t *values,
                      int count);

// Waits until the server has handled every request sent so far, so that other
// programs see the result.
void Sync(xcb_connection_t *c);

// Key codes that produce the key symbol on the current keyboard map (any level).
std::vector<xcb_keycode_t> KeycodesOf(uint32_t keysym);
// The unshifted key symbol of a key code on the current keyboard map; 0 for none.
uint32_t BaseKeysymOf(xcb_keycode_t keycode);
// Modifier bit that Num Lock sets (Mod2 on nearly every map).
uint16_t NumLockMask();

} // namespace x11::detail
