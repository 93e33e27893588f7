// The hot-key dispatch on the panel: which command a pressed key runs over the states of
// the panel, the editor, the magnifier and the dispatch's own re-entry guard.
#include "TestSettingsFolders.h"
#include "editor/MainWin.h"
#include "shell/HotKeyText.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

enum class TEditor { None, Hidden, Front, Dialog };
enum class TRan { Nothing, Panel, Editor };

class PanelHotKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        Panel = std::make_unique<TMainPanel>();
        Panel->hide();
        TProgramSettings &s = *Panel->Settings();
        // One key a slot: Ctrl+F1 for slot 1, Ctrl+F2 for slot 2 ...
        for (int slot = 1; slot <= kHotKeySlotCount; ++slot) {
            HotKeyModifiersOf(s, slot) = kHotKeyCtrl;
            HotKeyCodeOf(s, slot) = 111 + slot;
        }
        for (int slot = 1; slot <= kHotKeySlotCount; ++slot)
            Panel->SetHotKeyCommand(
                slot,
                [this, slot](QObject *sender) {
                    Ran = TRan::Panel;
                    RanSlot = slot;
                    Sender = sender;
                    ByHotKeyWhileRunning = Panel->ByHotKey;
                    TagWhileRunning = Panel->CaptureTimerTag;
                },
                slot == 9 ? std::function<void()>() : [this, slot] {
                    Ran = TRan::Editor;
                    RanSlot = slot;
                    TagWhileRunning = Panel->CaptureTimerTag;
                    // The tools run over the editor and end their own busy bracket.
                    Panel->Busy = false;
                });
    }
    void TearDown() override
    {
        Editor.reset();
        Panel.reset();
    }
    void Press(int slot)
    {
        Ran = TRan::Nothing;
        RanSlot = 0;
        Sender = nullptr;
        Panel->WMHotKey(kHotKeyCtrl, unsigned(111 + slot));
        if (Panel->CaptureTimer->isActive())
            Panel->CaptureTimerTimer();
    }
    void MakeEditor(TEditor e)
    {
        Editor.reset();
        if (e == TEditor::None)
            return;
        Editor = std::make_unique<TMainWin>(*Panel->Settings());
        Panel->EditorWin = Editor.get();
        if (e != TEditor::Hidden)
            Editor->show();
        Editor->ModalDialogUp = e == TEditor::Dialog;
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    std::unique_ptr<TMainWin> Editor;
    TRan Ran = TRan::Nothing;
    int RanSlot = 0;
    QObject *Sender = nullptr;
    bool ByHotKeyWhileRunning = false;
    int TagWhileRunning = -1;
};

