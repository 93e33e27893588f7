// The TPicVect widget: synthetic mouse events draw objects, paint shows them, burning
// puts them into the picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include "drawboard/vector/widgets/PicVect.h"

namespace {

void Mouse(QWidget *w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons held,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), b, held, mods);
    QApplication::sendEvent(w, &e);
}

void Drag(TPicVect &v, QPoint a, QPoint b, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget *vp = v.viewport();
    Mouse(vp, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, mods);
    Mouse(vp, QEvent::MouseMove, (a + b) / 2, Qt::NoButton, Qt::LeftButton, mods);
    Mouse(vp, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, mods);
    Mouse(vp, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, mods);
}

struct Fixture {
    TPicVect v;
    Fixture()
    {
        TPxBitmap b(300, 200, px24bit);
        b.Fill(PxRGB(255, 255, 255));
        v.SetBitmap(std::move(b));
        v.resize(340, 240);
        v.show();
        v.SetZoom(100);
        v.Layer().MaxHitDistance = 10;
        v.Layer().EditNewText = false;
        QApplication::processEvents();
    }
    QPoint Scr(int bx, int by) const { return QPoint(v.XBmp2Scr(bx), v.YBmp2Scr(by)); }
};

} // namespace

TEST(PicVect, BoxDrawnWithTheMouseShowsAndBurns)
{
    Fixture f;
    f.v.Layer().SetObjectPenColor(kPxVTemplate, 0x0000FF);
    f.v.SetVectorTool(vtBox);
    Drag(f.v, f.Scr(20, 30), f.Scr(120, 90));
    ASSERT_EQ(f.v.Layer().ObjectCount(), 1);
    const TPxVObject &o = *f.v.Layer().Obj(0);
    EXPECT_EQ(o.X1, 20);
    EXPECT_EQ(o.Y2, 90);
    EXPECT_EQ(f.v.MouseInteract(), unsigned(miNone));
    f.v.repaint();
    QApplication::processEvents();
    const QImage &back = f.v.BackBuffer();
    const QPoint edge = f.Scr(60, 30);
    EXPECT_EQ(back.pixel(edge.x(), edge.y() + 1) == qRgb(255, 0, 0) || back.pixel(edge) == qRgb(255, 0, 0), true);

    f.v.Layer().UnselectAllObjects();
    EXPECT_TRUE(f.v.BurnAllObjectsIntoImage(true));
    EXPECT_EQ(f.v.Bitmap().GetPixel(60, 30), PxRGB(255, 0, 0));
    EXPECT_EQ(f.v.Bitmap().GetPixel(60, 60), PxRGB(255, 255, 255));
    EXPECT_EQ(f.v.Bitmap().PixelFormat(), px24bit);
}

TEST(PicVect, BurnKeepsGreyAndOneBitPictures)
{
    for (TPxPixelFormat fmt : {px8gray, px1bit}) {
        Fixture f;
        f.v.Bitmap().ConvertTo(fmt);
        TPxVObject o;
        o.Kind = vokBOX;
        o.BrushStyle = 0;
        o.BrushColor = 0;
        o.X1 = 10; o.Y1 = 10; o.X2 = 40; o.Y2 = 40;
        f.v.Layer().AddObject(o);
        EXPECT_TRUE(f.v.BurnAllObjectsIntoImage(false));
        EXPECT_EQ(f.v.Bitmap().PixelFormat(), fmt);
        EXPECT_EQ(f.v.Bitmap().GetPixel(20, 20), PxRGB(0, 0, 0));
        EXPECT_EQ(f.v.Bitmap().GetPixel(80, 80), PxRGB(255, 255, 255));
    }
}

TEST(PicVect, SelectAndMoveWithTheMouse)
{
    Fixture f;
    TPxVObject o;
    o.Kind = vokELLIPSE;
    o.BrushStyle = 0;
    o.X1 = 50; o.Y1 = 50; o.X2 = 100; o.Y2 = 100;
    f.v.Layer().AddObject(o);
    f.v.SetVectorTool(vtSelect);
    Drag(f.v, f.Scr(75, 75), f.Scr(85, 95));
    EXPECT_TRUE(f.v.Layer().IsObjectSelected(0));
    EXPECT_EQ(f.v.Layer().Obj(0)->X1, 60);
    EXPECT_EQ(f.v.Layer().Obj(0)->Y1, 70);
}

