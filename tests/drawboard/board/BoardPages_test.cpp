// The board's property pages: opacity and shadow mappings, which page shows, changes of
// the selected object with their undo steps, the text page layout and the settings file.
#include "BoardFixture.h"

#include "drawboard/board/ColorPanel.h"
#include "drawboard/board/TextOptions.h"
#include "editor/ImgFrame.h"
#include "shell/KorvexTrackBar.h"
#include "shell/MySpinEdit.h"
#include "shell/SettingsStore.h"
#include "shell/TextBoardSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>

#include <functional>
#include <string>
#include <vector>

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

// Every page's controls as the user sees them, left to right: kind, object name, text, tip,
// range, place and size. A place is the left edge or After(gap), the gap after the control
// before it; kOwn is the size its text gives it (the font decides it).
constexpr int kOwn = -1, kPagesWidth = -2;
constexpr int After(int gap) { return -1 - gap; }
struct TShown {
    const char *Class, *Name, *Text, *Tip, *Range;
    int X, Y, W, H;
};
TShown Label(const char *text, int x, int y = 12) { return {"QLabel", "", text, "", "", x, y, kOwn, kOwn}; }
TShown Colour(const char *name, const char *tip, int x) { return {"TColorPanel", name, "", tip, "", x, 8, 30, 24}; }
TShown Spin(const char *name, int min, int x)
{
    return {"TMySpinEdit", name, "", "", min ? "1..60" : "0..60", x, 9, 50, 22};
}
TShown Box(const char *name, const char *text, int x) { return {"QCheckBox", name, text, "", "", x, 11, kOwn, kOwn}; }
TShown Slider(const char *name, int x) { return {"TKorvexTrackBar", name, "", "100", "0..100", x, 8, 130, 24}; }
TShown Dots(const char *name, int x) { return {"QToolButton", name, "...", "阴影设置", "", x, 8, 24, 24}; }
TShown Tip(const char *name, const char *text) { return {"QLabel", name, text, "", "", 8, 12, kPagesWidth, 20}; }

