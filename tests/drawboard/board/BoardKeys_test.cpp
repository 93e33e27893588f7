// The drawing board's keys, wheel, mouse and context menus, on an offscreen board with
// synthetic events.
#include "BoardFixture.h"

#include <QAction>
#include <QClipboard>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

#include <cmath>

namespace {

class BoardKeys : public BoardFixture {
protected:
    // A board on a picture larger than its view, at 100 %.
    TTextBoard &Big(int w = 2000, int h = 1500)
    {
        TTextBoard &b = MakeBoard();
        b.resize(1000, 700);
        QApplication::processEvents();
        b.PicV->SetBitmap(Picture(w, h));
        b.PicV->SetZoom(100);
        return b;
    }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, m);
        Board->PicVKeyDown(&e);
    }
    QWidget *Port() const { return Board->PicV->viewport(); }
    void Mouse(QEvent::Type t, Qt::MouseButton b, QPoint p, Qt::MouseButtons held,
               Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QMouseEvent e(t, QPointF(p), QPointF(Port()->mapToGlobal(p)), b, held, m);
        QApplication::sendEvent(Port(), &e);
    }
    void Press(Qt::MouseButton b, QPoint p, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, b, p, b, m);
    }
    void Move(Qt::MouseButtons held, QPoint p) { Mouse(QEvent::MouseMove, Qt::NoButton, p, held); }
    void Release(Qt::MouseButton b, QPoint p) { Mouse(QEvent::MouseButtonRelease, b, p, Qt::NoButton); }
    // The picture pixel under the view's client point.
    QPointF PictureAt(QPoint c) const { return {Board->PicV->XScr2BmpF(c.x()), Board->PicV->YScr2BmpF(c.y())}; }
    void PointerAt(QPoint c) { QCursor::setPos(Port()->mapToGlobal(c)); }
};

TEST_F(BoardKeys, EqualsAndMinusStepThroughHundredAndFourHundred)
{
    TTextBoard &b = Big();
    const double fit = b.FitZoom();
    ASSERT_LT(fit, 50);
    b.PicV->SetZoom(50);
    for (int key : {Qt::Key_Equal, Qt::Key_Plus}) {
        b.PicV->SetZoom(50);
        Key(key);
        EXPECT_EQ(b.PicV->Zoom(), 100) << key;
        Key(key, key == Qt::Key_Plus ? Qt::KeypadModifier : Qt::ShiftModifier);
        EXPECT_EQ(b.PicV->Zoom(), 400) << key;
        EXPECT_TRUE(b.BntZoomIn->isChecked());
    }
    for (int key : {Qt::Key_Minus, Qt::Key_Underscore}) {
        b.PicV->SetZoom(400);
        Key(key);
        EXPECT_EQ(b.PicV->Zoom(), 100) << key;
        EXPECT_TRUE(b.BntOriginalSize->isChecked());
        Key(key);
        EXPECT_NEAR(b.PicV->Zoom(), fit, 1e-9) << key;
        EXPECT_TRUE(b.BntFit->isChecked());
    }
}

TEST_F(BoardKeys, OneSpaceAndSlashGoToHundredOnlyAwayFromIt)
{
    TTextBoard &b = Big();
    for (auto [key, mods] : {std::pair{int(Qt::Key_1), Qt::KeyboardModifiers(Qt::NoModifier)},
                             {int(Qt::Key_1), Qt::KeypadModifier},
                             {int(Qt::Key_Space), Qt::NoModifier},
                             {int(Qt::Key_Slash), Qt::KeypadModifier}}) {
        b.PicV->SetZoom(400);
        Key(key, mods);
        EXPECT_EQ(b.PicV->Zoom(), 100) << key;
        b.PicV->SetViewXY(10, 10);
        Key(key, mods); // at 100 % nothing moves
        EXPECT_EQ(b.PicV->Zoom(), 100) << key;
        EXPECT_EQ(QPoint(b.PicV->ViewX(), b.PicV->ViewY()), QPoint(10, 10)) << key;
    }
    // Keypad 1 without NumLock is End: the far corner.
    Key(Qt::Key_End, Qt::KeypadModifier);
    EXPECT_EQ(QPoint(b.PicV->ViewX(), b.PicV->ViewY()), QPoint(b.PicV->MaxViewX(), b.PicV->MaxViewY()));
    Key(Qt::Key_Home);
    EXPECT_EQ(QPoint(b.PicV->ViewX(), b.PicV->ViewY()), QPoint(0, 0));
    Key(Qt::Key_PageDown);
    EXPECT_EQ(b.PicV->ViewY(), 500);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(b.PicV->ViewY(), 0);
}

