#pragma once
// The eleven hot-key slots: what each one stands for, where the settings keep it, and
// the message that lists the slots whose keys another program holds.

#include <QString>

#include <vector>

class TProgramSettings;

constexpr int kHotKeySlotCount = 11;

struct THotKeySlotInfo {
    int DefaultModifiers;
    int DefaultKey;
    // The caption of the slot's command: its panel button for slots 1..6, else its menu
    // item. The notification-area item of every slot carries the same text.
    const char *Caption;
};
// Slot 1..11; null for any other number.
const THotKeySlotInfo *HotKeySlotInfo(int slot);

// The stored pair of slot 1..11 (HotkeyCtrlN, HotkeyCodeN).
int &HotKeyModifiersOf(TProgramSettings &s, int slot);
int &HotKeyCodeOf(TProgramSettings &s, int slot);
int HotKeyModifiersOf(const TProgramSettings &s, int slot);
int HotKeyCodeOf(const TProgramSettings &s, int slot);

// The message for the failed slots, in the order given, with their stored keys.
QString HotKeyFailureText(const TProgramSettings &s, const std::vector<int> &failedSlots);
