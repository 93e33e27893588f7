// External editors end to end: a test program started as the editor records its arguments
// and edits the file with ImageMagick; the editor takes each save back.
#include "EditorFixture.h"

#include "formats/PicIO.h"
#include "view/PicProc.h"
#include "shell/ExProgram.h"
#include "shell/MainPanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QThread>
#include "TestSettingsFolders.h"

namespace {

class ExternalEditors : public EditorFixture {
protected:
    void SetUp() override
    {
        UseSettingsFoldersIn(Dir);
        Panel = std::make_unique<TMainPanel>();
        Panel->Store.SupportBMP = false;
        // Records its arguments, then saves the file twice, a while apart.
        Script = Dir.filePath(QStringLiteral("edit.sh"));
        QFile f(Script);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "printf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.txt\"\n"
                "sleep 0.3; convert \"$1\" -negate \"$1\"\n"
                "sleep 2.5; convert \"$1\" -flip \"$1\"\n"
                "touch \"$(dirname \"$0\")/done\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Panel->Store.ExPrograms = {TExProgram{QStringLiteral("Test editor"), Script}};
        EditorFixture::SetUp();
        ShowAt(800, 600);
        Frame->Pic->SetBitmap(Picture(40, 30));
    }
    void TearDown() override
    {
        EditorFixture::TearDown();
        Panel.reset();
        TimgFrame::StartProgramHook = nullptr;
    }
    // Events flow (the watch ticks) until `done` or the time is up.
    bool WaitFor(const std::function<bool()> &done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return done();
    }
    QStringList Args() const
    {
        QFile f(Dir.filePath(QStringLiteral("args.txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    std::unique_ptr<TMainPanel> Panel;
    QString Script;
};

} // namespace

TEST_F(ExternalEditors, EachSaveComesBackAsOneStep)
{
    Frame->EditWithExternalProgram(0);
    const QString handed = Frame->EditFile;
    EXPECT_TRUE(handed.endsWith(QStringLiteral("/EditWith/BrisklaneEditor.png"))) << handed.toStdString();
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(Dir.filePath(QStringLiteral("done"))) &&
                                     Frame->Pic->Proc().UndoCount() >= 2; },
                        15000));
    EXPECT_EQ(Args(), (QStringList{QStringLiteral("1"), handed}));
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 2);
    EXPECT_EQ(Frame->Pic->Proc().UndoCaption(0), "ExternalEdit");
    // The picture is the program's last output.
    TPxBitmap want;
    TPicIO io(&want);
    io.LoadFromFile(handed.toStdString());
    ASSERT_FALSE(io.Aborting);
    ASSERT_EQ(Frame->Pic->ImageWidth(), want.Width());
    for (int y = 0; y < want.Height(); y += 7)
        for (int x = 0; x < want.Width(); x += 5)
            ASSERT_EQ(Frame->Pic->Bitmap().GetPixel(x, y), want.GetPixel(x, y)) << x << "," << y;
}

TEST_F(ExternalEditors, TheOwnFileArrivesAsOneArgumentAndComesBackWithoutSteps)
{
    Panel->Store.UseActualFileNameInExternalEditor = true;
    const QString own = Dir.filePath(QStringLiteral("a\";touch X;\".png"));
    {
        TPxBitmap b = Picture(40, 30);
        TPicIO io(&b);
        io.SaveToFile(own.toStdString());
        ASSERT_FALSE(io.Aborting);
    }
    ASSERT_TRUE(Frame->ReplaceImageByFile(own, false));
    ASSERT_TRUE(Frame->Pic->Proc().SaveUndo("edit"));
    Frame->EditWithExternalProgram(0);
    EXPECT_EQ(Frame->EditFile, own);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(Dir.filePath(QStringLiteral("done"))); }, 15000));
    WaitFor([] { return false; }, 2500); // the last save is taken at a later tick
    EXPECT_EQ(Args(), (QStringList{QStringLiteral("1"), own}));
    EXPECT_FALSE(QFile::exists(Dir.filePath(QStringLiteral("X"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("X"))));
    EXPECT_EQ(Frame->Pic->Proc().UndoCount(), 0);
    EXPECT_EQ(Frame->Pic->Proc().RedoCount(), 0);
    EXPECT_EQ(Frame->FileSize, QFileInfo(own).size());
}

