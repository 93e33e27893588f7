// The panel's hot keys on the test desktop, whose window manager (openbox with Debian's
// configuration) holds Print and Alt+Print: what the panel takes at its start, what it
// lists as held elsewhere, the keys in its hints and menus, and a pressed key running
// its command.
#include "TestSettingsFolders.h"
#include "TestToolRun.h"
#include "platform/x11/TestWindows.h"

#include "capture/CaptureTestEditor.h"
#include "capture/RectangleCapture.h"
#include "platform/x11/Monitors.h"
#include "shell/HotKeyFreeSettings.h"
#include "shell/HotKeyText.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <X11/keysym.h>
#include <xcb/xcb_keysyms.h>

#include <gtest/gtest.h>

namespace {

using x11test::WaitFor;

void Pump(int ms)
{
    for (int t = 0; t < ms; t += 10) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

using testtool::XDoTool;

xcb_keycode_t KeycodeOf(xcb_connection_t *c, uint32_t sym)
{
    xcb_key_symbols_t *s = xcb_key_symbols_alloc(c);
    xcb_keycode_t *k = xcb_key_symbols_get_keycode(s, sym);
    const xcb_keycode_t r = k ? k[0] : 0;
    std::free(k);
    xcb_key_symbols_free(s);
    return r;
}

// Another program's passive grab of a combination (no lock keys); true when it got it.
bool GrabElsewhere(x11test::TOtherClient &other, uint16_t mods, uint32_t sym)
{
    xcb_generic_error_t *e = xcb_request_check(
        other.Conn, xcb_grab_key_checked(other.Conn, 1, other.Screen->root, mods, KeycodeOf(other.Conn, sym),
                                         XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    const bool ok = e == nullptr;
    std::free(e);
    return ok;
}

void UngrabElsewhere(x11test::TOtherClient &other, uint16_t mods, uint32_t sym)
{
    xcb_ungrab_key(other.Conn, KeycodeOf(other.Conn, sym), other.Screen->root, mods);
    other.Sync();
}

class PanelHotKeysX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
    }
    void TearDown() override { Panel.reset(); }
    // A panel over the settings in the home; a message box at its start is read and closed.
    void MakePanel()
    {
        QTimer closer;
        closer.setInterval(50);
        QObject::connect(&closer, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                    StartMessages << box->text();
                    box->accept();
                }
        });
        closer.start();
        Panel = std::make_unique<TMainPanel>();
        closer.stop();
        Panel->Settings()->AudioNotification = false;
    }
    // Stand-in commands for the slots whose real ones are not built yet.
    void FillSlot(int slot)
    {
        Panel->SetHotKeyCommand(slot, [this, slot](QObject *) { Ran << slot; }, [] {});
    }

    QTemporaryDir Home;
    x11test::TOtherClient Other;
    std::unique_ptr<TMainPanel> Panel;
    QStringList StartMessages;
    QList<int> Ran;
};

TEST_F(PanelHotKeysX11, DefaultSlotsAtStartUp)
{
    MakePanel();
    const TProgramSettings defaults;
    // Print and Alt+Print are the window manager's; the box came at once and was cleared.
    ASSERT_EQ(StartMessages.size(), 1);
    EXPECT_EQ(StartMessages[0], HotKeyFailureText(defaults, {1, 5}).replace('\r', '\n'));
    EXPECT_TRUE(Panel->LastHotKeyFailure.isEmpty());
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
        EXPECT_EQ(Panel->HotKeyRegistered(slot), slot == 2 || slot == 3 || slot == 4 || slot == 6 || slot == 10)
            << "slot " << slot;

    // The keys held are in the hints and beside the menu items; the others are not.
    EXPECT_EQ(Panel->BntRectangle->toolTip(), QString("捕捉矩形区域 <Ctrl+Print>"));
    EXPECT_EQ(Panel->BntWeb->toolTip(), QString("捕捉滚动窗口 <Ctrl+Alt+Print>"));
    EXPECT_EQ(Panel->BntActiveWindow->toolTip(), QString("捕捉活动窗口"));
    EXPECT_EQ(Panel->BntFullScreen->toolTip(), QString("捕捉整个屏幕"));
    EXPECT_EQ(Panel->BntFreehand->toolTip(), QString("捕捉手绘区域 <Ctrl+Shift+Print>"));
    ASSERT_NE(Panel->HotKeyTrayItem(3), nullptr);
    EXPECT_EQ(Panel->HotKeyTrayItem(3)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Print));
    EXPECT_TRUE(Panel->HotKeyTrayItem(3)->isShortcutVisibleInContextMenu());
    EXPECT_TRUE(Panel->HotKeyTrayItem(1)->shortcut().isEmpty());
    EXPECT_TRUE(Panel->HotKeyTrayItem(5)->shortcut().isEmpty());

    // Released, the key is free for another program.
    Panel->UnregisterHotKeys();
    EXPECT_FALSE(Panel->HotKeyRegistered(3));
    EXPECT_TRUE(GrabElsewhere(Other, XCB_MOD_MASK_CONTROL, XK_Print));
    UngrabElsewhere(Other, XCB_MOD_MASK_CONTROL, XK_Print);
}

