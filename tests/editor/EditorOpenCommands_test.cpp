// How files get into the editor: the recent-file submenu and its steps, unreadable files,
// the reminder before a file replaces changed work, drops on the picture and TIFF pages.
#include "EditorFixture.h"

#include "formats/PicIO.h"
#include "view/PicProc.h"
#include "shell/DropFileTarget.h"
#include "shell/MainPanel.h"
#include "shell/WindowUtils.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include "TestSettingsFolders.h"

namespace {

class OpenCmds : public EditorFixture {
protected:
    void SetUp() override
    {
        UseSettingsFoldersIn(Dir);
        Panel = std::make_unique<TMainPanel>();
        EditorFixture::SetUp();
        Settings.KeepRecentFiles = true;
        Panel->Settings()->KeepRecentFiles = true;
        ShowAt(800, 600);
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        Panel.reset();
    }
    QString Png(const QString &name, int w, int h)
    {
        const QString path = Dir.filePath(name);
        TPxBitmap b = Picture(w, h);
        TPicIO io(&b);
        io.SaveToFile(path.toStdString());
        EXPECT_FALSE(io.Aborting);
        return path;
    }
    std::unique_ptr<TMainPanel> Panel;
};

QStringList Captions(QMenu *m)
{
    QStringList out;
    for (QAction *a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-")
                                 : a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()) +
                                       (a->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return out;
}

} // namespace

TEST_F(OpenCmds, RecentStepsSkipPdfsAndMissingFiles)
{
    const QString a = Png(QStringLiteral("a.png"), 10, 10), b = Png(QStringLiteral("b.png"), 11, 11),
                  c = Png(QStringLiteral("c.png"), 12, 12);
    const QString pdf = Dir.filePath(QStringLiteral("d.PDF")), gone = Dir.filePath(QStringLiteral("gone.png"));
    QFile(pdf).open(QIODevice::WriteOnly);
    Panel->RecentFiles = {a, pdf, b, gone, c};
    const struct {
        QString current;
        int step;
        QString want;
    } cases[] = {
        {b, 2, a},          // newer: the PDF is passed over
        {b, 3, c},          // older: the missing file is passed over
        {a, 2, QString()},  // the newest has nothing newer
        {c, 3, QString()},
        {Dir.filePath(QStringLiteral("other.png")), 2, QString()}, // not listed: no newer
        {Dir.filePath(QStringLiteral("other.png")), 3, a},         // and older starts at the newest
        {Dir.filePath(QStringLiteral("B.png")), 3, a},             // names are case-sensitive
    };
    for (const auto &c : cases) {
        Frame->FileName = c.current;
        EXPECT_EQ(Frame->RecentStepCandidate(c.step), c.want) << c.current.toStdString() << " step " << c.step;
    }
    Settings.KeepRecentFiles = false;
    Frame->FileName = b;
    EXPECT_EQ(Frame->RecentStepCandidate(3), QString());
    Settings.KeepRecentFiles = true;

    // Alt+Left from b opens c through the key dispatch.
    ASSERT_TRUE(Frame->ReplaceImageByFile(b, false));
    Frame->PicKeyDown(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Frame->FileName, c);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 12);
}

TEST_F(OpenCmds, RecentMenuListsTicksAndSteps)
{
    Panel->RecentFiles.clear();
    Frame->BuildRecentFilesMenu();
    EXPECT_EQ(Captions(Frame->RecentFilesList), QStringList{QStringLiteral("(空) (off)")});

    const QString a = Png(QStringLiteral("a.png"), 10, 10), b = Png(QStringLiteral("b.png"), 11, 11);
    Panel->RecentFiles = {a, b};
    Frame->FileName = a;
    Frame->BuildRecentFilesMenu();
    EXPECT_EQ(Captions(Frame->RecentFilesList),
              (QStringList{"1:  a.png *", "2:  b.png", "-", "前进 (off)", "后退", "-", "清除历史"}));
    Frame->FileName = b;
    Frame->RecentMenuCache = QStringLiteral("#");
    Frame->BuildRecentFilesMenu();
    EXPECT_EQ(Captions(Frame->RecentFilesList),
              (QStringList{"1:  a.png", "2:  b.png *", "-", "前进", "后退 (off)", "-", "清除历史"}));

    // 清除历史 asks first; No keeps the list, Yes empties it.
    Answers = {QMessageBox::No};
    Frame->OpenRecentFileItem(-1);
    EXPECT_EQ(Panel->RecentFiles.size(), 2);
    ASSERT_FALSE(Asked.empty());
    EXPECT_EQ(Asked.back().Text, QStringLiteral("您确定要清除近期文件历史清单吗？"));
    Answers = {QMessageBox::Yes};
    Frame->OpenRecentFileItem(-1);
    EXPECT_TRUE(Panel->RecentFiles.isEmpty());
}

