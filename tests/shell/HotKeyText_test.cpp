// The stored hot keys: which keys a slot keeps, how a pair reads, the failure message,
// and the slot table against the settings' defaults.
#include "shell/HotKeySlots.h"
#include "shell/HotKeyText.h"
#include "shell/ProgramSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(HotKeyText, NormalizeKeepsTheKeysASlotCanHold)
{
    for (int kept : {0, 44, 48, 57, 65, 90, 112, 123})
        EXPECT_EQ(NormalizeHotKeyCode(kept), kept) << kept;
    // Enter, the neighbours of each range, the arrows and F13.
    for (int other : {13, 43, 45, 47, 58, 64, 91, 111, 124, 37, 38, 39, 40, -1, 300})
        EXPECT_EQ(NormalizeHotKeyCode(other), 80) << other;
}

TEST(HotKeyText, TextOfAPair)
{
    struct {
        int Mods, Key;
        const char *Text;
    } cases[] = {
        {kHotKeyCtrl | kHotKeyShift, 44, "Ctrl+Shift+Print"},
        {kHotKeyAlt, 80, "Alt+P"},
        {0, 44, "Print"},
        {kHotKeyCtrl | kHotKeyAlt | kHotKeyShift, 44, "Ctrl+Alt+Shift+Print"},
        {kHotKeyCtrl | kHotKeyAlt, 120, "Ctrl+Alt+F9"},
        {kHotKeyShift, 48, "Shift+0"},
        {0, 65, "A"},
        {kHotKeyCtrl, 0, "(空)"},    // no key
        {kHotKeyCtrl, 124, "(空)"},  // F13
        {0, 13, "(空)"},             // Enter
        {kHotKeyAlt, 40, "(空)"},    // an arrow
    };
    for (const auto &c : cases)
        EXPECT_EQ(HotKeyToText(c.Mods, c.Key), QString::fromUtf8(c.Text)) << c.Mods << "," << c.Key;
}

TEST(HotKeyText, ShortcutOfAPair)
{
    EXPECT_EQ(HotKeyToShortCut(kHotKeyCtrl, 44), QKeySequence(Qt::CTRL | Qt::Key_Print));
    EXPECT_EQ(HotKeyToShortCut(kHotKeyAlt | kHotKeyShift, 90), QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_Z));
    EXPECT_TRUE(HotKeyToShortCut(kHotKeyCtrl, 0).isEmpty());
    EXPECT_TRUE(HotKeyToShortCut(kHotKeyCtrl, 13).isEmpty());
}

TEST(HotKeyText, ShiftStateLayoutTurnsIntoTheStoredFlags)
{
    // Shift 1, Alt 2, Ctrl 4 against Alt 1, Ctrl 2, Shift 4.
    EXPECT_EQ(ShiftStateToHotKeyModifiers(1), kHotKeyShift);
    EXPECT_EQ(ShiftStateToHotKeyModifiers(2), kHotKeyAlt);
    EXPECT_EQ(ShiftStateToHotKeyModifiers(4), kHotKeyCtrl);
    EXPECT_EQ(ShiftStateToHotKeyModifiers(5), kHotKeyCtrl | kHotKeyShift);
    EXPECT_EQ(ShiftStateToHotKeyModifiers(0), 0);
}

TEST(HotKeySlots, FailureMessageCharacterForCharacter)
{
    TProgramSettings s;
    s.HotkeyCtrl4 = kHotKeyCtrl | kHotKeyShift;
    s.HotkeyCode4 = 44;
    s.HotkeyCtrl8 = kHotKeyAlt;
    s.HotkeyCode8 = 67;
    s.HotkeyCtrl11 = 0;
    s.HotkeyCode11 = 123;
    const QString text = HotKeyFailureText(s, {1, 4, 8, 11});
    const QString expected = QString::fromUtf8(
        "Brisklane Capture 无法注册如下快捷键，它们正被其它程序使用。\r"
        "要解决这个问题，请在“设置”中尝试其他快捷键（更多信息请查看帮助）。\r\r"
        "Alt+Print  -->  \"捕捉活动窗口\"\r"
        "Ctrl+Shift+Print  -->  \"捕捉手绘区域\"\r"
        "Alt+C  -->  \"屏幕取色器\"\r"
        "F12  -->  \"重复上次捕捉\"\r");
    EXPECT_EQ(text, expected);
    EXPECT_TRUE(HotKeyFailureText(s, {}).isEmpty()) << "no header without a failed slot";
}

TEST(HotKeySlots, TableDefaultsAreTheSettingsDefaults)
{
    const TProgramSettings s;
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        const THotKeySlotInfo *info = HotKeySlotInfo(slot);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(HotKeyModifiersOf(s, slot), info->DefaultModifiers) << slot;
        EXPECT_EQ(HotKeyCodeOf(s, slot), info->DefaultKey) << slot;
    }
    EXPECT_EQ(HotKeySlotInfo(0), nullptr);
    EXPECT_EQ(HotKeySlotInfo(12), nullptr);
}

TEST(HotKeySlots, PanelRepairNormalisesSlotsOneToFiveOnly)
{
    TProgramSettings s;
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
        HotKeyCodeOf(s, slot) = 13; // Enter
    s.ApplyPanelRepairs();
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
        EXPECT_EQ(HotKeyCodeOf(s, slot), slot <= 5 ? 80 : 13) << slot;
}

} // namespace
