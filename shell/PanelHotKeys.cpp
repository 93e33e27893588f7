// The panel's global hot keys: the slots taken on the desktop, the keys shown in the
// hints and menus, and the dispatch of a pressed key to the panel's or the editor's
// command.

#include "shell/MainPanel.h"

#include "capture/ScopedValue.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "platform/x11/HotKeys.h"
#include "shell/HotKeyText.h"
#include "shell/ProgramSettings.h"
#include "shell/WindowUtils.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace {

// The panel button of slots 1..10.
QToolButton *TMainPanel::*const kSlotButtons[kHotKeySlotCount + 1] = {
    nullptr,
    &TMainPanel::BntActiveWindow,
    &TMainPanel::BntWindowObject,
    &TMainPanel::BntRectangle,
    &TMainPanel::BntFreehand,
    &TMainPanel::BntFullScreen,
    &TMainPanel::BntWeb,
    &TMainPanel::BntMagnifier,
    &TMainPanel::BntPicker,
    &TMainPanel::BntRuler,
    &TMainPanel::BntFixed,
    nullptr,
};

bool ValidSlot(int slot)
{
    return slot >= 1 && slot <= kHotKeySlotCount;
}

// The tools whose busy-path command needs only an editor that exists.
bool IsToolSlot(int slot)
{
    return slot == 7 || slot == 8;
}

} // namespace

void TMainPanel::InitHotKeys()
{
    CaptureTimer = new QTimer(this);
    CaptureTimer->setSingleShot(true);
    connect(CaptureTimer, &QTimer::timeout, this, [this] { CaptureTimerTimer(); });
    HotKeys = new x11::THotKeys(this);
    connect(HotKeys, &x11::THotKeys::HotKeyPressed, this,
            [this](int, unsigned modifiers, unsigned key) { WMHotKey(modifiers, key); });
}

void TMainPanel::SetHotKeyCommand(int slot, std::function<void(QObject *)> panelCommand,
                                  std::function<void()> editorCommand)
{
    if (!ValidSlot(slot))
        return;
    HotKeyCommands[slot] = {std::move(panelCommand), std::move(editorCommand)};
    if (HotKeysInForce)
        RegisterHotKeys(false);
}

bool TMainPanel::HasHotKeyCommand(int slot) const
{
    return ValidSlot(slot) && bool(HotKeyCommands[slot].Panel);
}

bool TMainPanel::HotKeyRegistered(int slot) const
{
    return ValidSlot(slot) && HotKeyIds[slot] != 0;
}

bool TMainPanel::HotKeyTaken(int slot) const
{
    return ValidSlot(slot) && HotKeysTaken[slot];
}

