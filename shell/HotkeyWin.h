#pragma once
// The small dialog in which the user presses the key combination of one hot-key slot.
// While it is active it holds the whole keyboard, so that a combination another program
// holds (Print Screen above all) reaches it like any other key.

#include <QDialog>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class THotkeyWin : public QDialog {
    Q_OBJECT
public:
    explicit THotkeyWin(QWidget *parent = nullptr);
    ~THotkeyWin() override;

    // The combination: stored modifier flags (Alt 1, Ctrl 2, Shift 4) and virtual key,
    // 0 for none. Set by the opener, changed by key presses.
    int Modifiers = 0;
    int Key = 0;
    // Closed with OK.
    bool Accepted = false;

    QGroupBox *GroupBox1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *KeyEdit = nullptr;
    QLabel *Label2 = nullptr;
    QPushButton *BntOK = nullptr;
    QPushButton *BntCancel = nullptr;

    // The keyboard is held for the dialog now.
    bool KeyboardGrabbed() const { return Grabbed_; }

    void FormShow();
    void FormActivate();
    void FormDeactivate();
    // A key pressed in KeyEdit: virtual key and stored modifier flags.
    void KeyEditKeyDown(int key, int modifiers);
    void BntOKClick();

protected:
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void ReleaseKeyboard();
    bool Grabbed_ = false;
};

// The virtual key of a key event: on X11 by the physical key's unshifted symbol (Shift+1
// is still 49, Alt+Print still 44), else by Qt's key; 0 for a key without one.
int VirtualKeyOfEvent(const QKeyEvent &e);
// The stored modifier flags of an event's modifiers.
int HotKeyModifiersOfEvent(const QKeyEvent &e);
