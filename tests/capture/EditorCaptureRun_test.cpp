// An editor's own capture as the panel's drivers see it: the picture they hand over,
// the save question, and what the editor and the clip regions hold afterwards.
#include "TestSettingsFolders.h"
#include "capture/EditorCapture.h"

#include "capture/CaptureEditor.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const TRGB kOld = PxRGB(10, 200, 30), kNew = PxRGB(200, 20, 90);

TPxBitmap Solid(int w, int h, TRGB c)
{
    TPxBitmap b(w, h, px24bit);
    b.Fill(c);
    return b;
}

TPxRegion Box(int w, int h)
{
    return TPxRegion::FromRect(x11::RectFromSize(0, 0, w, h));
}

class EditorCaptureRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        Panel = std::make_unique<TMainPanel>();
        Panel->Settings()->AudioNotification = false;
        Panel->Settings()->RemindSave = true;
        Panel->MakeCaptureEditor = [this]() -> std::unique_ptr<TCaptureEditor> {
            ++NewEditors;
            return nullptr;
        };
        Panel->CaptureMessageHook = [this](const QString &t) { Messages << t; };
        TimgFrame::MessageBoxHook = [this](QWidget *, const QString &, QMessageBox::Icon,
                                           QMessageBox::StandardButtons) {
            ++Asked;
            return Answer;
        };
        Win = std::make_unique<TMainWin>(*Panel->Settings());
        Frame = Win->EditorFrame;
        Win->show();
    }
    void TearDown() override
    {
        TimgFrame::MessageBoxHook = nullptr;
        Win.reset();
        Panel.reset();
        EXPECT_EQ(NewEditors, 0);
    }
    void OldPicture(bool changed)
    {
        ASSERT_TRUE(LoadCaptureIntoView(*Frame->Pic, Solid(64, 48, kOld), 96));
        Frame->ResetForNewImage(true);
        if (changed) {
            ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
        }
        // The old picture's shape.
        Panel->ClipRegions.Clear();
        Panel->ClipRegions.Push(Box(64, 48));
        Panel->ClipRegions.Bounds = {0, 0, 64, 48};
    }

    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
    std::unique_ptr<TMainWin> Win;
    TimgFrame *Frame = nullptr;
    int NewEditors = 0, Asked = 0;
    int Answer = QMessageBox::Cancel;
    QStringList Messages;
};

TEST_F(EditorCaptureRun, ThePictureTheAnswerAndAFailureDecideWhatTheEditorHolds)
{
    struct Case {
        const char *Name;
        bool Changed;
        bool Picture;  // the driver handed a picture over
        int Answer;
        bool Throws;   // a step throws after the hand-over
        bool ClearRegions;
        bool Loaded;
        int RegionsAfter; // -1: the old picture's
    };
    const Case cases[] = {
        {"cancelled overlay", true, false, QMessageBox::No, false, false, false, -1},
        {"unchanged picture, shaped capture", false, true, QMessageBox::Cancel, false, false, true, 1},
        {"unchanged picture, rectangle", false, true, QMessageBox::Cancel, false, true, true, 0},
        {"changed, cancel at the question", true, true, QMessageBox::Cancel, false, false, false, -1},
        {"changed, no", true, true, QMessageBox::No, false, false, true, 1},
        {"a step throws", true, true, QMessageBox::No, true, false, false, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        OldPicture(c.Changed);
        Answer = c.Answer;
        Asked = 0;
        bool loaded = false;
        try {
            TEditorCaptureRun run(*Panel, *Frame, c.ClearRegions, false);
            EXPECT_EQ(Panel->HostedCapture, &run);
            EXPECT_EQ(Panel->ClipRegions.Count(), 0) << "the old shape is out of the capture's way";
            Win->hide();
            if (c.Picture) {
                // As a shaped capture does: its regions, then the picture to the "editor".
                Panel->ClipRegions.Push(Box(30, 20));
                Panel->ClipRegions.Bounds = {0, 0, 30, 20};
                EXPECT_TRUE(Panel->HandOverToEditor(Solid(30, 20, kNew)));
            }
            if (c.Throws)
                throw std::runtime_error("step");
            loaded = run.Finish();
        } catch (const std::runtime_error &) {
        }
        EXPECT_EQ(Panel->HostedCapture, nullptr);
        EXPECT_TRUE(Win->isVisible()) << "the editor is shown again on every way out";
        EXPECT_EQ(loaded, c.Loaded);
        EXPECT_EQ(Asked, c.Picture && c.Changed && !c.Throws ? 1 : 0);
        const TPxBitmap &b = Frame->Pic->Bitmap();
        if (c.Loaded) {
            EXPECT_EQ(b.Width(), 30);
            EXPECT_EQ(b.Row24(5)[5], kNew);
            EXPECT_FALSE(Frame->ImageChanged());
        } else {
            EXPECT_EQ(b.Width(), 64);
            EXPECT_EQ(b.Row24(5)[5], kOld);
            EXPECT_EQ(Frame->ImageChanged(), c.Changed) << "the undo steps are kept";
        }
        if (c.RegionsAfter < 0) {
            EXPECT_EQ(Panel->ClipRegions.Count(), 1);
            EXPECT_TRUE(Panel->ClipRegions.Matches(64, 48)) << "the old picture keeps its shape";
        } else {
            EXPECT_EQ(Panel->ClipRegions.Count(), c.RegionsAfter);
            if (c.RegionsAfter) {
                EXPECT_TRUE(Panel->ClipRegions.Matches(30, 20));
            }
        }
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(" | ").toStdString();
}

// A driver's failure while an editor hosts the capture drops only the unfinished
// picture: the hosting editor stays the panel's.
TEST_F(EditorCaptureRun, AFailedDriverKeepsTheHostingEditor)
{
    OldPicture(false);
    Panel->EditorWin = Win.get();
    {
        TEditorCaptureRun run(*Panel, *Frame, true, false);
        EXPECT_TRUE(Panel->HandOverToEditor(Solid(30, 20, kNew)));
        Panel->DropUnfinishedCapture();
        EXPECT_EQ(Panel->EditorWin, Win.get());
        EXPECT_FALSE(run.Finish()) << "nothing left to load";
    }
    EXPECT_EQ(Frame->Pic->Bitmap().Width(), 64);
    Panel->EditorWin = nullptr;
}

// The editor's capture buttons run only where a panel has drivers for them.
TEST_F(EditorCaptureRun, CaptureButtonsAreLiveWithAPanel)
{
    for (QToolButton *b : Frame->CaptureButtons)
        EXPECT_TRUE(b->isEnabled());
    for (int m = 0; m <= int(TCaptureMode::Repeat); ++m)
        EXPECT_TRUE(EditorHasCaptureCommand(TCaptureMode(m)));
    Win->ModalDialogUp = true;
    EXPECT_FALSE(RunEditorCaptureCommand(TCaptureMode::FullScreen)) << "not under a dialog";
    Win->ModalDialogUp = false;
}

} // namespace
