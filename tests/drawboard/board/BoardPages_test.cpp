// The board's property pages: opacity and shadow mappings, which page shows, changes of
// the selected object with their undo steps, the text page layout and the settings file.
#include "BoardFixture.h"

#include "drawboard/board/ColorPanel.h"
#include "drawboard/board/TextOptions.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MySpinEdit.h"
#include "shell/SettingsStore.h"
#include "shell/TextBoardSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

namespace {

TEST(BoardPageTables, OpacityRoundsHalvesToEven)
{
    for (auto [p, a] : {std::pair{50, 128}, {30, 76}, {70, 178}, {0, 0}, {100, 255}, {10, 26}})
        EXPECT_EQ(BoardAlphaOfPosition(p), a) << p;
    for (auto [a, p] : {std::pair{128, 50}, {191, 75}, {255, 100}, {0, 0}, {77, 30}})
        EXPECT_EQ(BoardPositionOfAlpha(a), p) << a;
}

TEST(BoardPageTables, TextBackgroundGrowsAndShrinksToAtLeastFive)
{
    EXPECT_EQ(BoardTextBackgroundSize(100, 3, true), 106);
    EXPECT_EQ(BoardTextBackgroundSize(106, 3, false), 100);
    EXPECT_EQ(BoardTextBackgroundSize(8, 3, false), 5);
    EXPECT_EQ(BoardTextBackgroundSize(4, 1, false), 5);
}

class BoardPages : public BoardFixture {};

TEST_F(BoardPages, PageOfEachObjectKindAndTool)
{
    TTextBoard &b = MakeBoard();
    const struct {
        int Kind;
        bool Highlight, Filled;
        int Page;
    } cases[] = {
        {vokMEMO, false, false, 1},   {vokPOLYLINE, false, false, 2}, {vokPOLYLINE, true, false, 10},
        {vokLINE, false, false, 3},   {vokBOX, false, false, 4},      {vokBOX, false, true, 5},
        {vokBOX, true, true, 8},      {vokELLIPSE, false, false, 6},  {vokELLIPSE, false, true, 7},
        {vokBITMAP, false, false, 9}, {vokRULER, false, false, 0},    {vokANGLE, false, false, 0},
    };
    for (const auto &c : cases) {
        const int i = AddObject(c.Kind, c.Highlight, c.Filled);
        EXPECT_EQ(b.PageOfObject(i), c.Page) << c.Kind << c.Highlight << c.Filled;
        EXPECT_EQ(b.SelectedObjectPage(), c.Page);
        b.UpdatePage();
        EXPECT_EQ(b.CurrentPage, c.Page);
    }
    // Two selected objects: no page.
    b.PicV->Layer().AddToSelection(b.PicV->Layer().GetObjectByOrder(0));
    EXPECT_EQ(b.SelectedObjectPage(), 0);
    b.UpdatePage();
    EXPECT_EQ(b.CurrentPage, 0);
    // The fill page needs the fill button down and no view interaction.
    b.BntFloodFill->setEnabled(true);
    b.ChooseTool(btFloodFill);
    EXPECT_EQ(b.CurrentPage, 12);
    b.PicV->SetMouseInteract(miSelect);
    b.UpdatePage();
    EXPECT_NE(b.CurrentPage, 12);
    // Only the current page's tab shows, with its caption.
    b.ChooseTool(btLine);
    EXPECT_EQ(b.Pages->currentIndex(), 3);
    EXPECT_EQ(b.PageTab->count(), 1);
    EXPECT_EQ(b.PageTab->tabText(0), QStringLiteral("直线"));
}

TEST_F(BoardPages, SelectingAFilledRectangleLoadsItsValuesWithoutUndo)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBOX, false, true);
    L.SetObjectPenColor(i, 0x00FF00);
    L.SetObjectBrushColor(i, 0x123456);
    L.SetObjectPenWidth(i, 7);
    L.SetObjectAlpha(i, 128);
    L.SetObjectStyleText(i, "Round");
    *L.GetObjectSoftShadow(i) = TPxVSoftShadow{true, 3.6, 4, -2, 55};
    b.ObjectsChanged = false;
    L.OnSelectObject();
    EXPECT_EQ(b.Rect2FColor->Color(), 0x00FF00);
    EXPECT_EQ(b.Rect2BColor->Color(), 0x123456);
    EXPECT_EQ(b.Rect2Weight->Value(), 7);
    EXPECT_EQ(b.Rect2Trans->value(), 50);
    EXPECT_EQ(b.Rect2Trans->toolTip(), QStringLiteral("50"));
    EXPECT_TRUE(b.Rect2RoundCorner->isChecked());
    EXPECT_TRUE(b.Rect2Shadow->isChecked());
    EXPECT_EQ(b.Shadows[5], (TShadowParams{4, 4, -2, 55})); // blur: the radius rounded
    // Loading the page is not a change and records nothing.
    EXPECT_EQ(b.Undo->Count(), 0);
    EXPECT_FALSE(b.ObjectsChanged);
    EXPECT_FALSE(b.LoadingPage);
}