TEST_F(OpenCmds, AnUnreadableFileLeavesThePictureNameAndStepsAlone)
{
    const QString good = Png(QStringLiteral("good.png"), 30, 20);
    ASSERT_TRUE(Frame->ReplaceImageByFile(good, false));
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("edit"));
    const QString bad = Dir.filePath(QStringLiteral("bad.png"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\x89PNG\r\n\x1a\n not really");
    }
    Asked.clear();
    EXPECT_FALSE(Frame->ReplaceImageByFile(bad, false));
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("无法识别的格式！"));
    EXPECT_EQ(Frame->FileName, good);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 30);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 1);
}

TEST_F(OpenCmds, OpenAsksTheReminderBeforeReplacingChangedWork)
{
    const QString first = Png(QStringLiteral("first.png"), 30, 20), second = Png(QStringLiteral("second.png"), 40, 10);
    ASSERT_TRUE(Frame->ReplaceImageByFile(first, false));
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("edit"));
    TimgFrame::OpenDialogHook = [&](QWidget *, const QString &) { return second; };
    Asked.clear();
    Answers = {QMessageBox::Cancel};
    Frame->BntOpenClick();
    EXPECT_FALSE(Asked.empty()) << "no reminder";
    EXPECT_EQ(Frame->FileName, first);
    Answers = {QMessageBox::No}; // go on without saving
    Frame->BntOpenClick();
    EXPECT_EQ(Frame->FileName, second);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 40);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_TRUE(Panel->RecentFiles.contains(second));
    TimgFrame::OpenDialogHook = nullptr;
}

TEST_F(OpenCmds, DropsTakeImagesAndPdfsAndRefuseTheRest)
{
    TDropFileTarget *t = Frame->DropFileTarget;
    ASSERT_NE(t, nullptr);
    const QString png = Png(QStringLiteral("drop.png"), 25, 15);
    const QString txt = Dir.filePath(QStringLiteral("notes.txt")), pdf = Dir.filePath(QStringLiteral("doc.pdf"));
    QFile(txt).open(QIODevice::WriteOnly);
    QFile(pdf).open(QIODevice::WriteOnly);
    const struct {
        QString file;
        int effect;
    } cases[] = {{png, DROPEFFECT_COPY}, {pdf, DROPEFFECT_COPY}, {txt, DROPEFFECT_NONE},
                 {Dir.filePath(QStringLiteral("gone.png")), DROPEFFECT_NONE}};
    for (const auto &c : cases) {
        t->Files = {c.file};
        TDropTargetEvent e;
        t->OnDragOver(e);
        EXPECT_EQ(e.Effect, c.effect) << c.file.toStdString();
    }
    t->Files = {png};
    TDropTargetEvent e;
    t->OnDrop(e);
    EXPECT_EQ(Frame->FileName, png);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 25);
}