TEST_F(BoardPages, EveryPageShowsItsControlsInPlace)
{
    const char *const colour = "颜色：", *const opacity = "不透明度：", *const shadow = "阴影";
    const struct {
        const char *Caption;
        std::vector<TShown> Controls;
    } pages[13] = {
        {"就绪", {Tip("TipText", "此工具允许您将文本、线条、矩形、椭圆形、荧光区域以及水印添加到图像")}},
        {"文本（提示：双击文本对象可以编辑其内容）",
         {Box("ChkTextBackground", "背景", 8), Colour("TextBorderColor", "边框颜色", After(10)),
          Colour("TextBackgroundColor", "背景颜色", After(6)), Label("边框：", After(6)), Spin("TextWeight", 0, After(4)),
          Box("TextRoundCorner", "圆角", After(8)), Label("行距：", 397, 11), Spin("TextSpace", 0, 460),
          Label(opacity, 529, 11), Slider("TextTrans", 574), Box("TextShadow", shadow, 718),
          Dots("BntTextShadowSettings", 810)}},
        {"铅笔（提示：同时按下 Ctrl 键可绘制水平线）",
         {Label(colour, 8), Colour("FreeHandColor", "线条颜色", After(4)), Label("宽度：", After(6)),
          Spin("FreeHandWeight", 1, After(4)), Label(opacity, After(8)), Slider("FreeHandTrans", After(4)),
          Box("FreeHandShadow", shadow, After(10)), Dots("BntFreehandShadowSettings", After(10))}},
        {"直线",
         {Label(colour, 8), Colour("SLineColor", "线条颜色", After(4)), Label("宽度：", After(6)), Spin("SLineWeight", 1, After(4)),
          Box("SLineArrow", "箭头", After(8)), Label(opacity, After(10)), Slider("SLineTrans", After(4)),
          Box("SLineShadow", shadow, After(10)), Dots("BntSLineShadowSettings", After(10))}},
        {"矩形（仅边框）",
         {Label(colour, 8), Colour("RectColor", "边框颜色", After(4)), Label("边框：", After(6)), Spin("RectWeight", 1, After(4)),
          Box("RectRoundCorner", "圆角", After(8)), Label(opacity, After(10)), Slider("RectTrans", After(4)),
          Box("RectShadow", shadow, After(10)), Dots("BntRectShadowSettings", After(10))}},
        {"矩形",
         {Label(colour, 8), Colour("Rect2FColor", "边框颜色", After(4)), Colour("Rect2BColor", "背景颜色", After(6)),
          Label("边框：", After(6)), Spin("Rect2Weight", 0, After(4)), Box("Rect2RoundCorner", "圆角", After(8)),
          Label(opacity, After(10)), Slider("Rect2Trans", After(4)), Box("Rect2Shadow", shadow, After(10)),
          Dots("BntRect2ShadowSettings", After(10))}},
        {"椭圆（仅边框）",
         {Label(colour, 8), Colour("EllipseColor", "边框颜色", After(4)), Label("边框：", After(6)),
          Spin("EllipseWeight", 1, After(4)), Label(opacity, After(8)), Slider("EllipseTrans", After(4)),
          Box("EllipseShadow", shadow, After(10)), Dots("BntEllipseShadowSettings", After(10))}},
        {"椭圆",
         {Label(colour, 8), Colour("Ellipse2FColor", "边框颜色", After(4)), Colour("Ellipse2BColor", "背景颜色", After(6)),
          Label("边框：", After(6)), Spin("Ellipse2Weight", 0, After(4)), Label(opacity, After(8)),
          Slider("Ellipse2Trans", After(4)), Box("Ellipse2Shadow", shadow, After(10)),
          Dots("BntEllipse2ShadowSettings", After(10))}},
        {"矩形荧光笔",
         {Label(colour, 8), Colour("MarkerColor", "荧光颜色", After(4)), Label(opacity, After(6)), Slider("MarkerTrans", After(4)),
          Box("MarkerBlur", "模糊", After(10)), Box("MarkerShadow", shadow, After(10)),
          Dots("BntMarkerShadowSettings", After(10))}},
        {"水印",
         {Box("WatermarkBackground", "背景", 8), Label(opacity, After(10)), Slider("WatermarkTrans", After(4)),
          Box("WatermarkShadow", shadow, After(10)), Dots("BntWatermarkShadowSettings", After(10))}},
        {"线形荧光笔（提示：同时按下 Ctrl 键可绘制水平线）",
         {Label(colour, 8), Colour("FreeHand2Color", "线条颜色", After(4)), Label(" 宽度：", After(6)),
          Spin("FreeHand2Weight", 1, After(4)), Label(opacity, After(8)), Slider("FreeHand2Trans", After(4)),
          Box("Freehand2Blur", "模糊", After(10)), Box("FreeHand2Shadow", shadow, After(10)),
          Dots("BntFreehand2ShadowSettings", After(10))}},
        {"选择画布", {Tip("TipText2", "“选择画布”模式中，允许选择部分画布并通过右键菜单执行复制、剪切、粘贴、删除操作。")}},
        {"填充颜色",
         {Label(colour, 8), Colour("FillWithColor", "用指定颜色填充选择区域", After(4)),
          {"QToolButton", "SpeedButton10", "⌖", "选取屏幕颜色", "", After(6), 8, 24, 24}}},
    };
    TTextBoard &b = MakeBoard();
    ASSERT_TRUE(b.ChkTextBackground->isChecked());
    for (int n = 0; n < 13; ++n) {
        b.Pages->setCurrentIndex(n);
        QApplication::processEvents();
        const auto &want = pages[n];
        QWidget *page = b.Page[size_t(n)];
        EXPECT_EQ(page->property("Caption").toString(), QString::fromUtf8(want.Caption)) << n;
        const QList<QWidget *> shown = page->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(size_t(shown.size()), want.Controls.size()) << "page " << n;
        int right = 0;
        for (size_t k = 0; k < want.Controls.size(); ++k) {
            const TShown &c = want.Controls[k];
            QWidget *w = shown[qsizetype(k)];
            const std::string where = "page " + std::to_string(n) + " control " + std::to_string(k);
            EXPECT_STREQ(w->metaObject()->className(), c.Class) << where;
            EXPECT_EQ(w->objectName(), QString::fromUtf8(c.Name)) << where;
            QString text, range;
            if (auto *l = qobject_cast<QLabel *>(w))
                text = l->text();
            if (auto *a = qobject_cast<QAbstractButton *>(w))
                text = a->text();
            if (auto *s = qobject_cast<TMySpinEdit *>(w))
                range = QStringLiteral("%1..%2").arg(s->MinValue()).arg(s->MaxValue());
            if (auto *s = qobject_cast<QSlider *>(w))
                range = QStringLiteral("%1..%2").arg(s->minimum()).arg(s->maximum());
            EXPECT_EQ(text, QString::fromUtf8(c.Text)) << where;
            EXPECT_EQ(w->toolTip(), QString::fromUtf8(c.Tip)) << where;
            EXPECT_EQ(range, QString::fromUtf8(c.Range)) << where;
            EXPECT_EQ(w->x(), c.X >= 0 ? c.X : right - 1 - c.X) << where;
            EXPECT_EQ(w->y(), c.Y) << where;
            EXPECT_EQ(w->width(), c.W == kOwn ? w->sizeHint().width() : c.W == kPagesWidth ? b.Pages->width() : c.W)
                << where;
            EXPECT_EQ(w->height(), c.H == kOwn ? w->sizeHint().height() : c.H) << where;
            EXPECT_FALSE(w->isHidden()) << where;
            right = w->x() + w->width();
        }
    }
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

// What each tool's page gives the next object's template, and nothing else: every field
// starts as a mark the board never writes, so a field a tool leaves alone keeps it.
TEST_F(BoardPages, EachToolTakesItsOwnPageIntoTheTemplate)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    TColorPanel *colours[] = {b.FreeHandColor, b.SLineColor, b.RectColor, b.Rect2FColor, b.Rect2BColor,
                              b.EllipseColor, b.Ellipse2FColor, b.Ellipse2BColor, b.MarkerColor, b.FreeHand2Color,
                              b.TextBorderColor, b.TextBackgroundColor};
    for (int k = 0; k < 12; ++k)
        colours[k]->SetColor(k + 1);
    const std::pair<TMySpinEdit *, int> widths[] = {{b.FreeHandWeight, 2}, {b.SLineWeight, 3}, {b.RectWeight, 4},
                                                    {b.Rect2Weight, 0},    {b.EllipseWeight, 5}, {b.Ellipse2Weight, 6},
                                                    {b.FreeHand2Weight, 7}, {b.TextWeight, 0},  {b.TextSpace, 4}};
    for (auto [s, v] : widths)
        s->SetValue(v);
    for (int page = 1; page <= 10; ++page) {
        b.TransSlider(page)->setValue(5 * page);
        b.ShadowBox(page)->setChecked(page % 2 == 1);
        b.Shadows[size_t(page)] = TShadowParams{page, page + 1, -page, 10 * page};
    }
    for (auto [box, on] : {std::pair{b.SLineArrow, true}, {b.RectRoundCorner, true}, {b.Rect2RoundCorner, false},
                           {b.MarkerBlur, true}, {b.Freehand2Blur, false}, {b.TextRoundCorner, true},
                           {b.ChkTextBackground, false}})
        box->setChecked(on);

    constexpr int kKeep = -1, kKeepColour = 0x7F7F7F;
    const struct {
        int Tool;
        bool Highlight;
        int PenColor, PenWidth, PenStyle, BrushColor, BrushStyle, Page;
        const char *Style;
        int LineEnds;
    } cases[] = {
        {btText, false, 0, 0, kKeep, 12, 1, 1, "Round", kKeep}, // the pen: the font's colour, black
        {btLine, false, 2, 3, kKeep, 2, 0, 3, "keep", 2},
        {btPolyline, false, 1, 2, 0, kKeepColour, kKeep, 2, "keep", kKeep},
        {btRectangle1, false, 3, 4, 0, kKeepColour, 1, 4, "Round", kKeep},
        {btRectangle2, false, 4, 0, 5, 5, 0, 5, "", kKeep},
        {btEllipse1, false, 6, 5, 0, kKeepColour, 1, 6, "keep", kKeep},
        {btEllipse2, false, 7, 6, 0, 8, 0, 7, "keep", kKeep},
        {btLMarker, true, 10, 7, 0, kKeepColour, kKeep, 10, "keep", 0},
        {btMarker, true, 0x0000FF, 3, 0, 9, 0, 8, "keep", 2},
        {btSelectObject, true, kKeepColour, 99, kKeep, kKeepColour, kKeep, 0, "keep", kKeep},
        {btWatermark, true, kKeepColour, 99, kKeep, kKeepColour, kKeep, 0, "keep", kKeep},
        {btFloodFill, true, kKeepColour, 99, kKeep, kKeepColour, kKeep, 0, "keep", kKeep},
    };
    const TPxVSoftShadow keptShadow{false, 9.0, 9, 9, 9};
    for (const auto &c : cases) {
        TPxVObject &t = *L.Obj(kPxVTemplate);
        t.HighlightLayer = true;
        t.PenColor = t.BrushColor = t.TextBorderColor = kKeepColour;
        t.PenWidth = 99;
        t.PenStyle = t.BrushStyle = t.LineEnds = t.TextBorderStyle = 9;
        t.Alpha = 9;
        t.LineSpacing = 99;
        t.StyleText = "keep";
        t.SoftShadow = keptShadow;
        b.CurrentTool = c.Tool;
        b.ApplyToolSettings();
        const std::string tool = std::to_string(c.Tool);
        auto keep = [](int want) { return want == kKeep ? 9 : want; };
        EXPECT_EQ(t.HighlightLayer, c.Highlight) << tool;
        EXPECT_EQ(t.PenColor, c.PenColor) << tool;
        EXPECT_EQ(t.PenWidth, c.PenWidth) << tool;
        EXPECT_EQ(t.PenStyle, keep(c.PenStyle)) << tool;
        EXPECT_EQ(t.BrushColor, c.BrushColor) << tool;
        EXPECT_EQ(t.BrushStyle, keep(c.BrushStyle)) << tool;
        EXPECT_EQ(t.StyleText, c.Style) << tool;
        EXPECT_EQ(t.LineEnds, keep(c.LineEnds)) << tool;
        if (c.Page == 0) {
            EXPECT_EQ(t.Alpha, 9) << tool;
            EXPECT_EQ(t.SoftShadow, keptShadow) << tool;
        } else {
            EXPECT_EQ(t.Alpha, BoardAlphaOfPosition(5 * c.Page)) << tool;
            EXPECT_EQ(t.SoftShadow, (TPxVSoftShadow{c.Page % 2 == 1, double(c.Page), c.Page + 1, -c.Page, 10 * c.Page}))
                << tool;
        }
        // Only the text tool writes the text's border and line spacing: colour 11, no frame at width 0.
        EXPECT_EQ(t.TextBorderColor, c.Tool == btText ? 11 : kKeepColour) << tool;
        EXPECT_EQ(t.TextBorderStyle, c.Tool == btText ? 5 : 9) << tool;
        EXPECT_EQ(t.LineSpacing, c.Tool == btText ? 4 : 99) << tool;
    }
}

