// The settings dialog and the desktop's hot keys: a click on a slot's panel lets go of
// every key until the dialog closes; Cancel takes the old keys again, OK the new ones.
#include "TestSettingsFolders.h"
#include "platform/x11/TestWindows.h"

#include "shell/HotKeyFreeSettings.h"
#include "shell/HotKeyText.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"
#include "shell/SettingsWin.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

namespace {

bool FreeForOthers(x11test::TOtherClient &other, uint16_t mods, uint32_t sym)
{
    xcb_key_symbols_t *s = xcb_key_symbols_alloc(other.Conn);
    xcb_keycode_t *k = xcb_key_symbols_get_keycode(s, sym);
    const xcb_keycode_t code = k ? k[0] : 0;
    std::free(k);
    xcb_key_symbols_free(s);
    xcb_generic_error_t *e = xcb_request_check(
        other.Conn, xcb_grab_key_checked(other.Conn, 1, other.Screen->root, mods, code, XCB_GRAB_MODE_ASYNC,
                                         XCB_GRAB_MODE_ASYNC));
    const bool free = e == nullptr;
    std::free(e);
    xcb_ungrab_key(other.Conn, code, other.Screen->root, mods);
    other.Sync();
    return free;
}

class SettingsWinX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        QDir().mkpath(Home.filePath("out"));
        ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data"),
                                                [this](TProgramSettings &s) {
                                                    s.HotkeyCtrl3 = kHotKeyCtrl;
                                                    s.HotkeyCode3 = 44;
                                                    s.AutoOutputFolder = Home.filePath("out") + "/";
                                                }));
        Panel = std::make_unique<TMainPanel>();
        Panel->hide();
        ASSERT_TRUE(Panel->HotKeyRegistered(3));
    }
    void TearDown() override
    {
        TSettingsWin::HotKeyEntryHook = nullptr;
        Panel.reset();
    }
    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
};

TEST_F(SettingsWinX11, CancelAfterAPanelClickTakesTheOldKeysAgain)
{
    TSettingsWin w(*Panel);
    w.show();
    bool freeWhileUp = false;
    TSettingsWin::HotKeyEntryHook = [&](QWidget *, int, int &, int &) {
        freeWhileUp = FreeForOthers(Other, XCB_MOD_MASK_CONTROL, XK_Print);
        return false;
    };
    w.editHotKeyCode(3);
    EXPECT_TRUE(freeWhileUp) << "the keys were still held while the entry dialog was up";
    EXPECT_FALSE(Panel->HotKeyRegistered(3));
    w.reject();
    EXPECT_TRUE(Panel->HotKeyRegistered(3));
    EXPECT_FALSE(FreeForOthers(Other, XCB_MOD_MASK_CONTROL, XK_Print));
}

TEST_F(SettingsWinX11, OkTakesTheNewKeyAndLetsTheOldOneGo)
{
    TSettingsWin w(*Panel);
    w.show();
    TSettingsWin::HotKeyEntryHook = [](QWidget *, int, int &m, int &k) {
        m = kHotKeyCtrl | kHotKeyAlt | kHotKeyShift;
        k = 120; // F9
        return true;
    };
    w.editHotKeyCode(3);
    EXPECT_EQ(w.KeyS[3]->text(), QString("Ctrl+Alt+Shift+F9"));
    w.BntOKClick();
    ASSERT_TRUE(w.Saved);
    EXPECT_TRUE(Panel->HotKeyRegistered(3));
    EXPECT_EQ(Panel->Settings()->HotkeyCode3, 120);
    EXPECT_TRUE(FreeForOthers(Other, XCB_MOD_MASK_CONTROL, XK_Print)) << "the old key is still held";
    EXPECT_FALSE(FreeForOthers(Other, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT, XK_F9));
    EXPECT_EQ(Panel->BntRectangle->toolTip(), QString("捕捉矩形区域 <Ctrl+Alt+Shift+F9>"));
}

// A key another program holds is marked on the hot-key page, the working ones are not;
// giving the slot another key takes the mark away.
TEST_F(SettingsWinX11, KeysOtherProgramsHoldAreMarked)
{
    Panel->UnregisterHotKeys();
    // Another program takes Ctrl+F8 before the panel registers it for slot 3.
    xcb_key_symbols_t *syms = xcb_key_symbols_alloc(Other.Conn);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(syms, XK_F8);
    const xcb_keycode_t f8 = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(syms);
    ASSERT_NE(f8, 0);
    for (int lock : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), int(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2)})
        xcb_grab_key(Other.Conn, 1, Other.Screen->root, uint16_t(XCB_MOD_MASK_CONTROL | lock), f8,
                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    Other.Sync();
    TProgramSettings &s = *Panel->Settings();
    s.HotkeyCtrl3 = kHotKeyCtrl;
    s.HotkeyCode3 = 119; // F8
    s.HotkeyCtrl5 = kHotKeyCtrl;
    s.HotkeyCode5 = 120; // F9, free
    Panel->RegisterHotKeys(false);
    ASSERT_FALSE(Panel->HotKeyRegistered(3));
    ASSERT_TRUE(Panel->HotKeyRegistered(5));

    TSettingsWin w(*Panel);
    w.show();
    w.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(w.KeyTaken[3]->isVisibleTo(&w));
    EXPECT_EQ(w.KeyS[3]->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_FALSE(w.KeyTaken[5]->isVisibleTo(&w));
    EXPECT_EQ(w.KeyS[5]->palette().color(QPalette::WindowText), QColor(Qt::blue));
    TSettingsWin::HotKeyEntryHook = [](QWidget *, int, int &m, int &k) {
        m = kHotKeyCtrl | kHotKeyShift;
        k = 119;
        return true;
    };
    w.editHotKeyCode(3);
    EXPECT_FALSE(w.KeyTaken[3]->isVisibleTo(&w)) << "a new key is tried on OK";
    EXPECT_EQ(w.KeyS[3]->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // Let go before the dialog closes: it takes the stored keys again, and a key still
    // held would bring up the failure message.
    xcb_ungrab_key(Other.Conn, XCB_GRAB_ANY, Other.Screen->root, XCB_MOD_MASK_ANY);
    Other.Sync();
    w.reject();
}

} // namespace
