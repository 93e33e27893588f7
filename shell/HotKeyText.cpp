#include "shell/HotKeyText.h"

#include <QGuiApplication>

namespace {

// The Qt key of an accepted virtual key; 0 for any other.
int QtKeyOf(int key)
{
    if (key == 44)
        return Qt::Key_Print;
    if (key >= 48 && key <= 57)
        return Qt::Key_0 + (key - 48);
    if (key >= 65 && key <= 90)
        return Qt::Key_A + (key - 65);
    if (key >= 112 && key <= 123)
        return Qt::Key_F1 + (key - 112);
    return 0;
}

} // namespace

bool IsAcceptedHotKey(int key)
{
    return QtKeyOf(key) != 0;
}

int NormalizeHotKeyCode(int key)
{
    return key == 0 || IsAcceptedHotKey(key) ? key : 80;
}

QKeySequence HotKeyToShortCut(int modifiers, int key)
{
    const int k = QtKeyOf(key);
    if (!k)
        return {};
    Qt::KeyboardModifiers m;
    if (modifiers & kHotKeyAlt)
        m |= Qt::AltModifier;
    if (modifiers & kHotKeyCtrl)
        m |= Qt::ControlModifier;
    if (modifiers & kHotKeyShift)
        m |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(m, Qt::Key(k)));
}

QString HotKeyToText(int modifiers, int key)
{
    const QString text = HotKeyToShortCut(modifiers, key).toString(QKeySequence::NativeText);
    return text.isEmpty() ? QStringLiteral("(空)") : text;
}

int GetKeyboardShiftState()
{
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    int s = 0;
    if (m & Qt::ShiftModifier)
        s |= 1;
    if (m & Qt::AltModifier)
        s |= 2;
    if (m & Qt::ControlModifier)
        s |= 4;
    return s;
}

int ShiftStateToHotKeyModifiers(int shiftState)
{
    int m = 0;
    if (shiftState & 4)
        m |= kHotKeyCtrl;
    if (shiftState & 1)
        m |= kHotKeyShift;
    if (shiftState & 2)
        m |= kHotKeyAlt;
    return m;
}