TEST_F(PanelHotKeys, DispatchOverPanelEditorAndGuard)
{
    struct {
        const char *Name;
        int Slot;
        bool Busy;
        TEditor Editor;
        int Tag;
        TRan Ran;
        bool BusyAfter;
    } cases[] = {
        {"idle panel runs its command", 3, false, TEditor::None, 0, TRan::Panel, false},
        {"idle panel, the repeat", 11, false, TEditor::None, 0, TRan::Panel, false},
        {"idle panel, the ruler", 9, false, TEditor::None, 0, TRan::Panel, false},
        {"a panel command runs", 3, false, TEditor::None, 1, TRan::Nothing, false},
        {"an editor command runs", 3, false, TEditor::None, 2, TRan::Nothing, false},
        {"busy without editor drops it", 3, true, TEditor::None, 0, TRan::Nothing, true},
        {"free editor in front", 3, true, TEditor::Front, 0, TRan::Editor, false},
        {"free editor while the panel command waits on it", 3, true, TEditor::Front, 1, TRan::Editor, false},
        {"editor showing a dialog", 3, true, TEditor::Dialog, 0, TRan::Nothing, true},
        {"editor not shown", 3, true, TEditor::Hidden, 0, TRan::Nothing, true},
        {"inside an editor command", 3, true, TEditor::Front, 2, TRan::Nothing, true},
        {"ruler over an editor", 9, true, TEditor::Front, 0, TRan::Nothing, true},
        {"magnifier over an editor", 7, true, TEditor::Front, 0, TRan::Editor, true},
        {"picker over an editor with a dialog", 8, true, TEditor::Dialog, 0, TRan::Editor, true},
        {"picker over a hidden editor", 8, true, TEditor::Hidden, 1, TRan::Editor, true},
        {"picker inside an editor command", 8, true, TEditor::Front, 2, TRan::Nothing, true},
        {"picker while busy without editor", 8, true, TEditor::None, 0, TRan::Nothing, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        MakeEditor(c.Editor);
        Panel->Busy = c.Busy;
        Panel->CaptureTimerTag = c.Tag;
        Press(c.Slot);
        EXPECT_EQ(Ran, c.Ran);
        if (c.Ran != TRan::Nothing) {
            EXPECT_EQ(RanSlot, c.Slot);
        }
        if (c.Ran == TRan::Panel) {
            EXPECT_TRUE(ByHotKeyWhileRunning);
            EXPECT_EQ(TagWhileRunning, 1);
            // The repeat and the ruler take no sender.
            EXPECT_EQ(Sender, c.Slot == 9 || c.Slot == 11 ? nullptr : static_cast<QObject *>(Panel->CaptureTimer));
        }
        if (c.Ran == TRan::Editor) {
            EXPECT_EQ(TagWhileRunning, 2);
        }
        EXPECT_EQ(Panel->CaptureTimerTag, c.Tag) << "the guard is put back";
        EXPECT_EQ(Panel->Busy, c.BusyAfter);
        EXPECT_FALSE(Panel->ByHotKey);
        EXPECT_EQ(Panel->HotKeySlot, c.Slot);
        Panel->EditorWin = nullptr;
        Panel->Busy = false;
        Panel->CaptureTimerTag = 0;
    }
}

TEST_F(PanelHotKeys, KeyWhileTheMagnifierIsOpenOnlyClosesIt)
{
    for (bool busy : {false, true}) {
        auto *magnifier = new QWidget;
        magnifier->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QWidget> alive = magnifier;
        magnifier->show();
        Panel->MagnifierWin = magnifier;
        Panel->Busy = busy;
        Press(3);
        QApplication::processEvents();
        EXPECT_TRUE(alive.isNull()) << "the magnifier was not closed";
        EXPECT_TRUE(Panel->MagnifierWin.isNull());
        EXPECT_FALSE(Panel->CaptureTimer->isActive());
        EXPECT_EQ(Ran, TRan::Nothing);
        EXPECT_FALSE(Panel->ByHotKey);
        delete alive.data();
    }
}

TEST_F(PanelHotKeys, NothingBeforeReadyAndNothingForAnUnknownCombination)
{
    Panel->SetReady(false);
    Press(3);
    EXPECT_EQ(Ran, TRan::Nothing);
    EXPECT_EQ(Panel->HotKeySlot, 0);
    EXPECT_FALSE(Panel->CaptureTimer->isActive());

    // Ready again: a key that arrived while it was not is not run later either.
    Panel->SetReady(true);
    Panel->WMHotKey(kHotKeyCtrl, 114);
    ASSERT_TRUE(Panel->CaptureTimer->isActive());
    Panel->SetReady(false);
    Panel->CaptureTimerTimer();
    EXPECT_EQ(Ran, TRan::Nothing);
    EXPECT_FALSE(Panel->ByHotKey);
    Panel->SetReady(true);

    // Modifiers must match too, and a slot without a key never matches key 0.
    Panel->WMHotKey(kHotKeyAlt, 114);
    EXPECT_EQ(Panel->HotKeySlot, 0);
    Panel->Settings()->HotkeyCode4 = 0;
    Panel->WMHotKey(kHotKeyCtrl, 0);
    EXPECT_EQ(Panel->HotKeySlot, 0);
    EXPECT_FALSE(Panel->CaptureTimer->isActive());
}

TEST_F(PanelHotKeys, TwoSlotsOnOneCombinationRunTheFirst)
{
    Panel->Settings()->HotkeyCtrl6 = kHotKeyCtrl;
    Panel->Settings()->HotkeyCode6 = 114; // slot 3's key
    Press(3);
    EXPECT_EQ(Ran, TRan::Panel);
    EXPECT_EQ(RanSlot, 3);
}

TEST_F(PanelHotKeys, TheKeyStartsAThirtyMillisecondTimer)
{
    Panel->WMHotKey(kHotKeyCtrl, 114);
    EXPECT_TRUE(Panel->CaptureTimer->isActive());
    EXPECT_TRUE(Panel->CaptureTimer->isSingleShot());
    EXPECT_EQ(Panel->CaptureTimer->interval(), 30);
    EXPECT_TRUE(Panel->ByHotKey);
    EXPECT_EQ(Ran, TRan::Nothing) << "the command waits for the timer";
    QElapsedTimer t;
    t.start();
    while (Ran == TRan::Nothing && t.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(Ran, TRan::Panel);
    EXPECT_FALSE(Panel->ByHotKey);
}

} // namespace