TEST_F(BoardKeys, WheelNotchesOnTheCanvasScrollAndWithCtrlZoom)
{
    // Wheel events on the view, as the desktop sends them.
    TTextBoard &b = Big();
    auto wheel = [&](QWidget *on, QPoint at, bool up, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWheelEvent e(QPointF(at), QPointF(on->mapToGlobal(at)), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                      m, Qt::NoScrollPhase, false);
        QApplication::sendEvent(on, &e);
    };
    const QPoint p(300, 200);
    b.PicV->SetViewXY(0, 0);
    wheel(Port(), p, false);
    wheel(Port(), p, false);
    EXPECT_EQ(b.PicV->ViewY(), 200);
    wheel(Port(), p, true);
    EXPECT_EQ(b.PicV->ViewY(), 100);
    wheel(Port(), p, true, Qt::ControlModifier);
    EXPECT_EQ(b.PicV->Zoom(), 400);
    wheel(Port(), p, false, Qt::ControlModifier);
    EXPECT_EQ(b.PicV->Zoom(), 100);
    wheel(Port(), p, false, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(b.PicV->Zoom(), b.FitZoom());
    // While a text is edited the wheel still scrolls (the edit follows the picture).
    b.PicV->SetZoom(100);
    b.PicV->SetViewXY(0, 0);
    b.ChooseTool(btText);
    ASSERT_TRUE(b.PicV->BeginTextEdit(AddObject(vokMEMO)));
    wheel(Port(), QPoint(5, 5), false);
    EXPECT_EQ(b.PicV->ViewY(), 100);
    EXPECT_TRUE(b.PicV->IsEditingText());
}

TEST_F(BoardKeys, CtrlWheelUpZoomsAboutTheMouseOnlyInsideTheView)
{
    TTextBoard &b = Big();
    const QPoint p(200, 150);
    PointerAt(p);
    const QPointF under = PictureAt(p);
    b.PicVMouseWheel(true, Qt::ControlModifier, p);
    EXPECT_EQ(b.PicV->Zoom(), 400);
    EXPECT_NEAR(PictureAt(p).x(), under.x(), 0.5);
    EXPECT_NEAR(PictureAt(p).y(), under.y(), 0.5);
    b.PicVMouseWheel(false, Qt::ControlModifier, p);
    EXPECT_EQ(b.PicV->Zoom(), 100);
    // Without Ctrl the wheel scrolls 100 pixels.
    b.PicV->SetViewXY(0, 0);
    b.PicVMouseWheel(false, Qt::NoModifier, p);
    EXPECT_EQ(b.PicV->ViewY(), 100);
    b.PicVMouseWheel(true, Qt::NoModifier, p);
    EXPECT_EQ(b.PicV->ViewY(), 0);

    // At width - 20 the pointer counts as outside: the zoom keeps the centre instead.
    const struct {
        int FromRight;
        bool AboutMouse;
    } cases[] = {{21, true}, {20, false}};
    for (const auto &c : cases) {
        b.PicV->SetZoom(100);
        b.PicV->SetViewXY(300, 300);
        const QPoint q(b.PicV->width() - c.FromRight, 100);
        const QPoint centre(b.PicV->ClientWidth() / 2, b.PicV->ClientHeight() / 2);
        PointerAt(q);
        const QPointF atQ = PictureAt(q), atCentre = PictureAt(centre);
        b.SetZoomAt(true, 400);
        const QPointF kept = c.AboutMouse ? atQ : atCentre;
        const QPointF now = PictureAt(c.AboutMouse ? q : centre);
        EXPECT_NEAR(now.x(), kept.x(), 0.5) << c.FromRight;
        EXPECT_NEAR(now.y(), kept.y(), 0.5) << c.FromRight;
    }
}

TEST_F(BoardKeys, ZoomToObjectAndFitZoom)
{
    TTextBoard &b = Big(4000, 3000);
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBOX);
    L.SetObjectBounds(i, 1000, 800, 1100, 860);
    const int w = L.GetObjectWidth(i), h = L.GetObjectHeight(i);
    ASSERT_EQ(w % 2, 1); // the half width is rounded down
    b.BntZoomInClick(true);
    EXPECT_EQ(b.PicV->Zoom(), 400);
    EXPECT_EQ(b.PicV->ViewX(), 4 * (1000 + w / 2) - b.PicV->ClientWidth() / 2);
    EXPECT_EQ(b.PicV->ViewY(), 4 * (800 + h / 2) - b.PicV->ClientHeight() / 2);
    // Back to 100 % from above it: about the mouse, not the object.
    b.PicV->SetZoom(50);
    b.BntOriginalSizeClick(false);
    EXPECT_EQ(b.PicV->ViewX(), 1000 + w / 2 - b.PicV->ClientWidth() / 2);
    // FitZoom: the smaller ratio; 100 when the picture fits or has no size.
    const double cw = b.PicV->ClientWidth(), ch = b.PicV->ClientHeight();
    EXPECT_DOUBLE_EQ(b.FitZoom(), std::min(ch / 3000, cw / 4000) * 100);
    b.PicV->SetBitmap(Picture(20, 20));
    EXPECT_EQ(b.FitZoom(), 100);
    b.PicV->SetBitmap(Picture(20, 3000));
    EXPECT_DOUBLE_EQ(b.FitZoom(), ch / 3000 * 100);
}

