// Captures handed to the real editor window.
#include "TestSettingsFolders.h"
#include "capture/CaptureEditor.h"

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "formats/PicIO.h"
#include "view/PicView.h"
#include "shell/MainPanel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CaptureEditorLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Home.isValid());
        UseSettingsFoldersIn(Home);
        Panel = std::make_unique<TMainPanel>();
    }
    QTemporaryDir Home;
    std::unique_ptr<TMainPanel> Panel;
};

TEST_F(CaptureEditorLink, TheEditorHoldsThePictureExactly)
{
    ASSERT_TRUE(CaptureEditorAvailable());
    EXPECT_TRUE(Panel->CaptureEditorReady);
    TPxBitmap bmp(33, 17, px24bit);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            bmp.Row24(y)[x] = PxRGB(uint8_t(x * 7), uint8_t(y * 11), uint8_t(x ^ y));
    std::unique_ptr<TCaptureEditor> ed = MakeEditorForCapture();
    ASSERT_TRUE(ed);
    auto *win = qobject_cast<TMainWin *>(ed->Window());
    ASSERT_TRUE(win);
    EXPECT_EQ(MainWin, win) << "the newest editor window";
    ASSERT_TRUE(ed->LoadCapture(bmp, 144));
    const TPxBitmap *p = ed->Picture();
    ASSERT_TRUE(p);
    ASSERT_EQ(p->Width(), 33);
    ASSERT_EQ(p->Height(), 17);
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ(p->Row24(y)[x], bmp.Row24(y)[x]) << x << "," << y;
    EXPECT_EQ(win->EditorFrame->Pic->GetIO().Params.DpiX, 144);
    EXPECT_FALSE(win->EditorFrame->ImageChanged()) << "a fresh capture asks no save question";
    EXPECT_FALSE(EditorHasModalDialog());
    win->ModalDialogUp = true;
    EXPECT_TRUE(EditorHasModalDialog());
    win->ModalDialogUp = false;
    // The panel may free the window first on its way out.
    Panel->EditorWin = win;
    ed.reset();
    EXPECT_FALSE(Panel->EditorWin);
}

TEST_F(CaptureEditorLink, AutomaticSaveThroughTheEditorsSaveCommand)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    TProgramSettings &s = *Panel->Settings();
    s.CaptureDestination = 3;
    s.AutoOutputFolder = out.path();
    s.AutoOutputFormat = 0; // BMP, read back exactly
    s.AutoBMP16M = true;
    s.AutoDisplayMessage = false;
    s.AutoOutputOpen = false;
    s.AutoToClipboard = false;
    s.FilenameTemplate = "shot_###";
    s.AutoSerial = 4;
    TPxBitmap bmp(21, 13, px24bit);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            bmp.Row24(y)[x] = PxRGB(uint8_t(x * 11), uint8_t(y * 17), uint8_t(200 - x));
    Panel->RunCaptureCommand(TCaptureMode::Rectangle, nullptr, nullptr,
                             [&] { Panel->HandOverToEditor(TPxBitmap(bmp)); }, false);
    EXPECT_FALSE(Panel->Busy);
    EXPECT_FALSE(Panel->EditorWin);
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    ASSERT_EQ(files, QStringList{"shot_004.bmp"});
    TPxBitmap back;
    TPicIO io(&back);
    io.LoadFromFile(QFile::encodeName(out.filePath(files[0])).toStdString());
    ASSERT_FALSE(io.Aborting);
    ASSERT_EQ(back.Width(), 21);
    ASSERT_EQ(back.Height(), 13);
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(back.GetPixel(x, y), bmp.Row24(y)[x]) << x << "," << y;
}

} // namespace