// The picture's own file opened by a relative name (from the command line) that starts with
// "-": the program gets the absolute path, never a name it would read as an option.
TEST_F(ExternalEditors, TheOwnFileIsHandedOverByItsAbsolutePath)
{
    Panel->Store.UseActualFileNameInExternalEditor = true;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    for (const QString &name : {QStringLiteral("-x.png"), QStringLiteral("--help.png"), QStringLiteral("plain.png")}) {
        SCOPED_TRACE(name.toStdString());
        TPxBitmap b = Picture(40, 30);
        TPicIO io(&b);
        io.SaveToFile(name.toStdString());
        ASSERT_FALSE(io.Aborting);
        ASSERT_TRUE(Frame->ReplaceImageByFile(name, false));
        QStringList got;
        TimgFrame::StartProgramHook = [&](const QString &, const QStringList &args) {
            got = args;
            return true;
        };
        Frame->EditWithExternalProgram(0);
        EXPECT_EQ(got.join(QLatin1Char('|')).toStdString(), Dir.filePath(name).toStdString());
    }
    QDir::setCurrent(before);
}

TEST_F(ExternalEditors, AProgramThatCannotStartOrAFailedWrite)
{
    Panel->Store.ExPrograms = {TExProgram{QStringLiteral("gone"), Dir.filePath(QStringLiteral("no-such-program"))}};
    Frame->EditWithExternalProgram(0);
    EXPECT_TRUE(Frame->EditFile.isEmpty());
    EXPECT_EQ(Frame->EditFileTime, 0);
    EXPECT_TRUE(Asked.empty()) << "no message for a program that does not start";

    // The hand-off file's name is taken by a folder: the write fails.
    const QString handOff = Frame->ExternalEditFolder() + QStringLiteral("/BrisklaneEditor.png");
    QFile::remove(handOff);
    ASSERT_TRUE(QDir().mkpath(handOff));
    Panel->Store.ExPrograms = {TExProgram{QStringLiteral("x"), Script}};
    bool started = false;
    TimgFrame::StartProgramHook = [&](const QString &, const QStringList &) { return started = true; };
    Frame->EditWithExternalProgram(0);
    ASSERT_EQ(Asked.size(), 1u);
    EXPECT_EQ(Asked[0].Text, QStringLiteral("Unknown error!"));
    EXPECT_FALSE(started);
}

TEST_F(ExternalEditors, MenusListTheEditorsWithTheirKeys)
{
    QList<TExProgram> list;
    for (int i = 0; i < 11; ++i)
        list << TExProgram{QStringLiteral("ed%1").arg(i), Script};
    Panel->Store.ExPrograms = list;
    Frame->MenuExternalClick();
    const QList<QAction *> items = Frame->MenuExternal->actions();
    ASSERT_EQ(items.size(), 13); // eleven, a separator, the list dialog
    EXPECT_EQ(items[0]->text(), QStringLiteral("ed0\tE"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("ed1\tAlt+2"));
    EXPECT_EQ(items[8]->text(), QStringLiteral("ed8\tAlt+9"));
    EXPECT_EQ(items[9]->text(), QStringLiteral("ed9"));
    EXPECT_EQ(items[12]->text(), QStringLiteral("添加或删除外部编辑器"));
    EXPECT_EQ(ExProgramShortcutText(10), QString());

    // Alt+3 starts the third editor.
    QStringList seen;
    TimgFrame::StartProgramHook = [&](const QString &, const QStringList &args) {
        seen = args;
        return true;
    };
    EXPECT_TRUE(Win->FormKeyDown(Qt::Key_3, Qt::AltModifier));
    EXPECT_EQ(Settings.ExProgramNo, 2);
    EXPECT_EQ(Frame->BntEditWith->text(), QStringLiteral("ed2"));
    EXPECT_EQ(seen.size(), 1);

    Panel->Store.ExPrograms.clear();
    Frame->SelectExternalEditor(-1);
    EXPECT_EQ(Frame->BntEditWith->text(), QStringLiteral("编辑器："));
}