TEST_F(BoardKeys, ArrowsScrollMoveOrResize)
{
    TTextBoard &b = Big();
    TVectLayer &L = b.PicV->Layer();
    b.PicV->SetViewXY(200, 200);
    const struct {
        int Key;
        QPoint Scroll;
    } scrolls[] = {{Qt::Key_Left, {150, 200}}, {Qt::Key_Right, {200, 200}}, {Qt::Key_Up, {200, 150}},
                   {Qt::Key_Down, {200, 200}}};
    for (const auto &s : scrolls) {
        Key(s.Key);
        EXPECT_EQ(QPoint(b.PicV->ViewX(), b.PicV->ViewY()), s.Scroll) << s.Key;
    }
    const int i = AddObject(vokBOX); // 20,30 .. 119,69
    const int steps = b.Undo->Count();
    const struct {
        int Key;
        Qt::KeyboardModifiers Mods;
        int Left, Top, Width, Height;
    } cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 21, 30, 100, 40},   {Qt::Key_Down, Qt::NoModifier, 21, 31, 100, 40},
        {Qt::Key_Left, Qt::ControlModifier, 20, 31, 100, 40}, {Qt::Key_Right, Qt::ShiftModifier, 20, 31, 101, 40},
        {Qt::Key_Up, Qt::ShiftModifier, 20, 31, 101, 39},  {Qt::Key_Left, Qt::AltModifier, 20, 31, 101, 39},
    };
    for (const auto &c : cases) {
        b.ObjectsChanged = false;
        Key(c.Key, c.Mods);
        EXPECT_EQ(L.GetObjectLeft(i), c.Left) << c.Key << " " << c.Mods;
        EXPECT_EQ(L.GetObjectTop(i), c.Top) << c.Key << " " << c.Mods;
        EXPECT_EQ(L.GetObjectWidth(i), c.Width) << c.Key << " " << c.Mods;
        EXPECT_EQ(L.GetObjectHeight(i), c.Height) << c.Key << " " << c.Mods;
        EXPECT_EQ(b.ObjectsChanged, c.Mods != Qt::AltModifier) << c.Key << " " << c.Mods;
    }
    EXPECT_EQ(b.Undo->Count(), steps); // no undo step for nudging
    EXPECT_EQ(QPoint(b.PicV->ViewX(), b.PicV->ViewY()), QPoint(200, 200));
}

