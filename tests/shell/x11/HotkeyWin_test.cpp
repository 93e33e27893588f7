// The hot-key entry dialog on the test desktop: it holds the keyboard while active, so
// Print Screen (which the window manager holds) and a combination another program grabs
// reach it, and it lets go of the keyboard when it closes.
#include "TestToolRun.h"
#include "platform/x11/TestWindows.h"

#include "shell/HotkeyWin.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QThread>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

namespace {

using x11test::WaitFor;

using testtool::XDoTool;

bool PumpUntil(const std::function<bool()> &cond, int ms = 4000)
{
    return WaitFor(
        [&] {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            return cond();
        },
        ms);
}

xcb_keycode_t KeycodeOf(xcb_connection_t *c, uint32_t sym)
{
    xcb_key_symbols_t *s = xcb_key_symbols_alloc(c);
    xcb_keycode_t *k = xcb_key_symbols_get_keycode(s, sym);
    const xcb_keycode_t r = k ? k[0] : 0;
    std::free(k);
    xcb_key_symbols_free(s);
    return r;
}

// Key presses that reached the other program.
int KeyPressesOf(x11test::TOtherClient &other)
{
    int n = 0;
    while (xcb_generic_event_t *e = xcb_poll_for_event(other.Conn)) {
        if ((e->response_type & ~0x80) == XCB_KEY_PRESS)
            ++n;
        std::free(e);
    }
    return n;
}

bool KeyboardFreeFor(x11test::TOtherClient &other)
{
    auto *r = xcb_grab_keyboard_reply(other.Conn,
                                      xcb_grab_keyboard(other.Conn, 0, other.Screen->root, XCB_CURRENT_TIME,
                                                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                      nullptr);
    const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    xcb_ungrab_keyboard(other.Conn, XCB_CURRENT_TIME);
    other.Sync();
    return ok;
}

TEST(HotkeyWinX11, HoldsTheKeyboardSoHeldCombinationsReachIt)
{
    x11test::TOtherClient other;
    const xcb_keycode_t f9 = KeycodeOf(other.Conn, XK_F9);
    const uint16_t ctrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
    xcb_generic_error_t *e = xcb_request_check(
        other.Conn, xcb_grab_key_checked(other.Conn, 1, other.Screen->root, ctrlShift, f9, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC));
    ASSERT_EQ(e, nullptr) << "the other program could not take Ctrl+Shift+F9";
    KeyPressesOf(other);

    auto w = std::make_unique<THotkeyWin>();
    w->show();
    w->activateWindow();
    ASSERT_TRUE(PumpUntil([&] { return w->isActiveWindow() && w->KeyboardGrabbed(); })) << "no keyboard hold";
    QThread::msleep(100);

    struct {
        const char *Keys;
        int Mods, Key;
        const char *Text;
    } cases[] = {
        {"Print", 0, 44, "Print"},                 // the window manager's key
        {"alt+Print", 1, 44, "Alt+Print"},         // Sys_Req on the keyboard map
        {"ctrl+shift+F9", 6, 120, "Ctrl+Shift+F9"}, // another program's grab
        {"shift+1", 4, 49, "Shift+1"},
        {"Delete", 0, 0, "(空)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Keys);
        w->Modifiers = 7;
        w->Key = 90;
        ASSERT_TRUE(XDoTool({"key", c.Keys}));
        EXPECT_TRUE(PumpUntil([&] { return w->Key == c.Key && w->Modifiers == c.Mods; }, 3000))
            << "got " << w->Modifiers << "," << w->Key;
        EXPECT_EQ(w->KeyEdit->text(), QString::fromUtf8(c.Text));
    }
    other.Sync();
    EXPECT_EQ(KeyPressesOf(other), 0) << "the other program's grab fired under the dialog";
    EXPECT_TRUE(w->isVisible());

    w->BntOK->click();
    EXPECT_TRUE(w->Accepted);
    EXPECT_FALSE(w->KeyboardGrabbed());
    PumpUntil([] { return false; }, 200);
    EXPECT_TRUE(KeyboardFreeFor(other)) << "the keyboard is still held after closing";
    w.reset();

    // Without the dialog the other program's combination is its own again.
    ASSERT_TRUE(XDoTool({"key", "ctrl+shift+F9"}));
    other.Sync();
    EXPECT_TRUE(WaitFor([&] { return KeyPressesOf(other) > 0; }, 2000));
    xcb_ungrab_key(other.Conn, f9, other.Screen->root, ctrlShift);
    other.Sync();
}

} // namespace
