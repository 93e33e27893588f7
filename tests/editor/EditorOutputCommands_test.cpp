// The editor's output commands and preview mode with the output windows stood in for by
// calls that answer success, failure or cancel.
#include "EditorFixture.h"

#include "editor/EditorOutputs.h"
#include "view/PicProc.h"
#include "shell/MainPanel.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLayout>
#include <QMenu>
#include <QToolBar>

namespace {

bool Shown(TimgFrame *f, QToolButton *b)
{
    for (QAction *a : f->TbToolbar2->actions())
        if (f->TbToolbar2->widgetForAction(a) == b)
            return a->isVisible();
    return false;
}

class OutputCmds : public EditorFixture {
protected:
    void SetUp() override
    {
        TEditorOutputs &o = EditorOutputs();
        o.HasPrinter = [this] { return PrinterThere; };
        o.Print = [this](QWidget *, const TPxBitmap &b, int dx, int dy, bool own) {
            Calls << QStringLiteral("print");
            PrintedSize = QSize(b.Width(), b.Height());
            PrintedDpi = QSize(dx, dy);
            OwnTaskbar = own;
            return Answer;
        };
        o.Email = [this](QWidget *, bool, bool &sent, bool &failed) {
            Calls << QStringLiteral("email");
            sent = Answer;
            failed = false;
        };
        o.Ftp = [this](QWidget *, QString &url) {
            Calls << QStringLiteral("ftp");
            url = FtpUrl;
            return Answer;
        };
        o.Word = [this](bool activate, uint32_t &w) {
            Calls << QStringLiteral("word %1").arg(activate);
            ClipboardAtSend = QGuiApplication::clipboard()->image();
            w = 4242;
            return Answer;
        };
        o.PowerPoint = [this](bool activate, uint32_t &w) {
            Calls << QStringLiteral("ppt %1").arg(activate);
            w = 77;
            return Answer;
        };
        EditorFixture::SetUp();
        Settings.AutoCloseEditor = false;
        Settings.lastSaveAsPath = Dir.path();
        ShowAt(900, 600);
        Frame->Pic->SetBitmap(Picture(60, 40));
        Frame->Pic->SetDpiX(204);
        Frame->Pic->SetDpiY(98);
        ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("edit"));
        TimgFrame::UrlOpenHook = [this](const QString &url) { Opened << url; };
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        EditorOutputs() = TEditorOutputs();
        TimgFrame::UrlOpenHook = nullptr;
    }
    bool Closed() const { return !Win->isVisible(); }

    bool PrinterThere = true;
    bool Answer = true;
    QString FtpUrl;
    QStringList Calls, Opened;
    QSize PrintedSize, PrintedDpi;
    bool OwnTaskbar = false;
    QImage ClipboardAtSend;
};

} // namespace

TEST_F(OutputCmds, PreviewModeShowsOneDoneButton)
{
    for (int mode = 0; mode <= 8; ++mode) {
        TMainWin win(Settings);
        TimgFrame *f = win.EditorFrame;
        QToolButton *d[] = {nullptr, f->BntWord, f->BntPowerPoint, f->BntFTP, f->BntClipboard,
                            f->BntFile, f->BntAutoSave, f->BntPrinter, f->BntToEmail};
        f->SetPreviewDestination(mode);
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(Shown(f, d[i]), i == mode) << "mode " << mode << " button " << i;
        EXPECT_FALSE(Shown(f, f->BntSave)) << mode;
        EXPECT_EQ(Shown(f, f->BntPrint), mode != 7) << mode;
        EXPECT_EQ(Shown(f, f->BntEmail), mode != 8) << mode;
        EXPECT_EQ(Shown(f, f->BntMSOffice), mode == 0) << mode;
        EXPECT_EQ(f->MenuSave->text(), mode == 6 ? QStringLiteral("完成（自动保存）") : QStringLiteral("另存为")) << mode;
        if (mode > 0) {
            EXPECT_TRUE(d[mode]->isEnabled()) << mode;
        }
    }
}