TEST_F(BoardKeys, ArrowsInCanvasModeChangeTheSelection)
{
    TTextBoard &b = Big(100, 80);
    b.ChooseTool(btSelectImage);
    struct TSel {
        int X1, Y1, X2, Y2; // inclusive
        bool operator==(const TSel &) const = default;
    };
    const struct {
        TSel Sel;
        int Key;
        Qt::KeyboardModifiers Mods;
        TSel After;
    } cases[] = {
        {{10, 10, 20, 20}, Qt::Key_Right, Qt::ShiftModifier, {10, 10, 21, 20}},
        {{10, 10, 20, 20}, Qt::Key_Down, Qt::ShiftModifier, {10, 10, 20, 21}},
        {{10, 10, 20, 20}, Qt::Key_Up, Qt::ShiftModifier, {10, 10, 20, 19}},
        {{10, 10, 20, 20}, Qt::Key_Left, Qt::ShiftModifier, {10, 10, 19, 20}},
        {{10, 10, 10, 20}, Qt::Key_Left, Qt::ShiftModifier, {10, 10, 10, 20}}, // one pixel wide: nothing
        {{10, 10, 99, 20}, Qt::Key_Right, Qt::ShiftModifier, {10, 10, 99, 20}}, // at the right edge
        {{0, 10, 20, 20}, Qt::Key_Left, Qt::ControlModifier, {0, 10, 20, 20}},  // at x = 0: nothing
        {{10, 10, 20, 20}, Qt::Key_Left, Qt::ControlModifier, {9, 10, 19, 20}},
        {{10, 10, 20, 20}, Qt::Key_Down, Qt::ControlModifier, {10, 11, 20, 21}},
        {{80, 10, 99, 20}, Qt::Key_Right, Qt::ControlModifier, {80, 10, 99, 20}},
        {{10, 0, 20, 20}, Qt::Key_Up, Qt::ControlModifier, {10, 0, 20, 20}},
    };
    for (const auto &c : cases) {
        b.PicV->Select(c.Sel.X1, c.Sel.Y1, c.Sel.X2 + 1, c.Sel.Y2 + 1);
        ASSERT_TRUE(b.CanvasMode());
        Key(c.Key, c.Mods);
        const TSel got{b.PicV->SelX1(), b.PicV->SelY1(), b.PicV->SelX2(), b.PicV->SelY2()};
        EXPECT_TRUE(got == c.After) << c.Key << " " << c.Mods << " from " << c.Sel.X1 << "," << c.Sel.Y1 << "-"
                                    << c.Sel.X2 << "," << c.Sel.Y2 << " got " << got.X1 << "," << got.Y1 << "-"
                                    << got.X2 << "," << got.Y2;
    }
}

TEST_F(BoardKeys, TabCyclesToolsOnlyWhenSwitchedOn)
{
    TTextBoard &b = MakeBoard();
    Panel->Store.TABJumpingInDraw = false;
    EXPECT_FALSE(b.TabKey(false));
    EXPECT_EQ(b.CurrentTool, btSelectObject);
    Panel->Store.TABJumpingInDraw = true;
    for (int want : {btSelectImage, btText, btLine, btSelectObject}) {
        EXPECT_TRUE(b.TabKey(false));
        EXPECT_EQ(b.CurrentTool, want);
    }
    for (int want : {btLine, btText, btSelectImage, btSelectObject}) {
        b.TabKey(true);
        EXPECT_EQ(b.CurrentTool, want);
    }
    b.ChooseTool(btEllipse1);
    b.TabKey(false);
    EXPECT_EQ(b.CurrentTool, btSelectObject);
    // Through the window: the key goes to the tools before the focus chain.
    b.PicV->setFocus();
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(b.PicV, &tab);
    EXPECT_EQ(b.CurrentTool, btSelectImage);
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::sendEvent(b.PicV, &back);
    EXPECT_EQ(b.CurrentTool, btSelectObject);
}

TEST_F(BoardKeys, FunctionKeysChooseTools)
{
    TTextBoard &b = MakeBoard();
    const int tools[12] = {btSelectObject, btSelectImage, btText,     btLine,    btPolyline, btRectangle1,
                           btRectangle2,   btEllipse1,    btEllipse2, btLMarker, btMarker,   btFloodFill};
    for (int k = 11; k >= 0; --k) {
        EXPECT_TRUE(b.FormKeyDown(Qt::Key_F1 + k, Qt::NoModifier));
        EXPECT_EQ(b.CurrentTool, tools[k]) << "F" << k + 1;
    }
}

TEST_F(BoardKeys, XCropsOnlyInCanvasModeAndCtrlXCuts)
{
    TTextBoard &b = Big(100, 80);
    b.ChooseTool(btSelectImage);
    b.PicV->Select(10, 10, 40, 30);
    Key(Qt::Key_X, Qt::ShiftModifier);
    EXPECT_EQ(b.PicV->ImageWidth(), 100);
    Key(Qt::Key_X);
    EXPECT_EQ(b.PicV->ImageWidth(), 30);
    EXPECT_EQ(b.PicV->ImageHeight(), 20);
    // Not in canvas mode X does nothing; Ctrl+X cuts the selected object.
    b.ChooseTool(btSelectObject);
    AddObject(vokBOX);
    Key(Qt::Key_X);
    EXPECT_EQ(b.PicV->Layer().ObjectCount(), 1);
    EXPECT_EQ(b.PicV->ImageWidth(), 30);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(b.PicV->Layer().ObjectCount(), 0);
    EXPECT_TRUE(TVectLayer::ClipboardHasObjects());
    // Ctrl+Z brings it back, Ctrl+Y takes it again.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(b.PicV->Layer().ObjectCount(), 1);
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(b.PicV->Layer().ObjectCount(), 0);
}