TEST(PicVect, ViewInteractionEndsDrawingTools)
{
    Fixture f;
    f.v.SetVectorTool(vtPolygonArea | vtKeepBit);
    f.v.SetMouseInteract(miSelectPolygon);
    EXPECT_EQ(f.v.GetVectorTool(), unsigned(vtPolygonArea | vtKeepBit));
    f.v.SetVectorTool(vtBox);
    f.v.SetMouseInteract(miSelect);
    EXPECT_EQ(f.v.GetVectorTool(), 0u);
}

TEST(PicVect, AssignCopiesTheLayer)
{
    Fixture a, b;
    TPxVObject o;
    o.Kind = vokLINE;
    a.v.Layer().AddObject(o);
    b.v.Assign(a.v);
    EXPECT_EQ(b.v.Layer().ObjectCount(), 1);
}

#include <QInputMethodEvent>
#include <QKeyEvent>

#include "drawboard/vector/widgets/PxTextControl.h"

TEST(PicVect, NewMemoIsTypedInPlace)
{
    Fixture f;
    f.v.Layer().EditNewText = true;
    f.v.SetVectorTool(vtMemo);
    Drag(f.v, f.Scr(20, 20), f.Scr(220, 100));
    ASSERT_EQ(f.v.Layer().ObjectCount(), 1);
    ASSERT_TRUE(f.v.IsEditingText());
    TPxTextControl *ed = f.v.MemoEditor();
    ASSERT_TRUE(ed->isVisible());
    QInputMethodEvent ime;
    ime.setCommitString(QString::fromUtf8("中文"));
    QApplication::sendEvent(ed, &ime);
    for (QChar ch : QString(" Test")) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(ed, &k);
    }
    QKeyEvent bs(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(ed, &bs);
    QKeyEvent t(QEvent::KeyPress, 0, Qt::NoModifier, "t");
    QApplication::sendEvent(ed, &t);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(ed, &esc); // Esc commits
    EXPECT_FALSE(f.v.IsEditingText());
    EXPECT_FALSE(ed->isVisible());
    EXPECT_EQ(f.v.Layer().GetObjectText(0), "中文 Test");
    EXPECT_FALSE(f.v.Layer().ChangeSequenceOpen());
}

TEST(PicVect, MemoEditorSitsOnTheTextOrigin)
{
    Fixture f;
    f.v.SetZoom(200);
    TPxVObject m;
    m.Kind = vokMEMO;
    m.X1 = 10; m.Y1 = 10; m.X2 = 310; m.Y2 = 110;
    m.PenWidth = 2;
    m.TextBorderStyle = 0;
    m.LogFont = TVectLayer::DefaultLogFont();
    m.Text = "x";
    const int s = f.v.Layer().AddObject(m);
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    const QRect r = f.v.GetTextEditorBounds();
    EXPECT_EQ(r.left() - f.v.XBmp2Scr(10), 14);
    EXPECT_EQ(r.top() - f.v.YBmp2Scr(10), 14);
    EXPECT_EQ(r.width(), 286 * 2);
    EXPECT_EQ(r.height(), 86 * 2);
    // A bold first character makes the memo's font bold on commit.
    f.v.MemoEditor()->Buffer().ChangeFormats(0, 1, [](TCharFmt &c) { c.Style |= 1; });
    f.v.EndTextEdit();
    EXPECT_EQ(f.v.Layer().Obj(s)->LogFont->Weight, 700);
}

#include <QClipboard>
#include <QMimeData>

namespace {
// A memo of the layer's default font at (10, 10) .. (250, 120).
TPxVObject Memo(const char *text)
{
    TPxVObject m;
    m.Kind = vokMEMO;
    m.X1 = 10; m.Y1 = 10; m.X2 = 250; m.Y2 = 120;
    m.LogFont = TVectLayer::DefaultLogFont();
    m.Text = text;
    return m;
}

void Key(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &e);
}
} // namespace