TEST_F(PanelHotKeysX11, KeysHeldElsewhereOrTwiceAreListed)
{
    ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data")));
    MakePanel();
    EXPECT_TRUE(StartMessages.isEmpty());
    ASSERT_TRUE(GrabElsewhere(Other, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, XK_Print));
    TProgramSettings &s = *Panel->Settings();
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        const THotKeySlotInfo *info = HotKeySlotInfo(slot);
        HotKeyModifiersOf(s, slot) = info->DefaultModifiers;
        HotKeyCodeOf(s, slot) = info->DefaultKey;
    }
    // Slot 6 on slot 3's combination; slot 9 on a key of its own.
    s.HotkeyCtrl6 = kHotKeyCtrl;
    s.HotkeyCode6 = 44;
    s.HotkeyCtrl9 = kHotKeyCtrl | kHotKeyAlt | kHotKeyShift;
    s.HotkeyCode9 = 122;
    for (int slot : {4, 6, 9, 10})
        FillSlot(slot);
    Panel->RegisterHotKeys(false);
    EXPECT_EQ(Panel->LastHotKeyFailure, HotKeyFailureText(s, {1, 4, 5, 6}));
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
        EXPECT_EQ(Panel->HotKeyRegistered(slot), slot == 2 || slot == 3 || slot == 9 || slot == 10) << "slot " << slot;
    EXPECT_EQ(Panel->BntRuler->toolTip(), QString("屏幕标尺 <Ctrl+Alt+Shift+F11>"));
    EXPECT_EQ(Panel->RulerMenu->shortcut(), HotKeyToShortCut(7, 122)) << "the settings menu's twin";

    // Nothing failing now: the last failure stays for whoever shows it.
    UngrabElsewhere(Other, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT, XK_Print);
    for (int slot : {1, 5, 6})
        HotKeyCodeOf(s, slot) = 0;
    Panel->LastHotKeyFailure = "earlier";
    Panel->RegisterHotKeys(true);
    EXPECT_EQ(Panel->LastHotKeyFailure, QString("earlier"));
    EXPECT_TRUE(Panel->HotKeyRegistered(4));
}

TEST_F(PanelHotKeysX11, PressedKeyRunsItsCommandOnceAlsoWhenOurWindowHasTheFocus)
{
    ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data"), [](TProgramSettings &s) {
        s.HotkeyCtrl4 = kHotKeyCtrl | kHotKeyAlt | kHotKeyShift;
        s.HotkeyCode4 = 121; // F10
    }));
    MakePanel();
    FillSlot(4);
    ASSERT_TRUE(Panel->HotKeyRegistered(4)) << "filling a slot registers again";
    QWidget own;
    own.setGeometry(400, 400, 300, 200);
    own.show();
    own.activateWindow();
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return own.isActiveWindow();
    }));
    ASSERT_TRUE(XDoTool({"key", "ctrl+alt+shift+F10"}));
    EXPECT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !Ran.isEmpty();
    }));
    Pump(300);
    EXPECT_EQ(Ran, QList<int>{4});
    EXPECT_FALSE(Panel->ByHotKey);
}

TEST_F(PanelHotKeysX11, CtrlPrintChoosesARectangle)
{
    ASSERT_TRUE(WriteSettingsWithoutHotKeys(Home.filePath("config"), Home.filePath("data"), [](TProgramSettings &s) {
        s.HotkeyCtrl3 = kHotKeyCtrl;
        s.HotkeyCode3 = 44;
        s.CaptureDestination = 0;
        s.DisplayMouseCursor = false;
        s.UseCaption = false;
        s.DelayBeforeCapture = 0;
    }));
    MakePanel();
    auto rec = std::make_shared<TCaptureTestRecord>();
    Panel->CaptureEditorReady = true;
    Panel->MakeCaptureEditor = [rec]() -> std::unique_ptr<TCaptureEditor> {
        return std::make_unique<TCaptureTestEditor>(rec);
    };
    QStringList messages;
    Panel->CaptureMessageHook = [&](const QString &t) { messages << t; };
    ASSERT_TRUE(Panel->HotKeyRegistered(3));
    const xcb_window_t w = Other.Create(x11::RectFromSize(200, 150, 300, 200), 91, true);
    Other.Map(w);
    ASSERT_TRUE(WaitFor([&] { return Other.Viewable(w); }));
    Other.Sync();
    Pump(200);
    XDoTool({"mouseup", "1"});

    bool dragged = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (QWidget *top : QApplication::allWidgets())
            if (auto *o = dynamic_cast<TRectangleCapture *>(top); o && o->isVisible() && o->IsActive() && !dragged) {
                dragged = true;
                poll.stop();
                Pump(100);
                XDoTool({"mousemove", "--sync", "250", "200"});
                XDoTool({"mousedown", "1", "mousemove", "--sync", "300", "240", "mousemove", "--sync", "339", "269",
                         "mouseup", "1"});
            }
    });
    poll.start();
    ASSERT_TRUE(XDoTool({"key", "ctrl+Print"}));
    EXPECT_TRUE(WaitFor(
        [&] {
            QCoreApplication::processEvents();
            return rec->Shown > 0;
        },
        15000))
        << "no capture came by the key";
    poll.stop();
    EXPECT_TRUE(dragged) << "the key opened no rectangle overlay";
    ASSERT_EQ(rec->Picture.Width(), 90);
    ASSERT_EQ(rec->Picture.Height(), 70);
    std::string first;
    const long bad = x11test::CountPatternMismatches(rec->Picture, 0, 0, 90, 70, 91, 50, 50, &first);
    EXPECT_EQ(bad, 0) << "not the chosen rectangle's pixels, first " << first;
    EXPECT_FALSE(Panel->ByHotKey);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
    Other.Destroy(w);
}

} // namespace