TEST_F(BoardPages, WidthChangesAreOneStepEachAndTheSliderNone)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBOX, false, true);
    L.OnSelectObject();
    b.Rect2Weight->Edit->setText(QStringLiteral("5"));
    EXPECT_EQ(L.GetObjectPenWidth(i), 5);
    EXPECT_EQ(b.Undo->Count(), 1);
    b.Rect2Weight->Edit->setText(QStringLiteral("0"));
    EXPECT_EQ(b.Undo->Count(), 2);
    // Width 0: a clear pen, on the object and the template.
    EXPECT_EQ(L.Obj(i)->PenStyle, 5);
    EXPECT_EQ(L.Obj(kPxVTemplate)->PenStyle, 5);
    b.Rect2Weight->Edit->setText(QStringLiteral("2"));
    EXPECT_EQ(L.Obj(i)->PenStyle, 0);
    EXPECT_EQ(b.Undo->Count(), 3);
    EXPECT_TRUE(b.ObjectsChanged);
    // The opacity slider changes the object live, without steps; the template follows.
    b.Rect2Trans->setValue(30);
    EXPECT_EQ(L.GetObjectAlpha(i), 76);
    EXPECT_EQ(L.GetObjectAlpha(kPxVTemplate), 76);
    EXPECT_EQ(b.Rect2Trans->toolTip(), QStringLiteral("30"));
    EXPECT_EQ(b.Undo->Count(), 3);
    // While a page loads, the guarded handlers do nothing.
    b.LoadingPage = true;
    b.Rect2Weight->Edit->setText(QStringLiteral("9"));
    b.LoadingPage = false;
    EXPECT_EQ(L.GetObjectPenWidth(i), 2);
    EXPECT_EQ(b.Undo->Count(), 3);
}

TEST_F(BoardPages, TextBorderWidthZeroHasNoFrameAndBackgroundResizes)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokMEMO);
    L.SetObjectBrushStyle(i, 0);
    L.SetObjectPenWidth(i, 3);
    L.OnSelectObject();
    ASSERT_TRUE(b.ChkTextBackground->isChecked());
    const int w = L.GetObjectWidth(i), h = L.GetObjectHeight(i);
    b.ChkTextBackground->click();
    EXPECT_EQ(L.GetObjectWidth(i), w - 6);
    EXPECT_EQ(L.GetObjectHeight(i), h - 6);
    EXPECT_EQ(L.GetObjectBrushStyle(i), 1);
    EXPECT_TRUE(b.TextWeight->isHidden());
    EXPECT_EQ(b.TextSpace->x(), 180);
    b.ChkTextBackground->click();
    EXPECT_EQ(L.GetObjectWidth(i), w);
    EXPECT_EQ(L.GetObjectHeight(i), h);
    EXPECT_FALSE(b.TextWeight->isHidden());
    EXPECT_EQ(b.Undo->Count(), 2);
    b.TextWeight->Edit->setText(QStringLiteral("0"));
    EXPECT_EQ(L.Obj(i)->TextBorderStyle, 5);
}

