#include "platform/x11/HotKeys.h"

#include "platform/x11/X11Connection.h"

#include <QCoreApplication>

#include <algorithm>

namespace x11 {
using namespace detail;

namespace {

constexpr uint8_t kBadAccess = 10;

uint16_t XModifiers(unsigned mods)
{
    uint16_t m = 0;
    if (mods & kModAlt)
        m |= XCB_MOD_MASK_1;
    if (mods & kModControl)
        m |= XCB_MOD_MASK_CONTROL;
    if (mods & kModShift)
        m |= XCB_MOD_MASK_SHIFT;
    if (mods & kModWin)
        m |= XCB_MOD_MASK_4;
    return m;
}

constexpr uint16_t kMatchedMods =
    XCB_MOD_MASK_1 | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;

} // namespace

THotKeys::THotKeys(QObject *parent) : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installNativeEventFilter(this);
}

THotKeys::~THotKeys()
{
    UnregisterAll();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void THotKeys::Ungrab(const TSlot &s)
{
    xcb_connection_t *c = PeekConn();
    if (!c || !IsQtConnection())
        return;
    // Only our own grabs are released: another program's grab of the same key stays.
    for (uint8_t k : s.Keycodes)
        for (uint16_t lock : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), NumLock_,
                              uint16_t(XCB_MOD_MASK_LOCK | NumLock_)})
            xcb_ungrab_key(c, k, Root(), uint16_t(s.XMods | lock));
    Sync(c);
}

THotKeys::TResult THotKeys::Register(int id, unsigned modifiers, unsigned virtualKey)
{
    if (!IsQtConnection())
        return hkNoDisplay;
    if (id <= 0 || Slots_.count(id))
        return hkIdInUse;
    // X11 lets one program grab the same key twice without complaint.
    for (const auto &[other, s] : Slots_)
        if (s.Modifiers == modifiers && s.VirtualKey == virtualKey)
            return hkTakenHere;
    xcb_connection_t *c = Conn();
    std::vector<xcb_keycode_t> codes = KeycodesOf(VirtualKeyToKeysym(virtualKey));
    if (codes.empty())
        return hkUnknownKey;
    if (!NumLock_)
        NumLock_ = NumLockMask();

    TSlot slot;
    slot.Modifiers = modifiers;
    slot.VirtualKey = virtualKey;
    slot.XMods = XModifiers(modifiers);
    slot.Keycodes.assign(codes.begin(), codes.end());

    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_keycode_t k : codes)
        for (uint16_t lock : {uint16_t(0), uint16_t(XCB_MOD_MASK_LOCK), NumLock_,
                              uint16_t(XCB_MOD_MASK_LOCK | NumLock_)})
            // Reported to the root even when one of our own windows has the focus, so
            // that the combination stays the hot key there too.
            cookies.push_back(xcb_grab_key_checked(c, 0, Root(), uint16_t(slot.XMods | lock), k,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool taken = false, failed = false;
    for (xcb_void_cookie_t ck : cookies) {
        TReply<xcb_generic_error_t> err(xcb_request_check(c, ck));
        if (err) {
            failed = true;
            taken = taken || err->error_code == kBadAccess;
        }
    }
    if (failed) {
        Ungrab(slot);
        return taken ? hkTakenElsewhere : hkUnknownKey;
    }
    Slots_[id] = std::move(slot);
    return hkOk;
}

bool THotKeys::Unregister(int id)
{
    auto it = Slots_.find(id);
    if (it == Slots_.end())
        return false;
    Ungrab(it->second);
    Slots_.erase(it);
    return true;
}

void THotKeys::UnregisterAll()
{
    for (const auto &[id, s] : Slots_)
        Ungrab(s);
    Slots_.clear();
}

bool THotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (Slots_.empty() || eventType != "xcb_generic_event_t")
        return false;
    auto *ev = static_cast<xcb_generic_event_t *>(message);
    uint8_t type = ev->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    auto *k = reinterpret_cast<xcb_key_press_event_t *>(ev);
    if (k->event != Root())
        return false;
    const uint16_t mods = k->state & kMatchedMods;
    for (const auto &[id, s] : Slots_) {
        if (s.XMods != mods ||
            std::find(s.Keycodes.begin(), s.Keycodes.end(), k->detail) == s.Keycodes.end())
            continue;
        if (type == XCB_KEY_PRESS) {
            // The receiver may change the slots; the table is not touched after this.
            const int hit = id;
            const unsigned m = s.Modifiers, vk = s.VirtualKey;
            emit HotKeyPressed(hit, m, vk);
        }
        return true;
    }
    return false;
}

} // namespace x11