TEST_F(OutputCmds, OfficeButtonFollowsTheSetting)
{
    // Caption and glyph follow the mode; the button keeps one width, so 关闭 beside it never
    // moves under the pointer.
    const struct {
        int setting;
        const char *caption, *icon;
    } cases[] = {{1, "PowerPoint", "BntPowerPoint"},
                 {2, "网络(FTP)", "BntFTP"},
                 {0, "Word", "BntWord"},
                 {2, "网络(FTP)", "BntFTP"},
                 {7, "网络(FTP)", "BntFTP"}};
    auto glyph = [](const QIcon &icon) { return icon.pixmap(16, 16).toImage(); };
    // Wide enough for the whole bar, so no button goes into its overflow menu.
    Win->resize(2000, 600);
    auto layOut = [this] {
        QApplication::processEvents();
        Frame->TbToolbar2->layout()->activate();
        EXPECT_TRUE(Frame->BntClose->isVisible());
        return std::pair(Frame->BntMSOffice->width(), Frame->BntClose->mapTo(Frame, QPoint()).x());
    };
    Settings.MSOffice = 0;
    Frame->UpdateOfficeButton();
    const auto first = layOut();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setting);
        Settings.MSOffice = c.setting;
        Frame->UpdateOfficeButton();
        EXPECT_EQ(Frame->BntMSOffice->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(glyph(Frame->BntMSOffice->icon()), glyph(EditorButtonIcon(QString::fromLatin1(c.icon))));
        EXPECT_EQ(layOut(), first);
        EXPECT_GE(Frame->BntMSOffice->width(), Frame->BntMSOffice->sizeHint().width()) << "the caption fits";
    }
    EXPECT_NE(glyph(EditorButtonIcon(QStringLiteral("BntWord"))), glyph(EditorButtonIcon(QStringLiteral("BntFTP"))));
}

TEST_F(OutputCmds, DoneCommandsCloseOnlyOnSuccess)
{
    struct Case {
        const char *name;
        std::function<void(TimgFrame &)> command;
        const char *call;
    };
    const Case cases[] = {{"printer", [](TimgFrame &f) { f.BntPrinterClick(); }, "print"},
                          {"email", [](TimgFrame &f) { f.BntToEmailClick(); }, "email"},
                          {"word", [](TimgFrame &f) { f.BntWordClick(); }, "word 0"},
                          {"powerpoint", [](TimgFrame &f) { f.BntPowerPointClick(); }, "ppt 0"},
                          {"ftp", [](TimgFrame &f) { f.BntFTPClick(); }, "ftp"}};
    for (const Case &c : cases)
        for (bool ok : {false, true}) {
            Win = std::make_unique<TMainWin>(Settings);
            Frame = Win->EditorFrame;
            ShowAt(900, 600);
            Frame->Pic->SetBitmap(Picture(60, 40));
            ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("edit"));
            Calls.clear();
            Answer = ok;
            c.command(*Frame);
            EXPECT_EQ(Calls, QStringList{QString::fromUtf8(c.call)}) << c.name;
            EXPECT_EQ(Closed(), ok) << c.name << " ok " << ok;
            EXPECT_EQ(Frame->Pic->Proc().UndoCount() == 0, ok) << c.name << " ok " << ok;
            Frame->Pic->Proc().ClearAllUndo();
            Win->close();
        }
}

TEST_F(OutputCmds, WordSendsTheSelectionTheClipboardButtonTheWholePicture)
{
    Frame->Pic->Select(10, 5, 30, 25);
    Frame->BntWordClick();
    EXPECT_EQ(ClipboardAtSend.size(), QSize(20, 20));
    EXPECT_TRUE(Frame->OutputDone);

    Win = std::make_unique<TMainWin>(Settings);
    Frame = Win->EditorFrame;
    ShowAt(900, 600);
    Frame->Pic->SetBitmap(Picture(60, 40));
    Frame->Pic->Select(10, 5, 30, 25);
    Frame->BntClipboardClick();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(60, 40));
    EXPECT_TRUE(Closed());
}

