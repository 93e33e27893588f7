#include "EditorFixture.h"

#include <QFile>
#include <QMenu>

namespace {

class EditorUndo : public EditorFixture {};

TEST_F(EditorUndo, StepsMakeThePictureChangedAndKeepTheirCaptions)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(32, 24));
    EXPECT_FALSE(Frame->ImageChanged());
    Frame->Pic->Proc().SetAutoUndo(false);
    for (const char *c : {"Del", "Speia", "17688_123*17688_456", "更改画布大小"})
        ASSERT_TRUE(Frame->Pic->Proc().SaveUndo(c));
    EXPECT_TRUE(Frame->ImageChanged());
    EXPECT_EQ(Frame->UndoCaptions(), (QStringList{QStringLiteral("更改画布大小"), QStringLiteral("17688_123*17688_456"),
                                                  QStringLiteral("Speia"), QStringLiteral("Del")}));
    // Undo carries the caption to the redo list.
    ASSERT_TRUE(Frame->Pic->Proc().Undo());
    EXPECT_EQ(Frame->Pic->Proc().RedoCaption(0), "更改画布大小");
    EXPECT_EQ(Frame->UndoCaptions().front(), QStringLiteral("17688_123*17688_456"));
}

TEST_F(EditorUndo, TinyPicturesStoreNoStep)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(1, 40));
    Frame->Pic->Proc().SaveUndo("Del");
    EXPECT_FALSE(Frame->ImageChanged());
}

TEST_F(EditorUndo, ANewImageStartsUnchangedAndUnnamed)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(32, 24));
    Frame->FileName = QStringLiteral("/x/y.png");
    Frame->FileSize = 99;
    Frame->FromFile = true;
    Frame->EditFile = QStringLiteral("/x/edit.png");
    Frame->PrintHeaderText = QStringLiteral("head");
    Frame->Pic->Proc().SaveUndo("Del");
    Frame->Pic->Proc().SaveRedo("Del");
    Frame->ResetForNewImage(false);
    EXPECT_TRUE(Frame->FileName.isEmpty());
    EXPECT_EQ(Frame->FileSize, 0);
    EXPECT_FALSE(Frame->FromFile);
    EXPECT_TRUE(Frame->EditFile.isEmpty());
    EXPECT_TRUE(Frame->PrintHeaderText.isEmpty());
    EXPECT_EQ(Frame->RecentMenuCache, QStringLiteral("#"));
    EXPECT_FALSE(Frame->ImageChanged());
    EXPECT_EQ(Frame->Pic->Proc().RedoCount(), 0);
    EXPECT_EQ(Win->windowTitle(), QStringLiteral("Brisklane 编辑器"));
}

TEST_F(EditorUndo, LoadingAFileShowsItAtHundredPercentUnchanged)
{
    ShowAt(800, 600);
    // Written through the editor's own save, read back through its load.
    Frame->Pic->SetBitmap(Picture(50, 40));
    SaveAnswer = Dir.filePath(QStringLiteral("in.png"));
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);

    Win = std::make_unique<TMainWin>(Settings);
    Frame = Win->EditorFrame;
    ShowAt(800, 600);
    Frame->Pic->SetZoom(300);
    Frame->LoadImageFile(SaveAnswer);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 50);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 40);
    EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 100);
    EXPECT_TRUE(Frame->FromFile);
    EXPECT_FALSE(Frame->ImageChanged());
    EXPECT_EQ(Frame->FileSize, QFileInfo(SaveAnswer).size());
    EXPECT_EQ(Win->windowTitle(), QStringLiteral("in.png - Brisklane 编辑器"));
    EXPECT_EQ(Frame->StatusBar->Panels[1].Text, QStringLiteral("缩放：100%"));

    // A broken file leaves the view empty.
    const QString bad = Dir.filePath(QStringLiteral("bad.png"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n broken");
    f.close();
    Frame->LoadImageFile(bad);
    EXPECT_TRUE(Frame->Pic->IsEmpty());
}

TEST_F(EditorUndo, CommandsOfLaterWorkAreShownDisabled)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(32, 24));
    Frame->Pic->Proc().SaveUndo("Del");
    Frame->Pic->Select(0, 0, 10, 10);
    // Captions, edges and the drawing board are built.
    Frame->CheckerTimerTimer();
    EXPECT_TRUE(Frame->BntCaption->isEnabled());
    EXPECT_TRUE(Frame->BntEdge->isEnabled());
    EXPECT_TRUE(Frame->BntDraw->isEnabled());
    // What is built follows the state.
    Frame->MenuEditPopup();
    EXPECT_TRUE(Frame->MenuUndo->isEnabled());
    EXPECT_FALSE(Frame->MenuRedo->isEnabled());
    EXPECT_TRUE(Frame->MenuCrop->isEnabled());
    EXPECT_TRUE(Frame->BntCrop->isEnabled());
    Frame->MenuViewPopup();
    EXPECT_TRUE(Frame->MenuZoomSelection->isEnabled());
    Frame->Pic->Deselect();
    Frame->MenuViewPopup();
    EXPECT_FALSE(Frame->MenuZoomSelection->isEnabled());
    Frame->MenuEditPopup();
    EXPECT_FALSE(Frame->MenuCrop->isEnabled());
    // Once the menu is gone its keys work again: the command checks for itself.
    emit Frame->MenuEdit->aboutToHide();
    EXPECT_TRUE(Frame->MenuCrop->isEnabled());
    EXPECT_TRUE(Frame->BntSave->isEnabled());
    EXPECT_TRUE(Frame->BntZoomIn->isEnabled());
}

} // namespace

namespace {

class EditorFormats : public EditorFixture {};

TEST_F(EditorFormats, EveryWrittenFormatReadsBackIntoANewEditor)
{
    // GIF needs the LZW coders the editor installs when it opens.
    for (const char *name : {"f.png", "f.bmp", "f.gif", "f.jpg"}) {
        SCOPED_TRACE(name);
        Win = std::make_unique<TMainWin>(Settings);
        Frame = Win->EditorFrame;
        ShowAt(800, 600);
        Frame->Pic->SetBitmap(Picture(37, 21));
        SaveAnswer = Dir.filePath(QString::fromUtf8(name));
        Frame->BntSaveClick(nullptr);
        ASSERT_TRUE(Frame->SaveSucceeded);
        Win = std::make_unique<TMainWin>(Settings);
        Frame = Win->EditorFrame;
        Frame->LoadImageFile(SaveAnswer);
        EXPECT_EQ(Frame->Pic->ImageWidth(), 37);
        EXPECT_EQ(Frame->Pic->ImageHeight(), 21);
    }
}

} // namespace
