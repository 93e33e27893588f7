#include "shell/MyBrowseForFolder.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FolderChooser : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
    QString Sub(const QString &name) const { return QDir(Dir.path()).filePath(name); }
    // Runs the chooser; `steps` drives it once it is up.
    QString Run(const QString &start, const std::function<void(TMyBrowseForFolder &)> &steps)
    {
        TMyBrowseForFolder chooser;
        chooser.Prepare({}, start, false);
        QTimer::singleShot(0, &chooser, [&chooser, steps] { steps(chooser); });
        chooser.exec();
        return chooser.ChosenFolder;
    }
    QTemporaryDir Dir;
};

} // namespace

TEST_F(FolderChooser, NewFolderTakesTheFirstFreeNumber)
{
    QDir(Dir.path()).mkdir("新建文件夹");
    QDir(Dir.path()).mkdir("新建文件夹 (2)");
    const QString chosen = Run(Dir.path(), [](TMyBrowseForFolder &c) {
        c.BntCreateClick();
        // The new folder is selected and being renamed; OK keeps its name.
        c.BntOKClick();
    });
    EXPECT_EQ(chosen, Sub("新建文件夹 (3)"));
    EXPECT_TRUE(QFileInfo(Sub("新建文件夹 (3)")).isDir());
}

TEST_F(FolderChooser, AllTwoHundredOneNamesTakenMakesNothing)
{
    QDir d(Dir.path());
    d.mkdir("新建文件夹");
    for (int n = 2; n <= 201; ++n)
        d.mkdir(QStringLiteral("新建文件夹 (%1)").arg(n));
    const QString chosen = Run(Dir.path(), [](TMyBrowseForFolder &c) {
        c.BntCreateClick();
        c.BntOKClick();
    });
    EXPECT_EQ(d.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 201);
    EXPECT_EQ(chosen, Dir.path()) << "the selection stays on the start folder";
}

TEST_F(FolderChooser, NameTypedIntoTheNewFolderRenamesItOnDisk)
{
    const QString chosen = Run(Dir.path(), [](TMyBrowseForFolder &c) {
        c.BntCreateClick();
        auto *editor = c.ShellTree->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << "the new folder is edited in place";
        editor->selectAll();
        editor->insert("截图 2026");
        // OK itself finishes the edit before it reads the folder.
        c.BntOKClick();
    });
    EXPECT_EQ(chosen, Sub("截图 2026"));
    EXPECT_TRUE(QFileInfo(Sub("截图 2026")).isDir());
    EXPECT_FALSE(QFileInfo::exists(Sub("新建文件夹")));
}

TEST_F(FolderChooser, EscapeAndCancelChooseNothing)
{
    EXPECT_EQ(Run(Dir.path(),
                  [](TMyBrowseForFolder &c) {
                      QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                      QApplication::sendEvent(&c, &esc);
                  }),
              QString());
    EXPECT_EQ(Run(Dir.path(), [](TMyBrowseForFolder &c) { c.BntCancel->click(); }), QString());
}

TEST_F(FolderChooser, StartFolderMissingLeavesTheDefaultSelection)
{
    TMyBrowseForFolder fresh;
    const QString byDefault = fresh.SelectedFolder();
    ASSERT_FALSE(byDefault.isEmpty());
    TMyBrowseForFolder chooser;
    chooser.Prepare("选择输出文件夹：", Sub("not/there"), false);
    EXPECT_EQ(chooser.SelectedFolder(), byDefault);
    EXPECT_EQ(chooser.TitleTxt->text(), "选择输出文件夹：");
}

TEST_F(FolderChooser, FolderRemovedMeanwhileKeepsTheWindowOpen)
{
    QDir(Dir.path()).mkdir("temp");
    bool stillOpen = false;
    const QString chosen = Run(Sub("temp"), [&](TMyBrowseForFolder &c) {
        QDir(Sub("temp")).removeRecursively();
        c.BntOKClick();
        stillOpen = c.isVisible();
        c.reject();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(chosen, QString());
}

TEST_F(FolderChooser, RootKeepsItsSeparatorOtherFoldersLoseIt)
{
    EXPECT_EQ(Run("/", [](TMyBrowseForFolder &c) { c.BntOKClick(); }), "/");
    EXPECT_EQ(Run(Dir.path() + "/", [](TMyBrowseForFolder &c) { c.BntOKClick(); }), Dir.path());
}

TEST_F(FolderChooser, HiddenFoldersOnlyWhenAsked)
{
    QDir(Dir.path()).mkdir(".hidden");
    for (bool hidden : {false, true}) {
        TMyBrowseForFolder chooser;
        chooser.Prepare({}, {}, hidden);
        EXPECT_EQ(chooser.SelectFolder(Sub(".hidden")), hidden) << hidden;
    }
}

TEST_F(FolderChooser, LayoutFollowsTheSize)
{
    TMyBrowseForFolder chooser;
    chooser.resize(450, 420);
    chooser.show();
    chooser.resize(600, 500);
    QApplication::processEvents();
    EXPECT_EQ(chooser.ShellTree->width(), 600 - 20);
    EXPECT_EQ(chooser.ShellTree->height(), 500 - 72);
    EXPECT_EQ(chooser.BntCancel->geometry().right() + 1, 600 - 9);
    EXPECT_EQ(chooser.BntOK->geometry().right() + 1, chooser.BntCancel->x() - 10);
    EXPECT_EQ(chooser.BntOK->y(), 500 - 35);
}