TEST_F(BoardKeys, APressOnAnOutlineRectangleWithItsToolSelectsItAndKeepsTheTool)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBOX); // outline: page 4
    L.UnselectAllObjects();
    b.ChooseTool(btRectangle1);
    const QPoint on(b.PicV->XBmp2Scr(20), b.PicV->YBmp2Scr(50)); // on its left edge
    Press(Qt::LeftButton, on);
    Release(Qt::LeftButton, on);
    EXPECT_TRUE(L.IsObjectSelected(i));
    EXPECT_EQ(b.CurrentTool, btRectangle1);
    EXPECT_EQ(L.ObjectCount(), 1);
    // The ellipse tool on the same rectangle starts nothing of its own kind: no selection.
    L.UnselectAllObjects();
    b.ChooseTool(btEllipse1);
    Press(Qt::LeftButton, on);
    Release(Qt::LeftButton, on);
    EXPECT_EQ(b.CurrentTool, btSelectObject); // the release's click on another kind
    EXPECT_TRUE(L.IsObjectSelected(i));
}

TEST_F(BoardKeys, RightClickWithinTwoPixelsOpensTheMenu)
{
    TTextBoard &b = MakeBoard();
    std::vector<QString> shown;
    TTextBoard::PopupHook = [&](QMenu *m, QPoint) { shown.push_back(m->objectName()); };
    const QPoint p(300, 200);
    const struct {
        QPoint Move;
        bool Opens;
    } cases[] = {{{2, 2}, true}, {{-2, 0}, true}, {{3, 0}, false}, {{0, -3}, false}};
    for (const auto &c : cases) {
        shown.clear();
        Press(Qt::RightButton, p);
        Release(Qt::RightButton, p + c.Move);
        EXPECT_EQ(shown.size(), c.Opens ? 1u : 0u) << c.Move.x() << "," << c.Move.y();
    }
    // Over a selected object the object menu.
    AddObject(vokBOX);
    shown.clear();
    const QPoint on(b.PicV->XBmp2Scr(20), b.PicV->YBmp2Scr(50));
    Press(Qt::RightButton, on);
    Release(Qt::RightButton, on);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("ObjectMenu"));
    TTextBoard::PopupHook = nullptr;
}

TEST_F(BoardKeys, LeftDragOnEmptyGroundPansUnlessAnObjectIsSelected)
{
    TTextBoard &b = Big();
    b.PicV->SetViewXY(300, 300);
    Press(Qt::LeftButton, {400, 300});
    EXPECT_EQ(b.PicV->Cursor(), 1225);
    Move(Qt::LeftButton, {380, 290});
    EXPECT_EQ(b.PicV->Cursor(), 1782);
    Move(Qt::LeftButton, {350, 280});
    Release(Qt::LeftButton, {350, 280});
    EXPECT_EQ(QPoint(b.PicV->ViewX(), b.PicV->ViewY()), QPoint(350, 320));
    EXPECT_NE(b.PicV->Cursor(), 1782);
    EXPECT_FALSE(b.DownPoint.has_value());
    // A drag that starts on a selected object moves it and does not pan.
    TVectLayer &L = b.PicV->Layer();
    const int i = AddObject(vokBOX);
    L.SetObjectBounds(i, 500, 500, 700, 600);
    const QPoint on(b.PicV->XBmp2Scr(550), b.PicV->YBmp2Scr(500)); // its top edge, off the grips
    Press(Qt::LeftButton, on);
    Move(Qt::LeftButton, on + QPoint(-20, -20));
    Move(Qt::LeftButton, on + QPoint(-50, -50));
    Release(Qt::LeftButton, on + QPoint(-50, -50));
    EXPECT_EQ(QPoint(b.PicV->ViewX(), b.PicV->ViewY()), QPoint(350, 320));
    EXPECT_EQ(L.GetObjectLeft(i), 450);
    // The right button pans too, measured from the press.
    L.UnselectAllObjects();
    Press(Qt::RightButton, {400, 300});
    Move(Qt::RightButton, {390, 300});
    Move(Qt::RightButton, {380, 300});
    Release(Qt::RightButton, {380, 300});
    EXPECT_EQ(b.PicV->ViewX(), 370);
}

