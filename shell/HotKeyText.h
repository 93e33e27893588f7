#pragma once
// A stored hot key is a pair of settings: the modifier flags (Alt 1, Ctrl 2, Shift 4)
// and a virtual key (Print Screen 44, digits 48..57, letters 65..90, F1..F12 112..123,
// 0 for none). These helpers show such a pair and keep the stored keys sane.

#include <QKeySequence>
#include <QString>

enum : int {
    kHotKeyAlt = 1,
    kHotKeyCtrl = 2,
    kHotKeyShift = 4,
};

// The keys a slot can hold: Print Screen, a digit, a letter or F1..F12.
bool IsAcceptedHotKey(int key);
// The key when it is 0 or accepted, else 80 (the letter P).
int NormalizeHotKeyCode(int key);
// The shortcut of an accepted key with its modifiers; empty for any other key.
QKeySequence HotKeyToShortCut(int modifiers, int key);
// The shortcut's native text ("Ctrl+Shift+Print"); "(空)" for no key or one not accepted.
QString HotKeyToText(int modifiers, int key);
// The modifier keys held now, in the other layout: Shift 1, Alt 2, Ctrl 4.
int GetKeyboardShiftState();
// That layout turned into the stored flags.
int ShiftStateToHotKeyModifiers(int shiftState);