TEST(PicVect, MemoEditorKeysAndTextClipboard)
{
    Fixture f;
    const int s = f.v.Layer().AddObject(Memo("ab\nc"));
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    Key(ed, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(ed->SelEnd(), 4u);
    Key(ed, Qt::Key_C, Qt::ControlModifier);
    const QMimeData *md = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(md->text().toStdString(), "ab\r\nc");
    EXPECT_EQ(md->data("PIC TEXTMEMO2").size(), 4 * 280);
    // Shift+Left from the end selects the last character; typing replaces it.
    Key(ed, Qt::Key_End, Qt::ControlModifier);
    Key(ed, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(ed->SelStart(), 3u);
    Key(ed, 0, Qt::NoModifier, "中");
    EXPECT_EQ(ed->Buffer().Text(), "ab\n中");
    Key(ed, Qt::Key_Backspace);
    EXPECT_EQ(ed->Buffer().Text(), "ab\n"); // three bytes at once
    Key(ed, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(ed->Buffer().Text(), "ab\nab\nc");
    Key(ed, Qt::Key_Escape);
    EXPECT_EQ(f.v.Layer().GetObjectText(s), "ab\nab\nc");
}

TEST(PicVect, MemoFontSizeKeysAndTab)
{
    Fixture f;
    TPxVObject m = Memo("abc");
    m.LogFont->Height = -16;
    const int s = f.v.Layer().AddObject(m);
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    Key(ed, Qt::Key_A, Qt::ControlModifier);
    struct Case {
        const char *What;
        int Key;
        Qt::KeyboardModifiers Mods;
        int Height; // of the selection after the key
    };
    const Case cases[] = {
        {"Ctrl+keypad +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, -17},
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, -18},
        {"Ctrl+F2", Qt::Key_F2, Qt::ControlModifier, -19},
        {"Ctrl+keypad -", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, -18},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, -17},
        {"Ctrl+F1", Qt::Key_F1, Qt::ControlModifier, -16},
        {"keypad + alone types", Qt::Key_Plus, Qt::KeypadModifier, -16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Key(ed, c.Key, c.Mods, c.Mods == Qt::KeypadModifier ? QStringLiteral("+") : QString());
        EXPECT_EQ(ed->Buffer().FormatAt(1).Height, c.Height);
        EXPECT_EQ(ed->CurrentFormat().Height, c.Height);
    }
    EXPECT_EQ(ed->Buffer().Text(), "+");
    // Tab and Shift+Tab neither type nor move the focus away from the edit.
    ed->setFocus();
    const std::string before = ed->Buffer().Text();
    for (int k : {int(Qt::Key_Tab), int(Qt::Key_Backtab)}) {
        QKeyEvent e(QEvent::KeyPress, k, k == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\t"));
        EXPECT_TRUE(QApplication::sendEvent(ed, &e));
        EXPECT_EQ(ed->Buffer().Text(), before);
    }
    EXPECT_TRUE(f.v.IsEditingText());
}

TEST(PicVect, TypingPastTheBottomGrowsTheMemo)
{
    Fixture f;
    f.v.SetZoom(200);
    TPxVObject m;
    m.Kind = vokMEMO;
    m.X1 = 10; m.Y1 = 10; m.X2 = 110; m.Y2 = 40;
    m.LogFont = TVectLayer::DefaultLogFont();
    m.Text = "";
    const int s = f.v.Layer().AddObject(m);
    int grown = 0;
    f.v.Layer().OnTextHeightChange = [&](int hobj, int dx) {
        EXPECT_EQ(hobj, s);
        grown += dx;
    };
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    for (int k = 0; k < 4; ++k) {
        Key(ed, 0, Qt::NoModifier, "x");
        Key(ed, Qt::Key_Return);
    }
    EXPECT_GT(grown, 0);
    EXPECT_EQ(f.v.Layer().Obj(s)->Y2, 40 + grown); // grown by the growth over the zoom
}

TEST(PicVect, EditCharInfoReadsAndAppliesTheCaretFont)
{
    Fixture f;
    const TPicVect::TPxMemoEditCharInfo none = f.v.GetEditCharInfo();
    EXPECT_EQ(none.Alignment, 0);
    EXPECT_EQ(none.Font, TCharFmt{});
    TPxVObject m;
    m.Kind = vokMEMO;
    m.X1 = 10; m.Y1 = 10; m.X2 = 200; m.Y2 = 100;
    m.LogFont = TVectLayer::DefaultLogFont();
    m.Text = "abc";
    const int s = f.v.Layer().AddObject(m);
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    Key(ed, Qt::Key_A, Qt::ControlModifier);
    TPicVect::TPxMemoEditCharInfo info = f.v.GetEditCharInfo();
    EXPECT_EQ(info.Font.Face, "Arial");
    struct Case {
        int kind;
        bool face, height, color;
    } cases[] = {{1, true, false, false}, {2, false, true, false}, {4, false, false, true}, {6, false, false, false}};
    for (const Case &c : cases) {
        const TCharFmt before = ed->Buffer().FormatAt(1);
        TPicVect::TPxMemoEditCharInfo change = info;
        change.Font.Face = "WenQuanYi Zen Hei";
        change.Font.Height = -30;
        change.Font.Color = 0x00FF00;
        change.Alignment = 2;
        f.v.ApplyEditCharInfo(change, c.kind);
        const TCharFmt after = ed->Buffer().FormatAt(1);
        EXPECT_EQ(after.Face != before.Face, c.face) << c.kind;
        EXPECT_EQ(after.Height != before.Height, c.height) << c.kind;
        EXPECT_EQ(after.Color != before.Color, c.color) << c.kind;
        EXPECT_EQ(after.Align == 2, c.kind == 6) << c.kind; // only 0 and 6 align
    }
}

TEST(PicVect, EditorWordAndLineMovesAndEvents)
{
    Fixture f;
    TPxVObject m;
    m.Kind = vokMEMO;
    m.X1 = 10; m.Y1 = 10; m.X2 = 290; m.Y2 = 150;
    m.LogFont = TVectLayer::DefaultLogFont();
    m.Text = "one two\nthree";
    const int s = f.v.Layer().AddObject(m);
    std::vector<std::string> events;
    f.v.Layer().OnBeforeActivateTextEdit = [&] { events.push_back("before"); };
    f.v.Layer().OnActivateTextEdit = [&] { events.push_back("on"); };
    f.v.Layer().OnDeactivateTextEdit = [&] { events.push_back("off"); };
    f.v.Layer().OnTextKeyDown = [&](int &key, unsigned) {
        if (key == Qt::Key_F9)
            key = 0; // the board takes this one
    };
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    Key(ed, Qt::Key_Home, Qt::ControlModifier);
    Key(ed, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ed->CaretPos(), 3u);
    Key(ed, Qt::Key_Down);
    EXPECT_GE(ed->CaretPos(), 9u); // on the second line, near below "one|"
    EXPECT_LE(ed->CaretPos(), 12u);
    Key(ed, Qt::Key_Up);
    EXPECT_EQ(ed->CaretPos(), 3u);
    // Home and End: to the ends of the caret's line, the last line's end being the text's.
    const struct {
        size_t from;
        int key;
        size_t to;
    } lineKeys[] = {{3, Qt::Key_End, 7}, {5, Qt::Key_Home, 0}, {9, Qt::Key_End, 13}, {10, Qt::Key_Home, 8},
                    {13, Qt::Key_Home, 8}, {8, Qt::Key_End, 13}};
    for (const auto &c : lineKeys) {
        ed->SetCaretPos(c.from);
        Key(ed, c.key);
        EXPECT_EQ(ed->CaretPos(), c.to) << c.from;
    }
    Key(ed, Qt::Key_End, Qt::ControlModifier);
    Key(ed, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(ed->CaretPos(), 12u); // the last word: stops before the last byte
    Key(ed, Qt::Key_F9, Qt::NoModifier, "x");
    EXPECT_EQ(ed->Buffer().Text(), "one two\nthree");
    f.v.EndTextEdit();
    EXPECT_EQ(events, std::vector<std::string>({"before", "on", "off"}));
}

TEST(PicVect, SelfSizingTextFollowsTyping)
{
    Fixture f;
    TPxVObject t;
    t.Kind = vokTEXT;
    t.X1 = 10; t.Y1 = 10; t.X2 = 30; t.Y2 = 30;
    t.TextAutoSize = true;
    t.LogFont = TVectLayer::DefaultLogFont();
    t.Text = "";
    const int s = f.v.Layer().AddObject(t);
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxEdit *ed = f.v.LineEditor();
    ed->setText("Hello");
    const QFontMetrics fm(ed->font());
    EXPECT_EQ(f.v.Layer().Obj(s)->X2, 10 + fm.horizontalAdvance("Hello") + fm.horizontalAdvance("M"));
    Key(ed, Qt::Key_Return); // Enter keeps the text
    EXPECT_FALSE(f.v.IsEditingText());
    EXPECT_EQ(f.v.Layer().GetObjectText(s), "Hello");
    EXPECT_EQ(f.v.Layer().Obj(s)->X2, 10 + fm.horizontalAdvance("Hello"));
}

TEST(PicVect, AZoomOrScrollDuringAnEditCommitsAndReopensItAtTheNewPlace)
{
    Fixture f;
    TPxVObject m = Memo("ab");
    m.PenWidth = 1;
    m.TextBorderStyle = 0;
    const int s = f.v.Layer().AddObject(m);
    int activated = 0, deactivated = 0;
    f.v.Layer().OnActivateTextEdit = [&] { ++activated; };
    f.v.Layer().OnDeactivateTextEdit = [&] { ++deactivated; };
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    Key(ed, Qt::Key_End, Qt::ControlModifier);
    Key(ed, 0, Qt::NoModifier, "c");
    // Zoomed to 200 %: the typed text is in the object, the editor open again over its new
    // place with the caret where it was.
    f.v.SetZoom(200);
    EXPECT_EQ(f.v.Layer().GetObjectText(s), "abc");
    EXPECT_EQ(deactivated, 1);
    EXPECT_EQ(activated, 2);
    EXPECT_TRUE(f.v.IsEditingText());
    EXPECT_EQ(f.v.GetTextEditorBounds().left() - f.v.XBmp2Scr(10), 12); // (pen 1 + 5) x 2
    EXPECT_EQ(ed->Zoom(), 2.0);
    EXPECT_EQ(ed->CaretPos(), 3u);
    // Scrolled: again, and typing goes on at the caret.
    f.v.SetViewXY(f.v.ViewX() + 40, f.v.ViewY() + 30);
    EXPECT_EQ(deactivated, 2);
    EXPECT_EQ(f.v.GetTextEditorBounds().top() - f.v.YBmp2Scr(10), 12);
    Key(ed, 0, Qt::NoModifier, "d");
    f.v.EndTextEdit();
    EXPECT_EQ(f.v.Layer().GetObjectText(s), "abcd");
    // No edit: a view change opens nothing.
    f.v.SetZoom(300);
    EXPECT_FALSE(f.v.IsEditingText());
    EXPECT_EQ(activated, 3);
}

TEST(PicVect, AReopenedEditorKeepsTheSelectionItsAnchorAndTheTypingFormat)
{
    Fixture f;
    const int s = f.v.Layer().AddObject(Memo("abcd"));
    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    Key(ed, Qt::Key_End, Qt::ControlModifier);
    Key(ed, Qt::Key_Left, Qt::ShiftModifier); // "d" selected, anchored at the end
    f.v.SetZoom(200);
    ASSERT_TRUE(f.v.IsEditingText());
    EXPECT_EQ(ed->SelStart(), 3u);
    EXPECT_EQ(ed->SelEnd(), 4u);
    EXPECT_EQ(ed->CaretPos(), 3u);
    Key(ed, Qt::Key_Left, Qt::ShiftModifier); // goes on from the same anchor
    EXPECT_EQ(ed->SelStart(), 2u);
    EXPECT_EQ(ed->SelEnd(), 4u);
    // Bold switched on for what is typed next survives a scroll.
    Key(ed, Qt::Key_End, Qt::ControlModifier);
    Key(ed, Qt::Key_B, Qt::ControlModifier);
    f.v.SetViewXY(f.v.ViewX() + 40, f.v.ViewY() + 30);
    Key(ed, 0, Qt::NoModifier, "e");
    EXPECT_EQ(ed->Buffer().FormatAt(5).Style & 1, 1u);
    EXPECT_EQ(ed->Buffer().FormatAt(4).Style & 1, 0u);

    // The one-line edit keeps its selection and which end the cursor is at.
    TPxVObject t;
    t.Kind = vokTEXT;
    t.X1 = 10; t.Y1 = 150; t.X2 = 120; t.Y2 = 175;
    t.LogFont = TVectLayer::DefaultLogFont();
    t.Text = "Hello";
    const int ts = f.v.Layer().AddObject(t);
    ASSERT_TRUE(f.v.BeginTextEdit(ts));
    TPxEdit *le = f.v.LineEditor();
    le->setSelection(4, -3); // "ell", cursor at 1
    f.v.SetZoom(100);
    ASSERT_TRUE(f.v.IsEditingText());
    EXPECT_EQ(le->selectedText(), "ell");
    EXPECT_EQ(le->cursorPosition(), 1);
}

#include <QPainter>

// Selected text shows on a grey band in the inverse of its colour; a character format's own
// back colour never shows, selected or not, in the editor or in the drawn memo.
TEST(PicVect, AFormatsBackColourNeverShowsAndSelectionIsAGreyBand)
{
    Fixture f;
    TPxVObject m;
    m.Kind = vokMEMO;
    m.X1 = 10; m.Y1 = 10; m.X2 = 290; m.Y2 = 120;
    m.LogFont = TVectLayer::DefaultLogFont();
    m.LogFont->Height = -48;
    m.Text = "HH";
    m.BrushStyle = 1;
    TCharFmt fmt = CharFormatOf(m);
    fmt.Height = -48;
    fmt.Style = 1;
    fmt.Color = 0x0000FF; // red
    fmt.BackColor = 0x00FFFF; // yellow
    fmt.BackStyle = 0; // a solid yellow back colour
    m.CharFormats = {WriteCharFormat(fmt)};
    m.CharFormatIndex = {0, 0};
    m.UniformFormat = false;
    const int s = f.v.Layer().AddObject(m);

    const auto count = [](const QImage &img, auto pred) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += pred(QColor(img.pixel(x, y))) ? 1 : 0;
        return n;
    };
    const auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 60; };
    const auto grey = [](QColor c) { return c.rgb() == qRgb(80, 80, 80); };
    const auto cyan = [](QColor c) { return c.red() < 40 && c.green() > 200 && c.blue() > 200; };
    const auto red = [](QColor c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; };

    // Drawn on the picture.
    f.v.Repaint();
    QApplication::processEvents();
    EXPECT_GT(count(f.v.BackBuffer(), red), 20);
    EXPECT_EQ(count(f.v.BackBuffer(), yellow), 0);

    ASSERT_TRUE(f.v.BeginTextEdit(s));
    TPxTextControl *ed = f.v.MemoEditor();
    ed->SetCaretPos(0);
    const QImage plain = ed->grab().toImage();
    EXPECT_GT(count(plain, red), 20);
    EXPECT_EQ(count(plain, yellow), 0);
    EXPECT_EQ(count(plain, grey), 0);

    ed->Select(1, 2); // the second H
    const QImage sel = ed->grab().toImage();
    EXPECT_EQ(count(sel, yellow), 0);
    EXPECT_GT(count(sel, cyan), 20);
    EXPECT_GT(count(sel, red), 20); // the first H as it was
    // The band covers the second character's cell only: left of its edge nothing is grey.
    int bandLeft = sel.width(), bandRight = -1;
    for (int y = 0; y < sel.height(); ++y)
        for (int x = 0; x < sel.width(); ++x)
            if (grey(QColor(sel.pixel(x, y)))) {
                bandLeft = std::min(bandLeft, x);
                bandRight = std::max(bandRight, x);
            }
    ASSERT_GE(bandRight, 0);
    int redRight = -1;
    for (int y = 0; y < sel.height(); ++y)
        for (int x = 0; x < sel.width(); ++x)
            if (red(QColor(sel.pixel(x, y))))
                redRight = std::max(redRight, x);
    EXPECT_GT(bandLeft, redRight);
    EXPECT_GT(bandRight - bandLeft, 20);
}
