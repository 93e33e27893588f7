#include "shell/HotkeyWin.h"

#include "platform/x11/VirtualKeys.h"
#include "shell/HotKeyText.h"
#include "shell/DialogPlacement.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace {

int VirtualKeyOfQtKey(int key)
{
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Print:
    case Qt::Key_SysReq: return 44;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

bool IsClearingKey(int key)
{
    return key == 8 || key == 32 || key == 46;
}

} // namespace

int VirtualKeyOfEvent(const QKeyEvent &e)
{
    if (e.nativeScanCode() != 0 && QGuiApplication::platformName() == QLatin1String("xcb"))
        if (const unsigned vk = x11::KeycodeToVirtualKey(e.nativeScanCode()))
            return int(vk);
    return VirtualKeyOfQtKey(e.key());
}

int HotKeyModifiersOfEvent(const QKeyEvent &e)
{
    int m = 0;
    if (e.modifiers() & Qt::ControlModifier)
        m |= kHotKeyCtrl;
    if (e.modifiers() & Qt::ShiftModifier)
        m |= kHotKeyShift;
    if (e.modifiers() & Qt::AltModifier)
        m |= kHotKeyAlt;
    return m;
}

THotkeyWin::THotkeyWin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("HotkeyWin"));
    setWindowTitle(QStringLiteral("快捷键"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(8, 6, 8, 8);
    root->setSpacing(6);
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *group = new QVBoxLayout(GroupBox1);
    group->setContentsMargins(8, 4, 8, 4);
    group->setSpacing(3);
    Label1 = new QLabel(QStringLiteral("按下组合快捷键："), GroupBox1);
    KeyEdit = new QLineEdit(GroupBox1);
    KeyEdit->setObjectName(QStringLiteral("KeyEdit"));
    KeyEdit->setReadOnly(true);
    KeyEdit->installEventFilter(this);
    Label2 = new QLabel(QStringLiteral("（按 Del 键清除）"), GroupBox1);
    group->addWidget(Label1);
    group->addWidget(KeyEdit);
    group->addWidget(Label2);
    root->addWidget(GroupBox1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BntOK = new QPushButton(QStringLiteral("确定"), this);
    BntOK->setObjectName(QStringLiteral("BntOK"));
    BntCancel = new QPushButton(QStringLiteral("取消"), this);
    BntCancel->setObjectName(QStringLiteral("BntCancel"));
    // Enter belongs to the edit (it changes nothing there), not to a default button.
    BntOK->setAutoDefault(false);
    BntCancel->setAutoDefault(false);
    buttons->addWidget(BntOK);
    buttons->addWidget(BntCancel);
    root->addLayout(buttons);
    connect(BntOK, &QPushButton::clicked, this, [this] { BntOKClick(); });
    connect(BntCancel, &QPushButton::clicked, this, [this] { reject(); });
}

THotkeyWin::~THotkeyWin()
{
    ReleaseKeyboard();
}

void THotkeyWin::FormShow()
{
    PlaceDialog(this, 287, 135);
    Accepted = false;
    KeyEdit->setText(HotKeyToText(Modifiers, Key));
}

void THotkeyWin::FormActivate()
{
    // Held from each activation until the dialog goes to the background or closes;
    // taken once, however often the window manager reports the activation.
    if (!Grabbed_ && windowHandle())
        Grabbed_ = windowHandle()->setKeyboardGrabEnabled(true);
    KeyEdit->setFocus();
}

void THotkeyWin::FormDeactivate()
{
    ReleaseKeyboard();
}

void THotkeyWin::ReleaseKeyboard()
{
    if (Grabbed_ && windowHandle())
        windowHandle()->setKeyboardGrabEnabled(false);
    Grabbed_ = false;
}

void THotkeyWin::KeyEditKeyDown(int key, int modifiers)
{
    if (IsAcceptedHotKey(key)) {
        Modifiers = modifiers;
        Key = key;
        KeyEdit->setText(HotKeyToText(Modifiers, Key));
        KeyEdit->deselect();
        KeyEdit->end(false);
    } else if (IsClearingKey(key)) {
        Modifiers = modifiers;
        Key = 0;
        KeyEdit->setText(QStringLiteral("(空)"));
        KeyEdit->selectAll();
    }
    // A modifier alone, Enter, the arrows and the rest change nothing.
}

void THotkeyWin::BntOKClick()
{
    Accepted = true;
    accept();
}

void THotkeyWin::showEvent(QShowEvent *e)
{
    FormShow();
    QDialog::showEvent(e);
}

void THotkeyWin::hideEvent(QHideEvent *e)
{
    ReleaseKeyboard();
    QDialog::hideEvent(e);
}

bool THotkeyWin::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    else if (e->type() == QEvent::WindowDeactivate)
        FormDeactivate();
    return QDialog::event(e);
}

bool THotkeyWin::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == KeyEdit) {
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            if (k->key() == Qt::Key_Escape) {
                reject();
                return true;
            }
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)
                return false;
            KeyEditKeyDown(VirtualKeyOfEvent(*k), HotKeyModifiersOfEvent(*k));
            return true;
        }
        if (e->type() == QEvent::ShortcutOverride) {
            // Every key is the dialog's to record, none a shortcut of some window.
            e->accept();
            return true;
        }
        if (e->type() == QEvent::FocusIn)
            QTimer::singleShot(0, KeyEdit, [edit = KeyEdit] { edit->selectAll(); });
    }
    return QDialog::eventFilter(watched, e);
}