TEST_F(OpenCmds, TiffPagesStepWithTheirLabel)
{
    const QString a = Png(QStringLiteral("p1.png"), 64, 40), b = Png(QStringLiteral("p2.png"), 50, 30),
                  c = Png(QStringLiteral("p3.png"), 40, 20);
    const QString tif = Dir.filePath(QStringLiteral("pages.tif"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("convert"), {a, b, c, tif}), 0);
    ASSERT_TRUE(Frame->ReplaceImageByFile(tif, false));
    ASSERT_TRUE(Frame->Paged());
    EXPECT_TRUE(Frame->BntNextPage->isVisible());
    EXPECT_FALSE(Frame->BntPrevPage->isEnabled());
    EXPECT_TRUE(Frame->BntNextPage->isEnabled());
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("edit"));
    Answers = {QMessageBox::No}; // the reminder before the page's edits go
    Frame->BntNextPageClick();
    EXPECT_EQ(Frame->Pic->GetIO().Params.TIFFImageIndex, 1);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 50);
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_TRUE(Frame->BntPrevPage->isEnabled());
    // "页码：2 / 3" in red at the top left of the view.
    QImage shot(200, 40, QImage::Format_RGB32);
    shot.fill(Qt::white);
    Frame->PicDrawBackBuffer(&shot);
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (qRed(shot.pixel(x, y)) > 200 && qGreen(shot.pixel(x, y)) < 80)
                ++red;
    EXPECT_GT(red, 40);
    Frame->BntNextPageClick();
    Frame->BntNextPageClick(); // past the last page: nothing
    EXPECT_EQ(Frame->Pic->GetIO().Params.TIFFImageIndex, 2);
    EXPECT_FALSE(Frame->BntNextPage->isEnabled());
}

TEST_F(OpenCmds, AnOpenedOrPastedPictureForgetsTheLastCaptionBand)
{
    const QString a = Png(QStringLiteral("band.png"), 30, 20);
    auto stamped = [this] {
        Panel->CaptionBand.HeightBefore = 20;
        Panel->CaptionBand.HeightAfter = 44;
        Panel->CaptionBand.AtBottom = true;
    };
    stamped();
    Frame->LoadImageFile(a);
    EXPECT_EQ(Panel->CaptionBand.HeightAfter, 0);
    EXPECT_EQ(Panel->CaptionBand.HeightBefore, 0);
    stamped();
    QGuiApplication::clipboard()->setImage(QImage(30, 44, QImage::Format_RGB32));
    Frame->BntPasteClick();
    EXPECT_EQ(Frame->Pic->ImageHeight(), 44);
    EXPECT_EQ(Panel->CaptionBand.HeightAfter, 0);
}

// The two file information items show the file in its folder; when no file manager can,
// a message says so and names the folder (a missing file is named as missing).
TEST_F(OpenCmds, FileInformationItemsSayWhenNoFileManagerIsThere)
{
    const QString file = Png(QStringLiteral("shown.png"), 8, 8);
    const QString folder = QDir::toNativeSeparators(QFileInfo(file).absolutePath());
    // No session bus: the file manager that shows properties is not there either.
    const bool hadBus = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/blc-test-bus");
    bool shown = true;
    QStringList asked;
    TimgFrame::ShowInFolderHook = [&](const QString &f) {
        asked << f;
        return shown;
    };
    const struct {
        const char *What;
        std::function<void()> Click;
        bool FileManager;
        QString Says; // empty: no message
    } cases[] = {
        {"folder shown", [&] { Frame->MenuOpenFileLocationClick(); }, true, {}},
        {"no file manager", [&] { Frame->MenuOpenFileLocationClick(); }, false,
         QString::fromUtf8(TimgFrame::kNoFileManagerText) + folder},
        {"properties: the folder instead", [&] { Frame->MenuFilePropertiesClick(); }, true, {}},
        {"properties: no file manager", [&] { Frame->MenuFilePropertiesClick(); }, false,
         QString::fromUtf8(TimgFrame::kNoPropertiesText) + folder},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Frame->FileName = file;
        Asked.clear();
        asked.clear();
        shown = c.FileManager;
        c.Click();
        EXPECT_EQ(asked, QStringList{file});
        if (c.Says.isEmpty()) {
            EXPECT_TRUE(Asked.empty());
        } else {
            ASSERT_EQ(Asked.size(), 1u);
            EXPECT_EQ(Asked[0].Text, c.Says);
        }
    }
    // A file that is gone is named as missing; no file manager is asked.
    Frame->FileName = Dir.filePath(QStringLiteral("gone.png"));
    Asked.clear();
    asked.clear();
    Frame->MenuOpenFileLocationClick();
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, FileMissingText(Frame->FileName));
    TimgFrame::ShowInFolderHook = nullptr;
    if (hadBus)
        qputenv("DBUS_SESSION_BUS_ADDRESS", oldBus);
    else
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