// Each page control changes the one selected object of its page, with one undo step
// (the opacity slider none), and the next object's template alike.
TEST_F(BoardPages, EachControlChangesTheSelectedObjectInOneStepAndTheTemplate)
{
    const QColor picked(0x11, 0x22, 0x33);
    const int ref = RefOfColor(picked);
    TimgFrame::ColorDialogHook = [&](QColor &c) {
        c = picked;
        return true;
    };
    using TCheck = std::function<void(const TPxVObject &o, const std::string &what)>;
    const struct {
        const char *Name;
        int Kind;
        bool Highlight, Filled;
        std::function<void(TTextBoard &)> Change;
        int Steps;
        TCheck Check;
    } cases[] = {
        {"pencil colour", vokPOLYLINE, false, false, [](TTextBoard &b) { b.FreeHandColor->click(); }, 1,
         [&](const TPxVObject &o, const std::string &w) { EXPECT_EQ(o.PenColor, ref) << w; }},
        {"line colour, pen and brush", vokLINE, false, false, [](TTextBoard &b) { b.SLineColor->click(); }, 1,
         [&](const TPxVObject &o, const std::string &w) {
             EXPECT_EQ(o.PenColor, ref) << w;
             EXPECT_EQ(o.BrushColor, ref) << w;
         }},
        {"rectangle fill", vokBOX, false, true, [](TTextBoard &b) { b.Rect2BColor->click(); }, 1,
         [&](const TPxVObject &o, const std::string &w) {
             EXPECT_EQ(o.BrushColor, ref) << w;
             EXPECT_EQ(o.BrushStyle, 0) << w;
         }},
        {"text border colour", vokMEMO, false, false, [](TTextBoard &b) { b.TextBorderColor->click(); }, 1,
         [&](const TPxVObject &o, const std::string &w) { EXPECT_EQ(o.TextBorderColor, ref) << w; }},
        {"rounded corners", vokBOX, false, false, [](TTextBoard &b) { b.RectRoundCorner->click(); }, 1,
         [](const TPxVObject &o, const std::string &w) { EXPECT_EQ(o.StyleText, "Round") << w; }},
        {"arrow", vokLINE, false, false, [](TTextBoard &b) { b.SLineArrow->click(); }, 1,
         [](const TPxVObject &o, const std::string &w) { EXPECT_EQ(o.LineEnds, 0) << w; }},
        {"highlighter blur", vokBOX, true, true, [](TTextBoard &b) { b.MarkerBlur->click(); }, 1,
         [](const TPxVObject &o, const std::string &w) { EXPECT_EQ(o.LineEnds, 2) << w; }},
        {"line spacing", vokMEMO, false, false, [](TTextBoard &b) { b.TextSpace->Edit->setText(QStringLiteral("7")); },
         1, [](const TPxVObject &o, const std::string &w) { EXPECT_EQ(o.LineSpacing, 7) << w; }},
        {"shadow", vokELLIPSE, false, false, [](TTextBoard &b) { b.EllipseShadow->click(); }, 1,
         [](const TPxVObject &o, const std::string &w) { EXPECT_TRUE(o.SoftShadow.Enabled) << w; }},
        {"opacity", vokPOLYLINE, true, false, [](TTextBoard &b) { b.FreeHand2Trans->setValue(30); }, 0,
         [](const TPxVObject &o, const std::string &w) { EXPECT_EQ(o.Alpha, 76) << w; }},
    };
    for (const auto &c : cases) {
        TTextBoard &b = MakeBoard();
        TVectLayer &L = b.PicV->Layer();
        const int i = AddObject(c.Kind, c.Highlight, c.Filled);
        if (c.Kind == vokLINE)
            L.SetObjectLineEnds(i, 2);
        L.OnSelectObject();
        EXPECT_EQ(b.Undo->Count(), 0) << c.Name;
        c.Change(b);
        EXPECT_EQ(b.Undo->Count(), c.Steps) << c.Name;
        EXPECT_TRUE(b.ObjectsChanged) << c.Name;
        c.Check(*L.Obj(i), std::string(c.Name) + ", object");
        c.Check(*L.Obj(kPxVTemplate), std::string(c.Name) + ", template");
        // The same colour again is no change.
        if (c.Name == std::string("pencil colour")) {
            b.FreeHandColor->click();
            EXPECT_EQ(b.Undo->Count(), 1);
        }
        Board.reset();
    }
    TimgFrame::ColorDialogHook = nullptr;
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
