// The text style window: placement, keeping off the edited text, the style buttons'
// toggling from their last known state, the size box, and what reaches the edited text.
#include "BoardFixture.h"

#include "drawboard/board/ColorPanel.h"
#include "drawboard/board/TextOptions.h"
#include "drawboard/vector/widgets/PxTextControl.h"
#include "shell/MySpinEdit.h"

#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <QToolButton>

namespace {

TEST(TextOptionsPlace, TopRightOfTheMonitor)
{
    EXPECT_EQ(TextOptionsTopRight(QRect(0, 0, 1920, 1080), 96, 501, 17), QPoint(1920 - 501 - 17 - 12, 33));
    EXPECT_EQ(TextOptionsTopRight(QRect(0, 0, 1920, 1080), 120, 501, 17), QPoint(1390, 37));
    EXPECT_EQ(TextOptionsTopRight(QRect(1920, 0, 1280, 1024), 119, 501, 17), QPoint(1920 + 1280 - 530, 33));
    EXPECT_EQ(TextOptionsTopRight(QRect(0, -200, 800, 600), 144, 400, 16), QPoint(800 - 428, -200 + 37));
}

TEST(TextOptionsPlace, MovesOffTheEditedText)
{
    const QRect win(1000, 37, 500, 60); // frame: left, top, width, height
    // No editor: unchanged.
    EXPECT_EQ(TextOptionsTopClearOfEditor(win, QRect(), 900, 0), 37);
    // Far from the text: unchanged.
    EXPECT_EQ(TextOptionsTopClearOfEditor(win, QRect(100, 300, 200, 50), 900, 0), 37);
    // Text just under the window: the window goes above it (30 px gap) when there is room.
    EXPECT_EQ(TextOptionsTopClearOfEditor(win, QRect(1100, 100, 200, 50), 900, 0), 100 - 60 - 30);
    // Text near the top: above would still overlap, so 80 under the text's bottom.
    EXPECT_EQ(TextOptionsTopClearOfEditor(win, QRect(1100, 40, 200, 50), 900, 0), 40 + 50 + 80);
    // ...but not lower than the layer's bottom less the window.
    EXPECT_EQ(TextOptionsTopClearOfEditor(win, QRect(1100, 40, 200, 50), 150, 0), 150 - 60);
    // The monitor's top bounds the upward move.
    EXPECT_EQ(TextOptionsTopClearOfEditor(QRect(1000, 120, 500, 60), QRect(1100, 150, 200, 300), 1000, 100), 450 + 80);
}

TEST(TextOptionsPlace, FontSizeAndHeight)
{
    for (auto [size, height] : {std::pair{12, -16}, {9, -12}, {16, -21}, {8, -11}, {72, -96}}) {
        EXPECT_EQ(FontHeightOfSize(size), height) << size;
        EXPECT_EQ(FontSizeOfHeight(height), size) << size;
    }
}

class TextOptions : public BoardFixture {
protected:
    // A memo being edited in place on a shown board.
    TTextOptionsWin &EditMemo()
    {
        TTextBoard &b = MakeBoard();
        b.PicV->Layer().SetObjectBrushStyle(kPxVTemplate, 1);
        Memo = AddObject(vokMEMO);
        EXPECT_TRUE(b.PicV->BeginTextEdit(Memo));
        QApplication::processEvents();
        EXPECT_TRUE(b.PicV->IsEditingText());
        return *b.TextOptions;
    }
    int Memo = -1;
};

TEST_F(TextOptions, FaceListIsSortedAndUnique)
{
    TTextBoard &b = MakeBoard();
    QStringList names;
    for (int i = 0; i < b.TextOptions->FontName->count(); ++i)
        names << b.TextOptions->FontName->itemText(i);
    ASSERT_FALSE(names.isEmpty());
    QStringList sorted = names;
    sorted.removeDuplicates();
    sorted.sort();
    EXPECT_EQ(names, sorted);
}

TEST_F(TextOptions, StyleButtonToggleFromItsTag)
{
    TTextOptionsWin &w = EditMemo();
    ASSERT_TRUE(w.isVisible()); // shown when the edit began
    // The caret's text is bold; the tool bar did not toggle the button itself.
    w.ShowCaretFormat();
    w.BoldButton->setChecked(true);
    w.StoreStyleStates();
    w.Controls2Text(w.BoldButton);
    EXPECT_FALSE(w.BoldButton->isChecked());
    EXPECT_FALSE(TTextOptionsWin::Tag(w.BoldButton));
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Font.Style & 1, 0u);
    // The button already toggled by the click: the state before the click still decides.
    w.BoldButton->setChecked(true); // Qt's toggle; the Tag still says up
    w.Controls2Text(w.BoldButton);
    EXPECT_TRUE(w.BoldButton->isChecked());
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Font.Style & 1, 1u);
}

