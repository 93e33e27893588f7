// The template list dialog: the selection after each edit, the buttons a selection
// enables, and what OK writes.
#include "shell/FileTemplateWin.h"
#include "shell/InputQuery.h"
#include "shell/ListEditing.h"
#include "shell/ProgramSettings.h"

#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

class FileTemplateWinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InputQueryHook = [this](const QString &caption, const QString &prompt, QString &value) {
            Asked << caption + "|" + prompt + "|" + value;
            if (Answers.empty())
                return false;
            value = Answers.front();
            Answers.pop_front();
            return true;
        };
    }
    void TearDown() override { InputQueryHook = nullptr; }
    QStringList Items(const TFileTemplateWin &w)
    {
        QStringList out;
        for (int i = 0; i < w.TemplateList->topLevelItemCount(); ++i)
            out << w.TemplateList->topLevelItem(i)->text(0);
        return out;
    }
    TProgramSettings S;
    QStringList Asked;
    std::deque<QString> Answers;
};

TEST(ListEditing, RowAfterRemove)
{
    EXPECT_EQ(RowAfterRemove(2, 3), 1); // the last of three: the new last
    EXPECT_EQ(RowAfterRemove(0, 3), 0); // the first: the new first
    EXPECT_EQ(RowAfterRemove(1, 3), 1);
    EXPECT_EQ(RowAfterRemove(0, 1), -1); // the only one: none
    EXPECT_EQ(RowAfterRemove(-1, 3), -1);
}

TEST_F(FileTemplateWinTest, RemoveSelectsAndTheButtonsFollow)
{
    S.TemplateList = "a\r\nb\r\nc\r\n";
    TFileTemplateWin w(S);
    w.show();
    ASSERT_EQ(Items(w), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SelectedListRow(w.TemplateList), 0) << "the first is selected when shown";
    EXPECT_FALSE(w.BntExUp->isEnabled());
    EXPECT_TRUE(w.BntExDn->isEnabled());
    SelectListRow(w.TemplateList, 2);
    EXPECT_TRUE(w.BntExUp->isEnabled());
    EXPECT_FALSE(w.BntExDn->isEnabled());
    w.BntRemoveClick();
    EXPECT_EQ(Items(w), (QStringList{"a", "b"}));
    EXPECT_EQ(SelectedListRow(w.TemplateList), 1);
    SelectListRow(w.TemplateList, 0);
    w.BntRemoveClick();
    EXPECT_EQ(Items(w), QStringList{"b"});
    EXPECT_EQ(SelectedListRow(w.TemplateList), 0);
    w.BntRemoveClick();
    EXPECT_TRUE(Items(w).isEmpty());
    EXPECT_EQ(SelectedListRow(w.TemplateList), -1);
    for (QPushButton *b : {w.BntEdit, w.BntRemove, w.BntExUp, w.BntExDn})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(w.Changed);
}

TEST_F(FileTemplateWinTest, MovesStopAtTheEnds)
{
    S.TemplateList = "a\r\nb\r\n";
    TFileTemplateWin w(S);
    w.show();
    w.BntExUpClick();
    EXPECT_FALSE(w.Changed) << "the first item cannot go up";
    w.BntExDnClick();
    EXPECT_EQ(Items(w), (QStringList{"b", "a"}));
    EXPECT_EQ(SelectedListRow(w.TemplateList), 1);
    EXPECT_TRUE(w.Changed);
    w.BntExDnClick();
    EXPECT_EQ(Items(w), (QStringList{"b", "a"}));
    w.Button6Click();
    EXPECT_EQ(S.TemplateList, QString("b\r\na\r\n"));
}

TEST_F(FileTemplateWinTest, AddAndEditIgnoreBlankAnswers)
{
    S.TemplateList = "a\r\n";
    TFileTemplateWin w(S);
    w.show();
    Answers = {"   ", "  new#  "};
    w.BntAddClick();
    EXPECT_FALSE(w.Changed);
    w.BntAddClick();
    EXPECT_EQ(Items(w), (QStringList{"a", "new#"}));
    EXPECT_EQ(SelectedListRow(w.TemplateList), 1);
    EXPECT_EQ(Asked.value(0), QString("添加|新建文件名称模板：|"));
    Answers = {" "};
    w.BntEditClick();
    EXPECT_EQ(Items(w), (QStringList{"a", "new#"}));
    EXPECT_EQ(Asked.value(2), QString("编辑|更改文件名称模板：|new#"));
    Answers = {"$Y"};
    w.BntEditClick();
    EXPECT_EQ(Items(w), (QStringList{"a", "$Y"}));
}

TEST_F(FileTemplateWinTest, OkWritesOnlyAfterAChangeAndCancelNever)
{
    const QString stored = "a\r\n\r\nb\r\n"; // a blank line the dialog would not write back
    S.TemplateList = stored;
    {
        TFileTemplateWin w(S);
        w.show();
        w.Button6Click();
        EXPECT_EQ(S.TemplateList, stored);
    }
    {
        TFileTemplateWin w(S);
        w.show();
        w.BntRemoveClick();
        w.Button7->click();
        EXPECT_EQ(S.TemplateList, stored);
    }
    {
        TFileTemplateWin w(S);
        w.show();
        w.BntRemoveClick();
        w.Button6Click();
        EXPECT_EQ(S.TemplateList, QString("\r\nb\r\n"));
    }
}

} // namespace
