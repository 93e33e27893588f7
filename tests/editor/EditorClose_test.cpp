#include "EditorFixture.h"

#include "formats/PicIO.h"

#include <QFileInfo>

namespace {

const QString kCloseQuestion = QStringLiteral("图像已被更改。\r\r您需要在关闭编辑器前保存它吗？");
const QString kNewImageQuestion = QStringLiteral("图像已被更改。\r\r您希望在获取新图像前保存它吗？");
const QString kSaveFailed = QStringLiteral("保存文件失败！它也许是只读的或已被其他程序使用。");

class EditorClose : public EditorFixture {
protected:
    void Changed()
    {
        ShowAt(800, 600);
        Frame->Pic->SetBitmap(Picture(64, 48));
        ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("Del"));
        ASSERT_TRUE(Frame->ImageChanged());
    }
};

TEST_F(EditorClose, TheAnswerAndTheSaveDecideWhetherTheWindowCloses)
{
    struct Case {
        const char *Name;
        int Answer;
        const char *SaveTo; // relative to the temporary folder; null: chooser cancelled
        bool Closes;
        bool ErrorShown;
    };
    const Case cases[] = {
        {"save cancelled", QMessageBox::Yes, nullptr, false, false},
        {"save failed", QMessageBox::Yes, "missing/folder/a.png", false, true},
        {"saved", QMessageBox::Yes, "a.png", true, false},
        {"discard", QMessageBox::No, nullptr, true, false},
        {"cancel", QMessageBox::Cancel, nullptr, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Win = std::make_unique<TMainWin>(Settings);
        Frame = Win->EditorFrame;
        Asked.clear();
        FlagWhileAsked.clear();
        Answers = {c.Answer};
        SaveAnswer = c.SaveTo ? Dir.filePath(QString::fromUtf8(c.SaveTo)) : QString();
        Changed();
        EXPECT_TRUE(Win->isVisible());
        Win->close();
        QApplication::processEvents();
        EXPECT_EQ(!Win->isVisible(), c.Closes);
        ASSERT_GE(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Text, kCloseQuestion);
        EXPECT_EQ(Asked[0].Buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_TRUE(FlagWhileAsked[0]);
        EXPECT_FALSE(Win->ModalDialogUp);
        EXPECT_EQ(Asked.size() == 2 && Asked[1].Text == kSaveFailed && Asked[1].Type == QMessageBox::Critical,
                  c.ErrorShown);
        if (!c.Closes) {
            EXPECT_TRUE(Frame->ImageChanged()) << "the picture and its steps stay";
        }
        if (c.SaveTo && c.Closes) {
            EXPECT_TRUE(QFileInfo(SaveAnswer).isFile());
            EXPECT_EQ(Frame->FileName, SaveAnswer);
            EXPECT_FALSE(Frame->ImageChanged());
        }
        Win->hide();
    }
}

TEST_F(EditorClose, NoQuestionWithoutStepsOrWithTheReminderOff)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(64, 48));
    Win->close();
    EXPECT_FALSE(Win->isVisible());
    EXPECT_TRUE(Asked.empty());

    Settings.RemindSave = false;
    Win = std::make_unique<TMainWin>(Settings);
    Frame = Win->EditorFrame;
    Changed();
    Win->close();
    EXPECT_FALSE(Win->isVisible());
    EXPECT_TRUE(Asked.empty());
}

TEST_F(EditorClose, SavedFileReadsBackAsWritten)
{
    Changed();
    SaveAnswer = Dir.filePath(QStringLiteral("b.png"));
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    EXPECT_EQ(Frame->SavedFileName, SaveAnswer);
    EXPECT_EQ(Settings.lastSaveAsPath, Dir.path());
    EXPECT_EQ(Settings.NewImageSaveFormat, QStringLiteral(".png"));
    EXPECT_EQ(Frame->FileSize, QFileInfo(SaveAnswer).size());
    EXPECT_EQ(Win->windowTitle(), QStringLiteral("b.png - Brisklane 编辑器"));
    TPxBitmap back;
    TPicIO io(&back);
    io.LoadFromFile(SaveAnswer.toStdString());
    ASSERT_FALSE(io.Aborting);
    ASSERT_EQ(back.Width(), 64);
    ASSERT_EQ(back.Height(), 48);
    const TPxBitmap want = Picture(64, 48);
    for (int y = 0; y < 48; ++y)
        ASSERT_EQ(0, memcmp(back.Scanline(y), want.Scanline(y), 64 * 3)) << y;
    // The suggested name of a named picture is its own name in the last folder.
    Frame->BntSaveClick(nullptr);
    ASSERT_EQ(Suggested.size(), 2u);
    EXPECT_EQ(Suggested[1], Dir.filePath(QStringLiteral("b.png")));
}

TEST_F(EditorClose, EmptyPictureIsNotSaved)
{
    ShowAt(800, 600);
    Frame->Pic->Clear();
    SaveAnswer = Dir.filePath(QStringLiteral("c.png"));
    Frame->BntSaveClick(nullptr);
    EXPECT_FALSE(Frame->SaveSucceeded);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("无法保存空白图像。"));
    EXPECT_TRUE(Suggested.empty());
    EXPECT_FALSE(QFileInfo::exists(SaveAnswer));
}

TEST_F(EditorClose, NewImageQuestionKeepsThePictureWhenTheSaveDoesNotHappen)
{
    struct Case {
        const char *Name;
        int Answer;
        const char *SaveTo;
        bool GoOn;
    };
    const Case cases[] = {{"save cancelled", QMessageBox::Yes, nullptr, false},
                          {"save failed", QMessageBox::Yes, "no/such/d.png", false},
                          {"saved", QMessageBox::Yes, "d.png", true},
                          {"discard", QMessageBox::No, nullptr, true},
                          {"cancel", QMessageBox::Cancel, nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Win = std::make_unique<TMainWin>(Settings);
        Frame = Win->EditorFrame;
        Changed();
        Asked.clear();
        Answers = {c.Answer};
        SaveAnswer = c.SaveTo ? Dir.filePath(QString::fromUtf8(c.SaveTo)) : QString();
        EXPECT_EQ(Frame->AskSaveBeforeNewImage(), c.GoOn);
        ASSERT_GE(Asked.size(), 1u);
        EXPECT_EQ(Asked[0].Text, kNewImageQuestion);
        EXPECT_FALSE(Frame->AskingSave);
    }
}

TEST_F(EditorClose, MainWinNamesTheNewestWindowAndNeverDangles)
{
    TMainWin *first = Win.get();
    EXPECT_EQ(MainWin, first);
    auto second = std::make_unique<TMainWin>(Settings);
    EXPECT_EQ(MainWin, second.get());
    second.reset();
    EXPECT_EQ(MainWin, nullptr);
    Win.reset();
    EXPECT_EQ(MainWin, nullptr);
}

TEST_F(EditorClose, EscapeClosesThroughTheQuestion)
{
    Changed();
    Answers = {QMessageBox::Cancel};
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    Frame->Pic->setFocus();
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : Win.get(), &esc);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, kCloseQuestion);
    EXPECT_TRUE(Win->isVisible());
}

} // namespace
