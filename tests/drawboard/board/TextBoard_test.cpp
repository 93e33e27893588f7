// The drawing board window: when it works alone, its size, layout, tools, change
// tracking, scroll synchronisation and the questions before it closes.
#include "BoardFixture.h"

#include "drawboard/board/TextOptions.h"
#include "editor/MainWin.h"

#include <QPushButton>
#include <QToolButton>

namespace {

TEST(TextBoardTables, StandAloneOnlyForThePanelOverAHiddenEditor)
{
    const struct {
        bool OwnerIsPanel, EditorExists, EditorVisible, StandAlone;
    } cases[] = {
        {true, true, false, true},   // capture routed straight to the board
        {true, true, true, false},   // the editor is on screen
        {true, false, false, false}, // the scanner board: no editor window
        {false, true, false, false}, // opened by the editor window itself
        {false, true, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoardIsStandAlone(c.OwnerIsPanel, c.EditorExists, c.EditorVisible), c.StandAlone)
            << c.OwnerIsPanel << c.EditorExists << c.EditorVisible;
}

TEST(TextBoardTables, RestoredSizeFollowsTheMonitor)
{
    const struct {
        QSize Monitor, Size;
    } cases[] = {
        {{1920, 1080}, {1000, 560}}, {{1200, 700}, {1000, 560}}, {{1199, 699}, {950, 545}},
        {{1000, 600}, {950, 545}},   {{999, 599}, {899, 601}},   {{800, 480}, {720, 601}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoardRestoredSize(c.Monitor), c.Size) << c.Monitor.width() << "x" << c.Monitor.height();
}

TEST(TextBoardTables, ToolTopAndScrollFormulas)
{
    for (auto [h, t] : {std::pair{560, 2}, {575, 2}, {600, 12}, {700, 62}, {715, 70}, {900, 70}})
        EXPECT_EQ(BoardToolTop(h), t) << h;
    // At show: the target's position at 100 %; halves to even.
    EXPECT_EQ(BoardScrollAtShow(300, 150, 200), QPoint(150, 75));
    EXPECT_EQ(BoardScrollAtShow(5, 3, 200), QPoint(2, 2)); // 2.5 -> 2, 1.5 -> 2
    EXPECT_EQ(BoardScrollAtShow(40, 10, 25), QPoint(160, 40));
    // At OK: from the layer's zoom to the target's.
    EXPECT_EQ(BoardScrollAtOK(300, 100, 200, 100), QPoint(150, 50));
    EXPECT_EQ(BoardScrollAtOK(301, 101, 200, 100), QPoint(150, 50)); // 150.5 -> 150, 50.5 -> 50
    EXPECT_EQ(BoardScrollAtOK(100, 100, 100, 100), QPoint(100, 100));
}

TEST(TextBoardTables, CloseQuestions)
{
    const struct {
        TBoardCloseWay Way;
        bool StandAlone, Changes, Remind, Editing;
        int Question;
    } cases[] = {
        {bcEsc, false, true, true, false, 1},  {bcEsc, false, true, false, false, 0},
        {bcEsc, false, false, true, false, 0}, {bcEsc, true, true, true, false, 0},
        {bcEsc, false, true, true, true, -1},  {bcEsc, true, false, false, true, -1},
        {bcCloseQuery, true, true, true, false, 2}, {bcCloseQuery, true, false, true, false, 0},
        {bcCloseQuery, true, true, false, false, 0}, {bcCloseQuery, false, true, true, false, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BoardCloseQuestion(c.Way, c.StandAlone, c.Changes, c.Remind, c.Editing), c.Question)
            << c.Way << c.StandAlone << c.Changes << c.Remind << c.Editing;
}

TEST(TextBoardTables, ToolTable)
{
    const struct {
        int Tool;
        unsigned Bit;
        int Cursor, W, H, Page;
    } cases[] = {
        {btText, 4096, 1780, 180, 25, 1},     {btLine, 4, 1780, 0, 0, 3},
        {btPolyline, 1024, 1233, 0, 0, 2},    {btRectangle1, 8, 1780, 150, 50, 4},
        {btRectangle2, 8, 1780, 150, 50, 5},  {btEllipse1, 16, 1780, 100, 100, 6},
        {btEllipse2, 16, 1780, 100, 100, 7},  {btLMarker, 1024, 1233, 0, 0, 10},
        {btMarker, 8, 1780, 150, 22, 8},      {btWatermark, 32, 1780, 0, 0, 9},
        {btSelectImage, 0, 1780, 0, 0, 11},   {btFloodFill, 0, 1238, 0, 0, 12},
        {btSelectObject, 128, 0, 0, 0, -1},
    };
    for (const auto &c : cases) {
        const TBoardToolInfo &t = BoardToolInfo(c.Tool);
        EXPECT_EQ(t.Bit, c.Bit) << t.Button;
        EXPECT_EQ(t.Cursor, c.Cursor) << t.Button;
        EXPECT_EQ(t.TemplateW, c.W) << t.Button;
        EXPECT_EQ(t.TemplateH, c.H) << t.Button;
        EXPECT_EQ(t.Page, c.Page) << t.Button;
    }
}

class TextBoardWindow : public BoardFixture {};

TEST_F(TextBoardWindow, ChoosingAToolSetsTheLayerCursorTemplateAndPage)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    for (int tool : {btText, btLine, btPolyline, btRectangle1, btRectangle2, btEllipse1, btEllipse2, btLMarker, btMarker,
                     btSelectImage}) {
        const TBoardToolInfo &t = BoardToolInfo(tool);
        AddObject(vokBOX); // choosing a drawing tool unselects
        b.ChooseTool(tool);
        EXPECT_EQ(b.PicV->GetVectorTool(), t.Bit) << t.Button;
        EXPECT_EQ(b.PicV->Cursor(), t.Cursor) << t.Button;
        EXPECT_EQ(b.CurrentPage, t.Page) << t.Button;
        EXPECT_TRUE(b.ToolButtons[size_t(tool)]->isChecked()) << t.Button;
        EXPECT_EQ(L.SelectionCount(), 0) << t.Button;
        if (t.TemplateW) {
            EXPECT_EQ(L.GetObjectWidth(kPxVTemplate), t.TemplateW) << t.Button;
            EXPECT_EQ(L.GetObjectHeight(kPxVTemplate), t.TemplateH) << t.Button;
        }
    }
    EXPECT_EQ(b.PicV->MouseInteract(), unsigned(miSelect)); // select canvas: the view selects
    // Select objects keeps the selection and shows its page.
    AddObject(vokELLIPSE, false, true);
    b.ChooseTool(btSelectObject);
    EXPECT_EQ(b.PicV->GetVectorTool(), 128u);
    EXPECT_EQ(b.PicV->MouseInteract(), unsigned(miNone));
    EXPECT_EQ(L.SelectionCount(), 1);
    EXPECT_EQ(b.CurrentPage, 7);
    EXPECT_TRUE(b.BntFloodFill->isEnabled());
    EXPECT_TRUE(b.BntWatermark->isEnabled());
}

TEST_F(TextBoardWindow, LayoutPlacesButtonsAndHidesZoomWhenTooLow)
{
    TTextBoard &b = MakeBoard();
    b.resize(1000, 700);
    b.FormResize();
    const int t = 62;
    EXPECT_EQ(b.BntSelectObject->y(), t);
    EXPECT_EQ(b.BntText->y(), t + 60);
    EXPECT_EQ(b.BntWatermark->y(), t + 360);
    // No editor window (the scanner's board): no expand-canvas button, the rest 30 up.
    EXPECT_FALSE(b.BntExpandCanvas->isVisible());
    EXPECT_EQ(b.BntDelete->y(), t + 390);
    EXPECT_EQ(b.BntRedo->y(), t + 450);
    EXPECT_EQ(b.BntFit->y(), t + 550);
    EXPECT_TRUE(b.BntFit->isVisible());
    EXPECT_EQ(b.BntOK->geometry().right(), 1000 - 5 - 1);
    EXPECT_EQ(b.BntOK->y(), 700 - 63);
    EXPECT_EQ(b.BntCancel->y(), 700 - 30);
    EXPECT_EQ(b.PicV->geometry(), QRect(33, 0, 967, 615));
    EXPECT_EQ(b.PagesPanel->y(), 617);
    EXPECT_EQ(b.PagesPanel->height(), 80);
    EXPECT_EQ(b.PagesPanel->width(), 1000 - b.BntOK->width() - 33 - 10);

    // With an editor window the expand button shows and the buttons below it follow.
    TMainWin editor(*Panel->Settings());
    Panel->EditorWin = &editor;
    b.resize(1000, 580);
    b.FormResize();
    EXPECT_EQ(b.BntSelectObject->y(), 2);
    EXPECT_TRUE(b.BntExpandCanvas->isVisibleTo(&b));
    EXPECT_EQ(b.BntExpandCanvas->y(), 2 + 390);
    EXPECT_EQ(b.BntDelete->y(), 2 + 420);
    // The fit button (2 + 580) does not fit 580 rows: the three zoom buttons go together.
    EXPECT_FALSE(b.BntFit->isVisibleTo(&b));
    EXPECT_FALSE(b.BntZoomIn->isVisibleTo(&b));
    EXPECT_FALSE(b.BntOriginalSize->isVisibleTo(&b));
    Panel->EditorWin = nullptr;
}

TEST_F(TextBoardWindow, StandAloneOverTheHiddenEditor)
{
    TMainWin editor(*Panel->Settings());
    Panel->EditorWin = &editor; // exists, hidden
    TTextBoard alone(Panel.get());
    EXPECT_TRUE(alone.StandAlone);
    EXPECT_EQ(alone.parentWidget(), nullptr); // its own taskbar entry
    EXPECT_TRUE(alone.windowFlags() & Qt::WindowMinimizeButtonHint);
    alone.PicV->SetBitmap(Picture(50, 50));
    alone.FormShow();
    EXPECT_EQ(alone.BntOK->text(), QStringLiteral("保存"));
    EXPECT_EQ(alone.BntOK->toolTip(), QStringLiteral("保存图像到文件 <Ctrl+S>"));
    EXPECT_EQ(alone.BntCancel->toolTip(), QStringLiteral("丢弃图像"));

    TTextBoard fromEditor(&editor);
    EXPECT_FALSE(fromEditor.StandAlone);
    EXPECT_EQ(fromEditor.parentWidget(), &editor);
    fromEditor.FormShow();
    EXPECT_EQ(fromEditor.BntOK->text(), QStringLiteral("确定"));
    EXPECT_EQ(fromEditor.windowTitle(), QStringLiteral("Brisklane 绘图"));
    Panel->EditorWin = nullptr;
}

TEST_F(TextBoardWindow, HasChangesByUndoStepsOrByReopenedFlags)
{
    TTextBoard &b = MakeBoard();
    EXPECT_FALSE(b.HasChanges());
    b.PushUndo(false);
    EXPECT_TRUE(b.HasChanges());
    // A reopened drawing counts its change flags, not its inherited steps.
    b.Drawing = std::make_shared<TDrawBoardObject>();
    b.ObjectsChanged = b.BitmapChanged = false;
    b.Undo->ObjectsChanged = b.Undo->BitmapChanged = false;
    EXPECT_FALSE(b.HasChanges());
    b.BitmapChanged = true;
    EXPECT_TRUE(b.HasChanges());
    b.BitmapChanged = false;
    b.Undo->ObjectsChanged = true; // an undo step restored objects
    EXPECT_TRUE(b.HasChanges());
    b.Drawing = nullptr;
}

TEST_F(TextBoardWindow, EscAsksOnlyWithChangesAndReminder)
{
    Panel->Settings()->RemindSave = true;
    TTextBoard &b = MakeBoard();
    b.PushUndo(false);
    Answer = false;
    b.EscapeKey();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], QStringLiteral("您确定要退出并放弃更改吗？"));
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(b.ChildDialogUp);
    Answer = true;
    b.EscapeKey();
    EXPECT_FALSE(b.isVisible());

    Panel->Settings()->RemindSave = false;
    Questions.clear();
    TTextBoard &c = MakeBoard();
    c.PushUndo(false);
    c.EscapeKey();
    EXPECT_TRUE(Questions.empty());
    EXPECT_FALSE(c.isVisible());
}

TEST_F(TextBoardWindow, EscWhileEditingTextOnlyEndsTheEdit)
{
    Panel->Settings()->RemindSave = true;
    TTextBoard &b = MakeBoard();
    b.PushUndo(false);
    const int i = AddObject(vokMEMO);
    ASSERT_TRUE(b.PicV->BeginTextEdit(i));
    b.EscapeKey();
    EXPECT_FALSE(b.PicV->IsEditingText());
    EXPECT_TRUE(b.isVisible());
    EXPECT_TRUE(Questions.empty());
}

TEST_F(TextBoardWindow, ShowTakesTheTargetsScrollAtHundredPercent)
{
    TPicView target;
    target.resize(200, 150);
    target.SetBitmap(Picture(400, 300));
    target.SetZoom(200);
    target.SetViewXY(300, 200);
    const QPoint at(target.ViewX(), target.ViewY());
    Board = std::make_unique<TTextBoard>(nullptr);
    Board->TargetView = &target;
    Board->PicV->SetBitmap(Picture(400, 300));
    Board->PicV->resize(150, 100);
    Board->FormShow();
    EXPECT_EQ(QPoint(Board->PicV->ViewX(), Board->PicV->ViewY()), BoardScrollAtShow(at.x(), at.y(), 200));
    EXPECT_EQ(Board->PicV->ViewX(), at.x() / 2);
}

TEST_F(TextBoardWindow, StandAloneCloseAsksBeforeDiscarding)
{
    Panel->Settings()->RemindSave = true;
    TMainWin editor(*Panel->Settings());
    Panel->EditorWin = &editor;
    Board = std::make_unique<TTextBoard>(Panel.get());
    TTextBoard &b = *Board;
    b.PicV->SetBitmap(Picture(60, 40));
    b.show();
    QApplication::processEvents();
    b.PushUndo(false);
    Answer = false;
    b.BntCancelClick();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_EQ(Questions[0], QStringLiteral("您确定要退出并丢弃图像吗？"));
    EXPECT_TRUE(b.isVisible());
    Answer = true;
    b.BntCancelClick();
    EXPECT_FALSE(b.isVisible());
    Panel->EditorWin = nullptr;
}

TEST_F(TextBoardWindow, NewStrokeReselectsThePencilAndPlacedWatermarkSelects)
{
    TTextBoard &b = MakeBoard();
    b.ChooseTool(btPolyline);
    AddObject(vokPOLYLINE); // the stroke just made is selected
    b.OnNewObject();
    EXPECT_EQ(b.PicV->Layer().SelectionCount(), 0);
    EXPECT_TRUE(b.BntPolyline->isChecked());
    EXPECT_EQ(b.PicV->GetVectorTool(), 1024u);

    b.ChooseTool(btLMarker);
    b.OnNewObject();
    EXPECT_TRUE(b.BntLMarker->isChecked());
    EXPECT_TRUE(b.PicV->Layer().GetObjectHighlightLayer(kPxVTemplate));

    b.PicV->SetVectorTool(32); // a watermark image was placed
    b.OnNewObject();
    EXPECT_EQ(b.PicV->GetVectorTool(), 128u);
    EXPECT_TRUE(b.BntSelectObject->isChecked());
    EXPECT_EQ(b.PicV->Cursor(), int(crDefault));
}

TEST_F(TextBoardWindow, ANewTextOpensItsEditorAndTheTextStyleWindow)
{
    TTextBoard &b = MakeBoard();
    b.ChooseTool(btText);
    TPicVect &v = *b.PicV;
    auto at = [&](int x, int y) { return TVectMouse{vbLeft, 0, v.XBmp2Scr(x), v.YBmp2Scr(y)}; };
    v.Tools().MouseDown(at(60, 100));
    v.Tools().MouseMove(at(160, 130));
    v.Tools().MouseUp(at(160, 130));
    ASSERT_EQ(v.Layer().ObjectCount(), 1);
    const int i = v.Layer().GetObjectByOrder(0);
    EXPECT_EQ(v.Layer().GetObjectKind(i), int(vokMEMO));
    EXPECT_TRUE(v.IsEditingText());
    EXPECT_TRUE(b.TextOptions->isVisible());
    EXPECT_EQ(b.Undo->Count(), 1); // the creation
    v.EndTextEdit();
    EXPECT_FALSE(b.TextOptions->isVisible());
    EXPECT_EQ(b.Undo->Count(), 1); // a new text's first words are part of its creation
    // A later text, drawn while the first is edited: the press ends that edit, the release
    // opens the new one, and the window is there again with the caret's face.
    ASSERT_TRUE(v.BeginTextEdit(i));
    EXPECT_TRUE(b.TextOptions->isVisible());
    v.Tools().MouseDown(at(60, 200));
    v.Tools().MouseMove(at(200, 240));
    v.Tools().MouseUp(at(200, 240));
    ASSERT_EQ(v.Layer().ObjectCount(), 2);
    EXPECT_TRUE(v.IsEditingText());
    EXPECT_NE(v.Layer().EditedObject, i);
    EXPECT_TRUE(b.TextOptions->isVisible());
    EXPECT_EQ(b.TextOptions->FaceName().toStdString(), v.GetEditCharInfo().Font.Face);
}

TEST_F(TextBoardWindow, DefaultTextToolAtFirstActivation)
{
    Panel->Store.DefaultDrawFunctionIsText = true;
    TTextBoard &b = MakeBoard();
    b.FormActivate();
    EXPECT_TRUE(b.BntText->isChecked());
    EXPECT_EQ(b.PicV->GetVectorTool(), 4096u);
    Panel->Store.DefaultDrawFunctionIsText = false;
}

} // namespace
