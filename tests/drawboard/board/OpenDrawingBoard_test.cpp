// The editor's draw command end to end: the board opens on a copy of the picture, OK
// burns a drawn rectangle in as one tagged undo step, the board reopens the drawing as
// objects over the picture from before, Cancel leaves the editor alone, and the board
// over a hidden editor saves instead and takes its merge back when the save is cancelled.
#include "BoardFixture.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "output/EmailWindow.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>

namespace {

class OpenDrawingBoard : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        Win = std::make_unique<TMainWin>(*Panel->Settings());
        Frame = Win->EditorFrame;
        Frame->Pic->SetBitmap(Picture(300, 200, 230));
    }
    void TearDown() override
    {
        Panel->EditorWin = nullptr;
        Win.reset();
        BoardFixture::TearDown();
    }

    // Runs `inside` on the board once it is up, then opens it with `sender`.
    void RunBoard(QObject *sender, const std::function<void(TTextBoard &)> &inside)
    {
        bool ran = false;
        QTimer::singleShot(120, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<TTextBoard *>(w); b && b->isVisible()) {
                    ran = true;
                    inside(*b);
                    if (b->isVisible()) // a failed step must not hang the test
                        QTimer::singleShot(0, b, [b] { b->close(); });
                    return;
                }
        });
        Frame->BntDrawClick(sender);
        EXPECT_TRUE(ran);
    }

    // A rectangle dragged with the outline tool from picture point a to b.
    static void DragRectangle(TTextBoard &b, QPoint a, QPoint c)
    {
        b.ChooseTool(btRectangle1);
        TPicVect &v = *b.PicV;
        auto at = [&](QPoint p, int button) {
            return TVectMouse{button, 0, v.XBmp2Scr(p.x()), v.YBmp2Scr(p.y())};
        };
        v.Tools().MouseDown(at(a, vbLeft));
        v.Tools().MouseMove(at((a + c) / 2, vbLeft));
        v.Tools().MouseMove(at(c, vbLeft));
        v.Tools().MouseUp(at(c, vbLeft));
    }

    // Lets the board's 50 ms reload timer run.
    static void WaitForReload(TTextBoard &)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 120)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    static bool Same(const TPxBitmap &a, const TPxBitmap &b)
    {
        if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat())
            return false;
        for (int y = 0; y < a.Height(); ++y)
            if (std::memcmp(a.Scanline(y), b.Scanline(y), size_t(a.Width()) * 3) != 0)
                return false;
        return true;
    }

    static bool IsRed(const TPxBitmap &bmp, int x, int y)
    {
        const uint8_t *p = bmp.Scanline(y) + 3 * x;
        return p[2] > 200 && p[1] < 80 && p[0] < 80;
    }

    std::unique_ptr<TMainWin> Win;
    TimgFrame *Frame = nullptr;
};

TEST_F(OpenDrawingBoard, OKBurnsInReopenEditsCancelLeavesAlone)
{
    const TPxBitmap original = Frame->Pic->Bitmap();
    RunBoard(Frame->BntDraw, [&](TTextBoard &b) {
        EXPECT_FALSE(b.StandAlone);
        EXPECT_EQ(b.PicV->ImageWidth(), 300);
        EXPECT_TRUE(Win->ModalDialogUp);
        DragRectangle(b, {40, 50}, {140, 120});
        EXPECT_EQ(b.PicV->Layer().ObjectCount(), 1);
        EXPECT_TRUE(b.BntUndo->isEnabled());
        b.BntOKClick();
        EXPECT_FALSE(b.isVisible());
    });
    EXPECT_FALSE(Win->ModalDialogUp);
    EXPECT_TRUE(Panel->BoardApplied);
    const TPxBitmap &after = Frame->Pic->Bitmap();
    EXPECT_TRUE(IsRed(after, 40, 80)); // the left edge of the frame
    EXPECT_TRUE(IsRed(after, 90, 50));
    EXPECT_FALSE(IsRed(after, 90, 85)); // inside stays
    ASSERT_EQ(Frame->Pic->Proc().UndoCount(), 1);
    const QString tag = QString::fromStdString(Frame->Pic->Proc().UndoCaption(0));
    EXPECT_TRUE(tag.startsWith(QStringLiteral("17688_")));
    ASSERT_EQ(Frame->Drawings.size(), 1u);
    EXPECT_EQ(Frame->Drawings.begin()->first, tag);
    // The step under the tag holds the picture from before, pixel for pixel.
    TPxBitmap step;
    ASSERT_TRUE(Frame->Pic->Proc().GetUndoBitmap(0, step));
    EXPECT_TRUE(Same(step, original));

    // Reopen: the rectangle is an object again over the picture from before; move it, OK.
    RunBoard(Frame->BntDraw, [&](TTextBoard &b) {
        QApplication::processEvents();
        WaitForReload(b);
        EXPECT_TRUE(b.Drawing != nullptr);
        EXPECT_EQ(b.PicV->Layer().ObjectCount(), 1);
        EXPECT_FALSE(IsRed(b.PicV->Bitmap(), 40, 80));
        EXPECT_FALSE(b.ObjectsChanged);
        const int i = b.PicV->Layer().GetObjectByOrder(0);
        b.PicV->Layer().DoBeforeVectorialChanged();
        b.PicV->Layer().MoveObject(i, 100, 40);
        b.PicV->Layer().DoVectorialChanged();
        b.BntOKClick();
    });
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1); // still one step for the drawing
    const QString tag2 = QString::fromStdString(Frame->Pic->Proc().UndoCaption(0));
    EXPECT_NE(tag2, tag);
    EXPECT_TRUE(tag2.startsWith(QStringLiteral("17688_")));
    EXPECT_FALSE(IsRed(Frame->Pic->Bitmap(), 40, 80)); // moved away
    EXPECT_TRUE(IsRed(Frame->Pic->Bitmap(), 140, 120));
    ASSERT_EQ(Frame->Drawings.size(), 1u);
    EXPECT_EQ(Frame->Drawings.begin()->first, tag2);

    // Cancel after changes: the editor is untouched.
    const TPxBitmap before = Frame->Pic->Bitmap();
    RunBoard(Frame->BntDraw, [&](TTextBoard &b) {
        WaitForReload(b);
        DragRectangle(b, {10, 10}, {60, 60});
        b.BntCancelClick();
        EXPECT_FALSE(b.isVisible());
    });
    EXPECT_TRUE(Same(Frame->Pic->Bitmap(), before));
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
    EXPECT_FALSE(Panel->BoardApplied);
}

