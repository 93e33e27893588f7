#include "shell/HotKeySlots.h"

#include "shell/HotKeyText.h"
#include "shell/ProgramSettings.h"

#include <stdexcept>

namespace {

const THotKeySlotInfo kSlots[kHotKeySlotCount] = {
    {kHotKeyAlt, 44, "捕捉活动窗口"},
    {kHotKeyShift, 44, "捕捉窗口/对象"},
    {kHotKeyCtrl, 44, "捕捉矩形区域"},
    {kHotKeyCtrl | kHotKeyShift, 44, "捕捉手绘区域"},
    {0, 44, "捕捉整个屏幕"},
    {kHotKeyCtrl | kHotKeyAlt, 44, "捕捉滚动窗口"},
    {0, 0, "屏幕放大镜"},
    {0, 0, "屏幕取色器"},
    {0, 0, "屏幕标尺"},
    {kHotKeyCtrl | kHotKeyAlt | kHotKeyShift, 44, "捕捉固定区域"},
    {0, 0, "重复上次捕捉"},
};

using TField = int TProgramSettings::*;
const TField kModifiers[kHotKeySlotCount] = {
    &TProgramSettings::HotkeyCtrl1, &TProgramSettings::HotkeyCtrl2,  &TProgramSettings::HotkeyCtrl3,
    &TProgramSettings::HotkeyCtrl4, &TProgramSettings::HotkeyCtrl5,  &TProgramSettings::HotkeyCtrl6,
    &TProgramSettings::HotkeyCtrl7, &TProgramSettings::HotkeyCtrl8,  &TProgramSettings::HotkeyCtrl9,
    &TProgramSettings::HotkeyCtrl10, &TProgramSettings::HotkeyCtrl11,
};
const TField kCodes[kHotKeySlotCount] = {
    &TProgramSettings::HotkeyCode1, &TProgramSettings::HotkeyCode2,  &TProgramSettings::HotkeyCode3,
    &TProgramSettings::HotkeyCode4, &TProgramSettings::HotkeyCode5,  &TProgramSettings::HotkeyCode6,
    &TProgramSettings::HotkeyCode7, &TProgramSettings::HotkeyCode8,  &TProgramSettings::HotkeyCode9,
    &TProgramSettings::HotkeyCode10, &TProgramSettings::HotkeyCode11,
};

int Index(int slot)
{
    if (slot < 1 || slot > kHotKeySlotCount)
        throw std::out_of_range("hot-key slot");
    return slot - 1;
}

const QString kFailureHeader = QStringLiteral(
    "Brisklane Capture 无法注册如下快捷键，它们正被其它程序使用。\r"
    "要解决这个问题，请在“设置”中尝试其他快捷键（更多信息请查看帮助）。\r\r");

} // namespace

const THotKeySlotInfo *HotKeySlotInfo(int slot)
{
    return slot >= 1 && slot <= kHotKeySlotCount ? &kSlots[slot - 1] : nullptr;
}

int &HotKeyModifiersOf(TProgramSettings &s, int slot) { return s.*kModifiers[Index(slot)]; }
int &HotKeyCodeOf(TProgramSettings &s, int slot) { return s.*kCodes[Index(slot)]; }
int HotKeyModifiersOf(const TProgramSettings &s, int slot) { return s.*kModifiers[Index(slot)]; }
int HotKeyCodeOf(const TProgramSettings &s, int slot) { return s.*kCodes[Index(slot)]; }

QString HotKeyFailureText(const TProgramSettings &s, const std::vector<int> &failedSlots)
{
    QString lines;
    for (int slot : failedSlots) {
        const THotKeySlotInfo *info = HotKeySlotInfo(slot);
        if (!info)
            continue;
        lines += HotKeyToText(HotKeyModifiersOf(s, slot), HotKeyCodeOf(s, slot)) + QStringLiteral("  -->  \"") +
                 QString::fromUtf8(info->Caption) + QStringLiteral("\"\r");
    }
    return lines.isEmpty() ? QString() : kFailureHeader + lines;
}