TEST_F(TextOptions, SizeThatIsNotANumberReadsAsSixteenAndEmptiesTheBox)
{
    TTextOptionsWin &w = EditMemo();
    for (const char *text : {"0", "abc", "-4"}) {
        w.FontSize->setEditText(QString::fromLatin1(text));
        EXPECT_TRUE(w.FontSize->currentText().isEmpty()) << text;
    }
    w.Controls2Text(w.FontSize); // the box is empty
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Font.Height, FontHeightOfSize(16));
    // A number goes through at once.
    w.FontSize->setEditText(QStringLiteral("24"));
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Font.Height, FontHeightOfSize(24));
    EXPECT_EQ(w.FontSizeUpDown->Position(), 24);
    // The font dialog starts at 8 when the box holds no number.
    w.Updating = true;
    w.FontSize->setEditText(QString());
    w.Updating = false;
    int asked = 0;
    TTextOptionsWin::FontDialogHook = [&](QWidget *, QFont &f) {
        asked = f.pointSize();
        return false;
    };
    w.BntFontClick();
    EXPECT_EQ(asked, 8);
    TTextOptionsWin::FontDialogHook = nullptr;
}

TEST_F(TextOptions, AlignmentButtonsAndCaretFormat)
{
    TTextOptionsWin &w = EditMemo();
    w.Controls2Text(w.RightAlign);
    EXPECT_TRUE(w.RightAlign->isChecked());
    EXPECT_FALSE(w.LeftAlign->isChecked());
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Alignment, 1); // object numbers: right is 1
    w.Controls2Text(w.CenterAlign);
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Alignment, 2);
    EXPECT_FALSE(w.RightAlign->isChecked());
    // A caret face that is not in the list leaves the name box unselected.
    TPicVect::TPxMemoEditCharInfo r = Board->PicV->GetEditCharInfo();
    r.Font.Face = "No Such Face 123";
    Board->PicV->ApplyEditCharInfo(r, 1);
    w.ShowCaretFormat();
    EXPECT_EQ(w.FontName->currentIndex(), -1);
    EXPECT_TRUE(w.CenterAlign->isChecked());
    // Leaving the edit hides the window.
    Board->PicV->EndTextEdit();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(TextOptions, AFaceKnownUnderAnotherNameShowsTheFaceItIsDrawnIn)
{
    // The board's default face; many desktops have it only as a metric twin.
    const QString face = QStringLiteral("Arial");
    const QString drawn = QFontInfo(QFont(face)).family();
    if (drawn == QFontInfo(QFont(QStringLiteral("No Such Face 123"))).family() && drawn != face)
        GTEST_SKIP() << "this desktop draws Arial in its default face";
    TTextOptionsWin &w = EditMemo();
    TPicVect::TPxMemoEditCharInfo r = Board->PicV->GetEditCharInfo();
    r.Font.Face = face.toStdString();
    Board->PicV->ApplyEditCharInfo(r, 1);
    w.ShowCaretFormat();
    ASSERT_GE(w.FontName->currentIndex(), 0);
    EXPECT_EQ(w.FontName->currentText(), drawn);
    EXPECT_EQ(w.FaceName(), face);
    // A change of another attribute keeps the text's own face.
    w.FontSize->setEditText(QStringLiteral("20"));
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Font.Face, face.toStdString());
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Font.Height, FontHeightOfSize(20));
    // The board's defaults keep it too.
    Board->StoreSettings();
    EXPECT_EQ(BoardSettings()->TextFontName, face);
    // Choosing the shown face in the list makes it the text's face.
    w.FontNameClick();
    EXPECT_EQ(Board->PicV->GetEditCharInfo().Font.Face, drawn.toStdString());
    EXPECT_EQ(w.FaceName(), drawn);
}

} // namespace