TEST_F(OpenDrawingBoard, OKWithoutChangesKeepsNothing)
{
    RunBoard(Frame->BntDraw, [&](TTextBoard &b) { b.BntOKClick(); });
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_TRUE(Frame->Drawings.empty());
    EXPECT_FALSE(Panel->BoardApplied);
}

TEST_F(OpenDrawingBoard, EmptyPictureOpensNothing)
{
    // A board would run modally here; the call returns at once instead.
    Frame->Pic->SetBitmap(Picture(1, 1));
    EXPECT_FALSE(::OpenDrawingBoard(*Frame->Pic, nullptr, Frame->Drawings, Win.get()));
    Frame->BntDrawClick(Frame->BntDraw);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TTextBoard *>(w), nullptr);
    EXPECT_FALSE(Win->ModalDialogUp);
}

TEST_F(OpenDrawingBoard, StandAloneSaveCancelledTakesTheMergeBack)
{
    Panel->EditorWin = Win.get(); // exists, hidden: the capture routing's board
    const TPxBitmap original = Frame->Pic->Bitmap();
    int saves = 0;
    TTextBoard::StandAloneSaveHook = [&](TTextBoard &b) {
        ++saves;
        EXPECT_TRUE(b.ChildDialogUp);
        // The picture to save holds the objects.
        EXPECT_TRUE(IsRed(Frame->Pic->Bitmap(), 40, 80));
        return saves > 1;
    };
    RunBoard(Panel.get(), [&](TTextBoard &b) {
        EXPECT_TRUE(b.StandAlone);
        EXPECT_EQ(b.BntOK->text(), QStringLiteral("保存"));
        DragRectangle(b, {40, 50}, {140, 120});
        b.BntOKClick();
        // Not saved: still open, the objects still editable, the editor as it was.
        EXPECT_TRUE(b.isVisible());
        EXPECT_EQ(b.PicV->Layer().ObjectCount(), 1);
        EXPECT_FALSE(IsRed(b.PicV->Bitmap(), 40, 80));
        EXPECT_TRUE(Same(Frame->Pic->Bitmap(), original));
        EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
        // Saved the second time: closes without a question.
        Panel->Settings()->RemindSave = true;
        b.BntOKClick();
        EXPECT_FALSE(b.isVisible());
    });
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(Questions.empty());
    EXPECT_TRUE(IsRed(Frame->Pic->Bitmap(), 40, 80));
    EXPECT_TRUE(Frame->Drawings.empty()); // the stand-alone board keeps no drawing
}

TEST_F(OpenDrawingBoard, EmailWindowDrawsThroughTheEditorAndEncodesAgain)
{
    TEmailWindow mail(Frame->Pic, *Panel->Settings(), Win.get());
    mail.show();
    QApplication::processEvents();
    EXPECT_TRUE(mail.BntDraw->isVisible());
    ASSERT_FALSE(IsRed(mail.PicView1->Bitmap(), 40, 80));
    bool ran = false;
    QTimer::singleShot(120, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<TTextBoard *>(w); b && b->isVisible()) {
                ran = true;
                EXPECT_TRUE(mail.ChildFormUp);
                EXPECT_EQ(b->TargetView, mail.PicView1); // the preview's zoom and scroll
                EXPECT_EQ(b->SourceView, Frame->Pic);
                DragRectangle(*b, {40, 50}, {140, 120});
                b->BntOKClick();
            }
    });
    mail.BntDrawClick();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(mail.ChildFormUp);
    EXPECT_TRUE(IsRed(Frame->Pic->Bitmap(), 40, 80));
    // The preview shows the attachment as encoded again, with the drawing.
    const TPxBitmap &shown = mail.PicView1->Bitmap();
    const uint8_t *p = shown.Scanline(80) + 3 * 40;
    EXPECT_GT(p[2], 150);
    EXPECT_LT(p[1], 120);
}

} // namespace