TEST_F(OutputCmds, PrintGetsTheSelectionWithItsOwnResolutions)
{
    PrinterThere = false;
    Frame->BntPrintClick(nullptr);
    EXPECT_TRUE(Calls.isEmpty());
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("找不到打印机！"));
    EXPECT_FALSE(Frame->Printed);

    PrinterThere = true;
    Frame->Pic->SelectEllipse(0, 0, 30, 20);
    Frame->BntPrintClick(nullptr);
    EXPECT_EQ(PrintedSize, QSize(30, 20));
    EXPECT_EQ(PrintedDpi, QSize(204, 98));
    EXPECT_FALSE(OwnTaskbar);
    EXPECT_TRUE(Frame->Printed);
    EXPECT_FALSE(Win->ModalDialogUp);
    Frame->PrintEditorImage(true, true);
    EXPECT_EQ(PrintedSize, QSize(60, 40));
    EXPECT_TRUE(OwnTaskbar);
}

TEST_F(OutputCmds, FtpAddressIsCopiedAndOnlyWebAddressesOpen)
{
    Settings.FTPCopyURL = true;
    Settings.FTPOpenURL = true;
    const struct {
        const char *url;
        bool opens;
    } cases[] = {{"https://example.org/a.png", true}, {"ftp://example.org/a.png", true},
                 {"http://example.org/a.png", true},  {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},      {"ftps://host/x.png", true}};
    for (const auto &c : cases) {
        Opened.clear();
        FtpUrl = QString::fromUtf8(c.url);
        EXPECT_TRUE(Frame->RunFTPUpload(false));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), FtpUrl);
        EXPECT_EQ(Opened.size(), c.opens ? 1 : 0) << c.url;
    }
    // The Office button with the FTP setting uploads without closing.
    Settings.MSOffice = 2;
    Frame->UpdateOfficeButton();
    Calls.clear();
    FtpUrl.clear();
    Frame->BntMSOfficeClick();
    EXPECT_EQ(Calls, QStringList{QStringLiteral("ftp")});
    EXPECT_FALSE(Closed());
}

TEST_F(OutputCmds, WithoutTheirWindowsTheCommandsAreDisabled)
{
    EditorOutputs() = TEditorOutputs();
    // Shown or not, a command without its window stays disabled; the clipboard and the
    // saves are always there.
    const bool available[] = {false, false, false, false, true, true, true, false, false};
    for (int mode = 1; mode <= 8; ++mode) {
        TMainWin win(Settings);
        TimgFrame *f = win.EditorFrame;
        QToolButton *d[] = {nullptr, f->BntWord, f->BntPowerPoint, f->BntFTP, f->BntClipboard,
                            f->BntFile, f->BntAutoSave, f->BntPrinter, f->BntToEmail};
        f->SetPreviewDestination(mode);
        EXPECT_EQ(d[mode]->isEnabled(), available[mode]) << mode;
    }
    TMainWin win(Settings);
    TimgFrame *f = win.EditorFrame;
    for (QToolButton *b : {f->BntPrint, f->BntEmail, f->BntMSOffice})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    for (QAction *a : {f->MenuEmail, f->MenuPrint, f->MenuWord, f->MenuPowerPoint, f->MenuFTP})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(OutputCmds, FileDoneClosesOnlyWhenThisSaveSucceeded)
{
    // An earlier save leaves SavedFileName set; cancelling the chooser now must keep the
    // editor and its later edits.
    SaveAnswer = Dir.filePath(QStringLiteral("first.png"));
    Frame->BntSaveClick(nullptr);
    ASSERT_TRUE(Frame->SaveSucceeded);
    ASSERT_FALSE(Frame->SavedFileName.isEmpty());
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("later edit"));
    SaveAnswer.clear();
    Frame->BntFileClick();
    EXPECT_FALSE(Closed());
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
    SaveAnswer = Dir.filePath(QStringLiteral("second.png"));
    Frame->BntFileClick();
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(QFile::exists(SaveAnswer));
}
