// Global hot keys: registration, delivery of a key pressed on the desktop, and a key
// another program holds.
#include "TestWindows.h"

#include "platform/x11/HotKeys.h"
#include "platform/x11/VirtualKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QProcess>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

using namespace x11;

namespace {

// Combinations unlikely to be held by anything else on a shared test desktop (not
// Ctrl+Alt+F-keys: the keyboard map turns those into screen switches).
constexpr unsigned kF11 = 122, kF10 = 121;
constexpr unsigned kAll = kModControl | kModAlt | kModShift;

void Xdotool(const QStringList &args)
{
    QProcess p;
    p.start("xdotool", args);
    ASSERT_TRUE(p.waitForFinished(5000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// Pumps Qt's events until `got` is set or time runs out.
bool PumpUntil(const bool &got, int ms = 3000)
{
    return x11test::WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return got;
        },
        ms);
}

xcb_keycode_t KeycodeOf(xcb_connection_t *c, uint32_t sym)
{
    xcb_key_symbols_t *s = xcb_key_symbols_alloc(c);
    xcb_keycode_t *k = xcb_key_symbols_get_keycode(s, sym);
    xcb_keycode_t r = k ? k[0] : 0;
    std::free(k);
    xcb_key_symbols_free(s);
    return r;
}

struct TPress {
    int Id = 0;
    unsigned Mods = 0, Key = 0;
    bool Got = false;
};

TEST(HotKeys, PressedKeyDeliversItsId)
{
    THotKeys keys;
    TPress press;
    QObject::connect(&keys, &THotKeys::HotKeyPressed, [&](int id, unsigned m, unsigned k) {
        press = {id, m, k, true};
    });
    ASSERT_EQ(keys.Register(3, kAll, kF11), THotKeys::hkOk);
    ASSERT_EQ(keys.Register(4, kModAlt | kModShift, kF10), THotKeys::hkOk);

    struct {
        const char *Combo;
        int Id;
        unsigned Mods, Key;
    } cases[] = {
        {"ctrl+alt+shift+F11", 3, kAll, kF11},
        {"alt+shift+F10", 4, kModAlt | kModShift, kF10},
    };
    for (auto &c : cases) {
        press = {};
        Xdotool({"key", c.Combo});
        ASSERT_TRUE(PumpUntil(press.Got)) << c.Combo;
        EXPECT_EQ(press.Id, c.Id) << c.Combo;
        EXPECT_EQ(press.Mods, c.Mods);
        EXPECT_EQ(press.Key, c.Key);
    }

    // Caps Lock does not change the combination.
    press = {};
    Xdotool({"key", "Caps_Lock"});
    Xdotool({"key", "ctrl+alt+shift+F11"});
    Xdotool({"key", "Caps_Lock"});
    ASSERT_TRUE(PumpUntil(press.Got)) << "with Caps Lock on";
    EXPECT_EQ(press.Id, 3);

    // Another combination of the same key is not ours; a released slot no longer fires.
    press = {};
    Xdotool({"key", "ctrl+F11"});
    EXPECT_FALSE(PumpUntil(press.Got, 400));
    ASSERT_TRUE(keys.Unregister(4));
    EXPECT_FALSE(keys.IsRegistered(4));
    Xdotool({"key", "alt+shift+F10"});
    EXPECT_FALSE(PumpUntil(press.Got, 400));
}

// Counts the presses of F11 a window of ours is given.
class TKeyCounter : public QObject {
public:
    int Presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_F11)
            ++Presses;
        return false;
    }
};

TEST(HotKeys, KeyIsTheHotKeyWhileAWindowOfOursHasTheFocus)
{
    QWindow own;
    own.setGeometry(300, 300, 200, 100);
    own.show();
    own.requestActivate();
    ASSERT_TRUE(x11test::WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return own.isActive();
        },
        5000))
        << "our window did not get the focus";
    TKeyCounter counter;
    own.installEventFilter(&counter);

    THotKeys keys;
    int presses = 0;
    bool got = false;
    QObject::connect(&keys, &THotKeys::HotKeyPressed, [&](int id, unsigned, unsigned) {
        EXPECT_EQ(id, 5);
        ++presses;
        got = true;
    });
    ASSERT_EQ(keys.Register(5, kAll, kF11), THotKeys::hkOk);
    Xdotool({"key", "ctrl+alt+shift+F11"});
    ASSERT_TRUE(PumpUntil(got)) << "the focused window of ours took the key";
    PumpUntil(got, 300);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(counter.Presses, 0) << "the window saw the hot key as an ordinary key";
    // Another key still reaches the window.
    Xdotool({"key", "F11"});
    x11test::WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return counter.Presses > 0;
        },
        2000);
    EXPECT_EQ(counter.Presses, 1);
}

TEST(HotKeys, RegistrationRefusals)
{
    THotKeys keys;
    ASSERT_EQ(keys.Register(1, kAll, kF11), THotKeys::hkOk);
    EXPECT_EQ(keys.Register(2, kAll, kF11), THotKeys::hkTakenHere) << "same combination twice";
    EXPECT_EQ(keys.Register(1, kAll, kF10), THotKeys::hkIdInUse);
    EXPECT_EQ(keys.Register(0, kAll, kF10), THotKeys::hkIdInUse);
    EXPECT_EQ(keys.Register(5, kAll, 7), THotKeys::hkUnknownKey) << "virtual key without a symbol";
    EXPECT_FALSE(keys.IsRegistered(2));
    EXPECT_FALSE(keys.Unregister(2));
}

TEST(HotKeys, HeldByAnotherProgramIsReportedAndReleasedCleanly)
{
    x11test::TOtherClient other;
    xcb_keycode_t f10 = KeycodeOf(other.Conn, XK_F10);
    ASSERT_NE(f10, 0);
    const uint16_t mods = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    xcb_generic_error_t *e = xcb_request_check(
        other.Conn, xcb_grab_key_checked(other.Conn, 1, other.Screen->root, mods, f10, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(e, nullptr) << "the other program could not take the key";

    THotKeys keys;
    EXPECT_EQ(keys.Register(6, kModControl | kModShift, kF10), THotKeys::hkTakenElsewhere);
    EXPECT_FALSE(keys.IsRegistered(6));

    // Once the other program lets go, the key is ours; after we let go, every lock
    // variant is free again for anyone.
    xcb_ungrab_key(other.Conn, f10, other.Screen->root, mods);
    other.Sync();
    ASSERT_EQ(keys.Register(6, kModControl | kModShift, kF10), THotKeys::hkOk);
    ASSERT_TRUE(keys.Unregister(6));
    for (int lock : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)}) {
        xcb_generic_error_t *err = xcb_request_check(
            other.Conn, xcb_grab_key_checked(other.Conn, 1, other.Screen->root, uint16_t(mods | lock), f10,
                                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        EXPECT_EQ(err, nullptr) << "variant " << lock << " still held";
        std::free(err);
        xcb_ungrab_key(other.Conn, f10, other.Screen->root, uint16_t(mods | lock));
    }
    other.Sync();
}

TEST(VirtualKeys, StoredKeysMapToSymbols)
{
    struct {
        unsigned Vk;
        uint32_t Sym;
    } cases[] = {
        {44, XK_Print}, {48, XK_0}, {57, XK_9}, {65, XK_a}, {90, XK_z}, {112, XK_F1},
        {123, XK_F12},  {13, XK_Return}, {27, XK_Escape}, {32, XK_space}, {0, 0}, {7, 0},
    };
    for (auto &c : cases)
        EXPECT_EQ(VirtualKeyToKeysym(c.Vk), c.Sym) << c.Vk;
}

} // namespace
