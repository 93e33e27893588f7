#include "EditorFixture.h"

#include "editor/ReflectionWin.h"
#include "shell/KorvexTrackBar.h"

#include <QPushButton>

namespace {

class ReflectionWinTest : public EditorFixture {};

} // namespace

TEST_F(ReflectionWinTest, OkStoresOneStepAndCancelKeepsTheSliders)
{
    ShowAt(900, 700);
    Frame->Pic->SetBitmap(Picture(400, 300));
    Settings.ReflectSize = 50;
    Settings.ReflectOpac = 100;
    Settings.ReflectRotate = 0;
    Settings.ReflectDist = 0;
    const int before = Frame->Pic->Proc().UndoCount();
    {
        TReflectionWin dlg(*Frame, Settings);
        dlg.show();
        QApplication::processEvents();
        EXPECT_TRUE(dlg.Ready);
        EXPECT_FALSE(dlg.ReducedSource().Empty());
        EXPECT_FALSE(dlg.Pic2->Bitmap().Empty());
        dlg.BntOKClick();
    }
    EXPECT_EQ(Frame->Pic->ImageWidth(), 400);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 449);
    ASSERT_EQ(Frame->Pic->Proc().UndoCount(), before + 1);
    EXPECT_EQ(Frame->Pic->Proc().UndoCaption(Frame->Pic->Proc().UndoCount() - 1), "倒影效果");
    {
        TReflectionWin dlg(*Frame, Settings);
        dlg.show();
        QApplication::processEvents();
        dlg.SizeS->setValue(70);
        dlg.RotateS->setValue(-20);
        dlg.reject();
    }
    EXPECT_EQ(Settings.ReflectSize, 70);
    EXPECT_EQ(Settings.ReflectRotate, -20);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 449);
}

TEST_F(ReflectionWinTest, LargePictureAsksToReduce)
{
    ShowAt(900, 700);
    Frame->Pic->SetBitmap(Picture(2000, 1600));
    Settings.ReflectRotate = 0;
    Settings.ReflectSize = 0;
    Answers.push_back(QMessageBox::No);
    TReflectionWin dlg(*Frame, Settings);
    dlg.show();
    QApplication::processEvents();
    dlg.BntOKClick();
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("要减少图像大小以便获得更好的性能和质量吗？"));
    EXPECT_EQ(Frame->Pic->ImageWidth(), 2000); // No keeps the full size
}
