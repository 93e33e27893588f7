// The hot-key entry dialog: the keys it records, those that clear the slot and those it
// ignores, and how it closes.
#include "shell/HotKeyText.h"
#include "shell/HotkeyWin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

void Key(QWidget *to, int key, Qt::KeyboardModifiers mods)
{
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(to, &release);
}

struct TPress {
    int Key;
    Qt::KeyboardModifiers Mods;
};

TEST(HotkeyWin, KeyEventsGiveThePairAndItsText)
{
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    const auto none = Qt::NoModifier;
    struct {
        const char *Name;
        std::vector<TPress> Keys;
        int Mods, Key;
        const char *Text;
    } cases[] = {
        {"Ctrl+Shift+Print", {{Qt::Key_Print, ctrl | shift}}, 6, 44, "Ctrl+Shift+Print"},
        {"Alt+P, then Alt alone", {{Qt::Key_P, alt}, {Qt::Key_Alt, alt}}, 1, 80, "Alt+P"},
        {"Alt+Print arrives as SysReq", {{Qt::Key_SysReq, alt}}, 1, 44, "Alt+Print"},
        {"a plain letter", {{Qt::Key_K, none}}, 0, 75, "K"},
        {"a digit with Ctrl", {{Qt::Key_7, ctrl}}, 2, 55, "Ctrl+7"},
        {"F12", {{Qt::Key_F12, shift}}, 4, 123, "Shift+F12"},
        {"Delete clears, modifiers kept", {{Qt::Key_Delete, ctrl}}, 2, 0, "(空)"},
        {"Backspace clears", {{Qt::Key_Backspace, none}}, 0, 0, "(空)"},
        {"Space clears", {{Qt::Key_Space, shift | alt}}, 5, 0, "(空)"},
        {"F13 changes nothing", {{Qt::Key_F13, ctrl}}, 3, 65, "Ctrl+Alt+A"},
        {"Enter changes nothing", {{Qt::Key_Return, none}}, 3, 65, "Ctrl+Alt+A"},
        {"arrows change nothing", {{Qt::Key_Left, ctrl}, {Qt::Key_Down, none}}, 3, 65, "Ctrl+Alt+A"},
        {"Ctrl alone changes nothing", {{Qt::Key_Control, ctrl}}, 3, 65, "Ctrl+Alt+A"},
        {"the last accepted key counts", {{Qt::Key_B, ctrl}, {Qt::Key_Up, none}, {Qt::Key_C, alt}}, 1, 67, "Alt+C"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        THotkeyWin w;
        w.Modifiers = kHotKeyCtrl | kHotKeyAlt;
        w.Key = 65;
        w.show();
        EXPECT_EQ(w.KeyEdit->text(), QString("Ctrl+Alt+A")) << "shows the opener's pair";
        for (const TPress &p : c.Keys)
            Key(w.KeyEdit, p.Key, p.Mods);
        EXPECT_EQ(w.Modifiers, c.Mods);
        EXPECT_EQ(w.Key, c.Key);
        EXPECT_EQ(w.KeyEdit->text(), QString::fromUtf8(c.Text));
        EXPECT_TRUE(w.isVisible()) << "no key closes the dialog";
        EXPECT_FALSE(w.Accepted);
    }
}

TEST(HotkeyWin, ClearedTextIsSelectedAndARecordedOneIsNot)
{
    THotkeyWin w;
    w.show();
    EXPECT_EQ(w.KeyEdit->text(), QString("(空)")) << "no key shows empty";
    Key(w.KeyEdit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.KeyEdit->hasSelectedText());
    EXPECT_EQ(w.KeyEdit->cursorPosition(), w.KeyEdit->text().size());
    Key(w.KeyEdit, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_EQ(w.KeyEdit->selectedText(), QString("(空)"));
}

TEST(HotkeyWin, OkAcceptsAndCancelOrEscDoNot)
{
    enum class TClose { Ok, Cancel, Esc };
    for (TClose how : {TClose::Ok, TClose::Cancel, TClose::Esc}) {
        THotkeyWin w;
        w.Modifiers = 0;
        w.Key = 0;
        QTimer::singleShot(50, &w, [&] {
            Key(w.KeyEdit, Qt::Key_Print, Qt::ControlModifier);
            if (how == TClose::Ok)
                w.BntOK->click();
            else if (how == TClose::Cancel)
                w.BntCancel->click();
            else
                Key(w.KeyEdit, Qt::Key_Escape, Qt::NoModifier);
        });
        w.exec();
        EXPECT_EQ(w.Accepted, how == TClose::Ok) << int(how);
        EXPECT_EQ(w.Key, 44);
        EXPECT_EQ(w.Modifiers, 2);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(w.KeyboardGrabbed());
    }
}

TEST(HotkeyWin, CaptionAndClientSize)
{
    THotkeyWin w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QString("快捷键"));
    EXPECT_EQ(w.size(), QSize(287, 135));
}

} // namespace