QAction *TMainPanel::HotKeyTrayItem(int slot) const
{
    switch (slot) {
    case 1: return CaptureActiveWindow1;
    case 2: return CaptureWindowObject1;
    case 4: return CaptureFreehandRegion1;
    case 10: return CaptureFixedRegion1;
    case 3: return CaptureRectangleRegion1;
    case 5: return CaptureFullScreen1;
    case 6: return CaptureScrollingWebPage1;
    case 11: return LastCapture1;
    default: break;
    }
    const THotKeySlotInfo *info = HotKeySlotInfo(slot);
    if (!info || !TrayMenu)
        return nullptr;
    const QString text = QString::fromUtf8(info->Caption);
    for (QAction *a : TrayMenu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

void TMainPanel::RegisterHotKeys(bool showMessage)
{
    if (!StartupFile.isEmpty())
        return;
    try {
        UnregisterHotKeys();
        if (!HotKeys)
            InitHotKeys();
        const TProgramSettings &s = *Settings();
        std::vector<int> failed;
        std::fill(std::begin(HotKeysTaken), std::end(HotKeysTaken), false);
        for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
            const int key = HotKeyCodeOf(s, slot);
            // A slot whose command is not built yet holds no key for nothing.
            if (key <= 0 || !HasHotKeyCommand(slot))
                continue;
            const unsigned mods = unsigned(HotKeyModifiersOf(s, slot)) & (kHotKeyAlt | kHotKeyCtrl | kHotKeyShift);
            switch (HotKeys->Register(slot, mods, unsigned(key))) {
            case x11::THotKeys::hkOk:
                HotKeyIds[slot] = slot;
                break;
            case x11::THotKeys::hkNoDisplay:
                // No desktop to hold keys on (an off-screen run): nobody else holds them either.
                break;
            default:
                failed.push_back(slot);
                HotKeysTaken[slot] = true;
                break;
            }
        }
        HotKeysInForce = true;
        const QString failure = HotKeyFailureText(s, failed);
        if (!failure.isEmpty()) {
            LastHotKeyFailure = failure;
            if (showMessage)
                ShowMessageBox(failure, QMessageBox::Information);
        }
        ShowHotKeysInCommands();
    } catch (...) {
    }
}

void TMainPanel::ShowHotKeysInCommands()
{
    const TProgramSettings &s = *Settings();
    for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
        const THotKeySlotInfo &info = *HotKeySlotInfo(slot);
        const bool registered = HotKeyRegistered(slot);
        const int mods = HotKeyModifiersOf(s, slot), key = HotKeyCodeOf(s, slot);
        if (QToolButton *b = kSlotButtons[slot] ? this->*kSlotButtons[slot] : nullptr) {
            QString hint = QString::fromUtf8(info.Caption);
            if (registered)
                hint += QStringLiteral(" <") + HotKeyToText(mods, key) + QLatin1Char('>');
            b->setToolTip(hint);
        }
        // Shown beside the item only: the key itself belongs to the desktop-wide grab, and
        // a shortcut live in the window would run the command a second time.
        const QKeySequence shortcut = registered ? HotKeyToShortCut(mods, key) : QKeySequence();
        QAction *twin = slot == 7 ? MagnifierMenu : slot == 8 ? PickColorMenu : slot == 9 ? RulerMenu : nullptr;
        for (QAction *a : {HotKeyTrayItem(slot), twin}) {
            if (!a)
                continue;
            a->setShortcutContext(Qt::WidgetShortcut);
            a->setShortcutVisibleInContextMenu(true);
            a->setShortcut(shortcut);
        }
    }
    if (MainWin && MainWin->EditorFrame)
        MainWin->EditorFrame->CopyCaptureButtonHints();
}

void TMainPanel::UnregisterHotKeys()
{
    if (!StartupFile.isEmpty())
        return;
    try {
        if (HotKeys)
            HotKeys->UnregisterAll();
    } catch (...) {
    }
    for (int &id : HotKeyIds)
        id = 0;
    HotKeysInForce = false;
}

void TMainPanel::WMHotKey(unsigned modifiers, unsigned virtualKey)
{
    HotKeySlot = 0;
    if (!IsReady)
        return;
    const TProgramSettings &s = *Settings();
    int slot = 0;
    for (int n = 1; n <= kHotKeySlotCount && !slot; ++n) {
        const int key = HotKeyCodeOf(s, n);
        const unsigned mods = unsigned(HotKeyModifiersOf(s, n)) & (kHotKeyAlt | kHotKeyCtrl | kHotKeyShift);
        if (key > 0 && unsigned(key) == virtualKey && mods == modifiers)
            slot = n;
    }
    if (!slot)
        return;
    if (MagnifierWin) {
        // Any key while the magnifier is up only closes it.
        QPointer<QWidget> magnifier = MagnifierWin;
        MagnifierWin = nullptr;
        magnifier->close();
        return;
    }
    HotKeySlot = slot;
    ByHotKey = true;
    CaptureTimer->start(30);
}

void TMainPanel::CaptureTimerTimer()
{
    CaptureTimer->stop();
    const int slot = HotKeySlot;
    try {
        if (IsReady && ValidSlot(slot)) {
            const THotKeyCommand &cmd = HotKeyCommands[slot];
            if (Busy) {
                if (IsToolSlot(slot) && EditorWin) {
                    // The tool runs over the editor; the editor's own run stays busy.
                    if (CaptureTimerTag != 2 && cmd.Editor) {
                        TScopedValue<int> tag(CaptureTimerTag, 2);
                        cmd.Editor();
                        Busy = true;
                    }
                } else if (!IsToolSlot(slot) && IsEditorActive() && CaptureTimerTag != 2 && cmd.Editor) {
                    TScopedValue<int> tag(CaptureTimerTag, 2);
                    cmd.Editor();
                }
                // Anything else while busy is dropped.
            } else if (CaptureTimerTag == 0 && cmd.Panel) {
                TScopedValue<int> tag(CaptureTimerTag, 1);
                cmd.Panel(slot == 9 || slot == 11 ? nullptr : CaptureTimer);
            }
        }
    } catch (...) {
    }
    // Cleared on every way out: the magnifier would take a later button press for a key.
    ByHotKey = false;
}