TEST_F(BoardKeys, MenuItemsVisibleAndEnabled)
{
    TTextBoard &b = MakeBoard();
    TVectLayer &L = b.PicV->Layer();
    QGuiApplication::clipboard()->clear();
    // Canvas menu, select-objects tool, nothing on the layer.
    ASSERT_EQ(b.PrepareContextMenu(), b.ObjectMenu2);
    EXPECT_FALSE(b.Crop1->isVisible());
    EXPECT_FALSE(b.Blur1->isVisible());
    EXPECT_FALSE(b.N3->isVisible());
    EXPECT_FALSE(b.Cut2->isEnabled());
    EXPECT_FALSE(b.Copy2->isEnabled());
    EXPECT_FALSE(b.Delete2->isEnabled());
    EXPECT_FALSE(b.Paste2->isEnabled());
    EXPECT_TRUE(b.Flatten1->isVisible());
    EXPECT_FALSE(b.Flatten1->isEnabled());
    EXPECT_FALSE(b.Flatten3->isVisible());
    // Select-canvas tool: crop and blur shown, enabled with a selection.
    b.ChooseTool(btSelectImage);
    b.PrepareContextMenu();
    EXPECT_TRUE(b.Crop1->isVisible());
    EXPECT_FALSE(b.Crop1->isEnabled());
    b.PicV->Select(5, 5, 50, 50);
    QGuiApplication::clipboard()->setImage(QImage(4, 4, QImage::Format_RGB32));
    b.PrepareContextMenu();
    EXPECT_TRUE(b.Crop1->isEnabled());
    EXPECT_TRUE(b.Blur1->isEnabled());
    EXPECT_TRUE(b.Cut2->isEnabled());
    EXPECT_TRUE(b.Paste2->isEnabled());
    // Two selected objects: still the canvas menu, with "合成" of the selection.
    b.ChooseTool(btSelectObject);
    const int first = AddObject(vokBOX);
    const int second = AddObject(vokELLIPSE);
    L.AddToSelection(first);
    ASSERT_EQ(b.PrepareContextMenu(), b.ObjectMenu2);
    EXPECT_FALSE(b.Flatten1->isVisible());
    EXPECT_TRUE(b.Flatten3->isVisible());
    // One object: the object menu by its place in the drawing order.
    L.UnselectAllObjects();
    L.AddToSelection(second);
    ASSERT_EQ(b.PrepareContextMenu(), b.ObjectMenu);
    EXPECT_FALSE(b.EditText1->isVisible());
    EXPECT_FALSE(b.ActualSize1->isVisible());
    EXPECT_FALSE(b.BringFront1->isEnabled());
    EXPECT_TRUE(b.SendBack1->isEnabled());
    EXPECT_TRUE(b.Paste1->isEnabled());
    L.UnselectAllObjects();
    L.AddToSelection(first);
    b.PrepareContextMenu();
    EXPECT_TRUE(b.BringFront1->isEnabled());
    EXPECT_FALSE(b.SendBack1->isEnabled());
    // A text shows "编辑文字"; a bitmap at another size "实际大小".
    AddObject(vokMEMO);
    b.PrepareContextMenu();
    EXPECT_TRUE(b.EditText1->isVisible());
    const int bmp = AddObject(vokBITMAP);
    TPxBitmap pic = Picture(40, 40);
    L.SetObjectBitmap(bmp, &pic);
    b.PrepareContextMenu();
    EXPECT_TRUE(b.ActualSize1->isVisible());
    EXPECT_TRUE(b.ActualSize1->isEnabled());
    b.ActualSize1Click();
    EXPECT_EQ(L.GetObjectWidth(bmp), 40);
    b.PrepareContextMenu();
    EXPECT_FALSE(b.ActualSize1->isEnabled());
    // Its drawing order: to the bottom and back to the top.
    b.SendBack1Click();
    EXPECT_EQ(L.GetObjectByOrder(0), bmp);
    b.BringFront1Click();
    EXPECT_EQ(L.GetObjectByOrder(L.ObjectCount() - 1), bmp);
}

} // namespace