TEST_F(BoardPages, LayoutTextPagePositions)
{
    TTextBoard &b = MakeBoard();
    const struct {
        QWidget *W;
        int On, Off;
    } places[] = {{b.Label27, 397, 117}, {b.TextSpace, 460, 180}, {b.Label26, 529, 249},
                  {b.TextTrans, 574, 294}, {b.TextShadow, 718, 438}, {b.BntTextShadowSettings, 810, 530}};
    for (bool on : {false, true}) {
        b.ChkTextBackground->setChecked(on);
        b.LayoutTextPage();
        for (const auto &p : places)
            EXPECT_EQ(p.W->x(), on ? p.On : p.Off) << p.W->objectName().toStdString() << on;
        for (QWidget *w : std::initializer_list<QWidget *>{b.TextBorderColor, b.TextBackgroundColor, b.Label24,
                                                           b.TextWeight, b.TextRoundCorner})
            EXPECT_EQ(!w->isHidden(), on);
    }
}

TEST_F(BoardPages, TemplatesOfTheHighlighterTextAndShadows)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    b.MarkerColor->SetColor(0x00FFFF);
    b.MarkerTrans->setValue(50);
    b.MarkerBlur->setChecked(true);
    b.Shadows[8] = TShadowParams{2, 1, 1, 80};
    b.MarkerShadow->setChecked(true);
    b.ChooseTool(btMarker);
    const TPxVObject &t = *L.Obj(kPxVTemplate);
    EXPECT_TRUE(t.HighlightLayer);
    EXPECT_EQ(t.BrushColor, 0x00FFFF);
    EXPECT_EQ(t.BrushStyle, 0);
    EXPECT_EQ(t.PenWidth, 3);
    EXPECT_EQ(t.PenColor, 0x0000FF); // pure red
    EXPECT_EQ(t.Alpha, 128);
    EXPECT_EQ(t.LineEnds, 2);
    EXPECT_EQ(t.SoftShadow, (TPxVSoftShadow{true, 2.0, 1, 1, 80}));
    EXPECT_EQ(b.CurrentPage, 8);

    // The text template: right alignment is object alignment 1, border width 0 no frame.
    b.TextOptions->SetAlignment(1);
    b.TextWeight->SetValue(0);
    b.ChooseTool(btText);
    EXPECT_EQ(L.Obj(kPxVTemplate)->TextAlign, 1);
    EXPECT_EQ(L.Obj(kPxVTemplate)->TextBorderStyle, 5);
    EXPECT_FALSE(L.Obj(kPxVTemplate)->UniformFormat);
    EXPECT_FALSE(L.Obj(kPxVTemplate)->HighlightLayer);

    // A shadow box on the rectangle tool: the template's shadow 2, 2 and 3.
    b.ChooseTool(btRectangle1);
    b.RectShadow->setChecked(false);
    b.RectShadow->click();
    EXPECT_EQ(L.Obj(kPxVTemplate)->SoftShadow, (TPxVSoftShadow{true, 3.0, 2, 2, b.Shadows[4].Intensity}));
}

