// The external-editor list dialog: only programs that are there are shown, what OK
// rebuilds, removal needs a Yes, and the Insert and Delete keys.
#include "shell/AddRemovePrograms.h"
#include "shell/InputQuery.h"
#include "shell/ListEditing.h"
#include "shell/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

class AddRemoveProgramsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        Store.Settings = std::make_unique<TProgramSettings>();
        Paint = MakeProgram("paint", true);
        Gimp = MakeProgram("gimp", true);
        Text = MakeProgram("notes.txt", false);
        InputQueryHook = [this](const QString &, const QString &, QString &value) {
            Proposed << value;
            if (Answers.empty())
                return false;
            value = Answers.front();
            Answers.pop_front();
            return true;
        };
    }
    void TearDown() override
    {
        InputQueryHook = nullptr;
        TAddRemovePrograms::ChooseProgramHook = nullptr;
    }
    QString MakeProgram(const QString &name, bool executable)
    {
        const QString path = Dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        if (executable)
            f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
    void SetList(const QList<TExProgram> &list)
    {
        QString text;
        for (const TExProgram &p : list)
            text += TSettingsStore::ExternalEditorLine(p) + "\r\n";
        Store.Settings->ExProgramsStringText = text;
        Store.ExPrograms = TSettingsStore::ParseExternalEditors(text);
    }
    QStringList Names(const TAddRemovePrograms &w)
    {
        QStringList out;
        for (int i = 0; i < w.ListView->topLevelItemCount(); ++i)
            out << w.ListView->topLevelItem(i)->text(0);
        return out;
    }
    // Answers the next message box with `button`; records its text.
    void AnswerBox(QMessageBox::StandardButton button)
    {
        QTimer::singleShot(50, [this, button] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible()) {
                    BoxText = box->text();
                    box->button(button)->click();
                }
        });
    }

    QTemporaryDir Dir;
    TSettingsStore Store;
    QString Paint, Gimp, Text;
    QStringList Proposed;
    std::deque<QString> Answers;
    QString BoxText;
};

TEST_F(AddRemoveProgramsTest, MissingProgramIsHiddenAndGoneOnlyAfterAChange)
{
    const QString gone = Dir.filePath("deleted-editor");
    SetList({{"Paint", Paint}, {"Gone", gone}, {"Notes", Text}, {"Gimp", Gimp}});
    const QString stored = Store.Settings->ExProgramsStringText;
    {
        TAddRemovePrograms w(Store);
        w.show();
        EXPECT_EQ(Names(w), (QStringList{"Paint", "Gimp"})) << "a missing or non-executable program is not shown";
        EXPECT_EQ(w.ListView->topLevelItem(1)->text(1), Gimp);
        w.BntOKClick();
        EXPECT_EQ(Store.Settings->ExProgramsStringText, stored) << "OK without a change keeps every entry";
        EXPECT_EQ(Store.ExPrograms.size(), 4);
    }
    {
        TAddRemovePrograms w(Store);
        w.show();
        SelectListRow(w.ListView, 0);
        w.BntExDnClick();
        w.BntOKClick();
        EXPECT_EQ(Store.Settings->ExProgramsStringText,
                  "Gimp:Program_LocationIs:" + Gimp + "\r\nPaint:Program_LocationIs:" + Paint + "\r\n");
        ASSERT_EQ(Store.ExPrograms.size(), 2);
        EXPECT_EQ(Store.ExPrograms[0].Name, QString("Gimp"));
        EXPECT_EQ(Store.ExPrograms[1].Path, Paint);
        EXPECT_EQ(Store.ExPrograms[1].IconIndex, -1);
    }
}

TEST_F(AddRemoveProgramsTest, RemoveNeedsYesAndTheKeysActAsTheButtons)
{
    SetList({{"Paint", Paint}, {"Gimp", Gimp}});
    TAddRemovePrograms w(Store);
    w.show();
    SelectListRow(w.ListView, 1);
    AnswerBox(QMessageBox::No);
    w.BntExDelClick();
    EXPECT_EQ(BoxText, QString("您希望移除选定项目吗？"));
    EXPECT_EQ(Names(w), (QStringList{"Paint", "Gimp"}));
    EXPECT_FALSE(w.Changed);
    AnswerBox(QMessageBox::Yes);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w.ListView, &del);
    EXPECT_EQ(Names(w), QStringList{"Paint"});
    EXPECT_EQ(SelectedListRow(w.ListView), 0);
    EXPECT_TRUE(w.Changed);

    // Insert adds: the chooser starts in the last program's folder, the name is proposed.
    Store.Settings->EXEInitialPath = Dir.path();
    QString startedIn;
    TAddRemovePrograms::ChooseProgramHook = [&](QWidget *, const QString &folder) {
        startedIn = folder;
        return Gimp;
    };
    Answers = {"  GIMP 2  "};
    QKeyEvent ins(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(w.ListView, &ins);
    EXPECT_EQ(startedIn, Dir.path());
    EXPECT_EQ(Proposed.value(0), QString("gimp"));
    EXPECT_EQ(Names(w), (QStringList{"Paint", "GIMP 2"}));
    EXPECT_EQ(SelectedListRow(w.ListView), 1);
}

TEST_F(AddRemoveProgramsTest, ChosenFolderIsKeptEvenOnCancelAndBlankNamesAreIgnored)
{
    SetList({});
    const QString sub = Dir.filePath("bin");
    QDir().mkpath(sub);
    QFile::copy(Paint, sub + "/draw");
    QFile(sub + "/draw").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    TAddRemovePrograms::ChooseProgramHook = [&](QWidget *, const QString &) { return sub + "/draw"; };
    TAddRemovePrograms w(Store);
    w.show();
    Answers = {"   "};
    w.BntExAddClick();
    EXPECT_TRUE(Names(w).isEmpty());
    EXPECT_FALSE(w.Changed);
    Answers = {"Draw", "Draw"};
    w.BntExAddClick();
    w.BntExAddClick();
    EXPECT_EQ(Names(w), (QStringList{"Draw", "Draw"})) << "one name twice gives two entries";
    w.BntCancel->click();
    EXPECT_EQ(Store.Settings->EXEInitialPath, sub);
    EXPECT_TRUE(Store.Settings->ExProgramsStringText.isEmpty());
    EXPECT_TRUE(Store.ExPrograms.isEmpty());
}

} // namespace