TEST_F(BoardPages, ShadowDialogResultGoesToPageObjectAndTemplate)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokELLIPSE);
    L.OnSelectObject();
    TShadowParams seen;
    TTextBoard::ShadowDialogHook = [&](QWidget *, TShadowParams &p) {
        seen = p;
        EXPECT_TRUE(b.ChildDialogUp);
        p = TShadowParams{6, -3, 4, 20};
        return true;
    };
    b.Shadows[6] = TShadowParams{1, 2, 2, 90};
    b.BntShadowSettingsClick(6);
    EXPECT_EQ(seen, (TShadowParams{1, 2, 2, 90}));
    EXPECT_FALSE(b.ChildDialogUp);
    EXPECT_EQ(b.Shadows[6], (TShadowParams{6, -3, 4, 20}));
    const TPxVSoftShadow &s = L.Obj(i)->SoftShadow;
    EXPECT_EQ(s.Radius, 6.0);
    EXPECT_EQ(s.OffsetX, -3);
    EXPECT_EQ(s.OffsetY, 4);
    EXPECT_EQ(s.Intensity, 20);
    EXPECT_EQ(b.Undo->Count(), 1);
    EXPECT_EQ(L.Obj(kPxVTemplate)->SoftShadow.Intensity, 20);
    // Cancelled: nothing changes.
    TTextBoard::ShadowDialogHook = [](QWidget *, TShadowParams &p) {
        p = TShadowParams{9, 9, 9, 9};
        return false;
    };
    b.BntShadowSettingsClick(6);
    EXPECT_EQ(b.Shadows[6], (TShadowParams{6, -3, 4, 20}));
    EXPECT_EQ(b.Undo->Count(), 1);
}

TEST_F(BoardPages, SettingsFileRoundTripStartsTheNextBoardWithTheLastValues)
{
    {
        TTextBoard &b = MakeBoard();
        b.RectWeight->SetValue(7);
        b.EllipseColor->SetColor(0x00AA00);
        b.WatermarkTrans->setValue(40);
        b.SLineArrow->setChecked(false);
        b.Shadows[3] = TShadowParams{5, 4, 3, 60};
        b.TextOptions->SetAlignment(1); // right
        b.TextOptions->SetFontSizeValue(20);
        b.TextOptions->ItalicButton->setChecked(true);
        b.close();
        Board.reset();
    }
    ASSERT_TRUE(Panel->Store.SaveTextBoardSettings()); // the editor frame's destruction does this
    ASSERT_TRUE(QFile::exists(Panel->Store.SettingsFolder + QStringLiteral("TBSettings.db")));
    EXPECT_EQ(Panel->Store.TextBoardSettings, nullptr);

    TTextBoard &b = MakeBoard();
    const TTextBoardSettings &s = *Panel->Store.TextBoardSettings;
    EXPECT_EQ(s.RectWeight, 7);
    EXPECT_EQ(s.TextAlign, 2);
    EXPECT_EQ(s.SlineShadowValue, QStringLiteral("4,3,5,60"));
    EXPECT_EQ(b.RectWeight->Value(), 7);
    EXPECT_EQ(b.EllipseColor->Color(), 0x00AA00);
    EXPECT_EQ(b.WatermarkTrans->value(), 40);
    EXPECT_FALSE(b.SLineArrow->isChecked());
    EXPECT_EQ(b.Shadows[3], (TShadowParams{5, 4, 3, 60}));
    EXPECT_TRUE(b.TextOptions->RightAlign->isChecked());
    EXPECT_FALSE(b.TextOptions->LeftAlign->isChecked());
    EXPECT_EQ(b.TextOptions->FontSize->currentText(), QStringLiteral("20"));
    EXPECT_TRUE(b.TextOptions->ItalicButton->isChecked());
}

TEST_F(BoardPages, StoredTextAlignTwoComesBackAsRight)
{
    Panel->Store.LoadTextBoardSettings();
    Panel->Store.TextBoardSettings->TextAlign = 2;
    TTextBoard &b = MakeBoard();
    EXPECT_TRUE(b.TextOptions->RightAlign->isChecked());
    Panel->Store.TextBoardSettings->TextAlign = 7; // anything else: justified
    b.LoadSettings();
    EXPECT_TRUE(b.TextOptions->JustifyAlign->isChecked());
}

} // namespace
