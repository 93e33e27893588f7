// How the editor's view answers keys, the wheel and the mouse, and its selection modes.

#include "EditorFixture.h"

#include <QMenu>
#include <QMouseEvent>

namespace {

class KeysMouse : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        TimgFrame::PopupHook = [this](QMenu *m, QPoint) { Popups.push_back(m); };
    }
    void TearDown() override
    {
        TimgFrame::PopupHook = nullptr;
        EditorFixture::TearDown();
    }
    QPoint Global(QPoint client) const { return Frame->Pic->viewport()->mapToGlobal(client); }
    // A mouse event sent to the view as the desktop would send it.
    void Mouse(QEvent::Type type, QPoint client, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(client), QPointF(Global(client)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Frame->Pic->viewport(), &e);
    }
    std::vector<QMenu *> Popups;
};

struct TArrowCase {
    const char *Name;
    QRect Sel; // inclusive corners as the view keeps them
    int Key;
    Qt::KeyboardModifiers Mods;
    QRect Want;
};

TEST_F(KeysMouse, ArrowsWithModifiersResizeOrMoveTheSelectionWithinThePicture)
{
    // The picture is 20 x 10: last column 19, last row 9.
    const Qt::KeyboardModifiers C = Qt::ControlModifier, S = Qt::ShiftModifier, A = Qt::AltModifier;
    const TArrowCase cases[] = {
        {"Ctrl+Up at the top", QRect(QPoint(2, 0), QPoint(5, 3)), Qt::Key_Up, C, QRect(QPoint(2, 0), QPoint(5, 3))},
        {"Ctrl+Up", QRect(QPoint(2, 1), QPoint(5, 3)), Qt::Key_Up, C, QRect(QPoint(2, 0), QPoint(5, 2))},
        {"Ctrl+Down at the bottom", QRect(QPoint(2, 4), QPoint(5, 9)), Qt::Key_Down, C, QRect(QPoint(2, 4), QPoint(5, 9))},
        {"Ctrl+Left at column 0", QRect(QPoint(0, 4), QPoint(5, 6)), Qt::Key_Left, C, QRect(QPoint(0, 4), QPoint(5, 6))},
        {"Ctrl+Right", QRect(QPoint(3, 4), QPoint(5, 6)), Qt::Key_Right, C, QRect(QPoint(4, 4), QPoint(6, 6))},
        {"Shift+Up on one row", QRect(QPoint(2, 5), QPoint(5, 5)), Qt::Key_Up, S, QRect(QPoint(2, 5), QPoint(5, 5))},
        {"Ctrl+Shift+Up on one row moves", QRect(QPoint(2, 5), QPoint(5, 5)), Qt::Key_Up, C | S,
         QRect(QPoint(2, 4), QPoint(5, 4))},
        {"Shift+Up shortens", QRect(QPoint(2, 2), QPoint(5, 5)), Qt::Key_Up, S, QRect(QPoint(2, 2), QPoint(5, 4))},
        {"Shift+Down grows", QRect(QPoint(2, 2), QPoint(5, 5)), Qt::Key_Down, S, QRect(QPoint(2, 2), QPoint(5, 6))},
        {"Shift+Down at the last row", QRect(QPoint(2, 2), QPoint(5, 9)), Qt::Key_Down, S, QRect(QPoint(2, 2), QPoint(5, 9))},
        {"Shift+Left on one column", QRect(QPoint(4, 2), QPoint(4, 5)), Qt::Key_Left, S, QRect(QPoint(4, 2), QPoint(4, 5))},
        {"Shift+Right grows", QRect(QPoint(4, 2), QPoint(6, 5)), Qt::Key_Right, S, QRect(QPoint(4, 2), QPoint(7, 5))},
        {"Ctrl+Shift+Right at the last column", QRect(QPoint(10, 2), QPoint(19, 5)), Qt::Key_Right, C | S,
         QRect(QPoint(10, 2), QPoint(19, 5))},
        {"Ctrl+Alt+Down moves", QRect(QPoint(2, 2), QPoint(5, 5)), Qt::Key_Down, C | A, QRect(QPoint(2, 3), QPoint(5, 6))},
    };
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(20, 10));
    for (const TArrowCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Frame->Pic->Select(c.Sel.left(), c.Sel.top(), c.Sel.right() + 1, c.Sel.bottom() + 1);
        Frame->PicKeyDown(c.Key, c.Mods);
        ASSERT_TRUE(Frame->Pic->Selected());
        EXPECT_EQ(QRect(QPoint(Frame->Pic->SelX1(), Frame->Pic->SelY1()), QPoint(Frame->Pic->SelX2(), Frame->Pic->SelY2())),
                  c.Want);
    }
    // Without a selection these states do nothing.
    Frame->Pic->Deselect();
    Frame->PicKeyDown(Qt::Key_Down, C);
    EXPECT_FALSE(Frame->Pic->Selected());
}

TEST_F(KeysMouse, ArrowsScrollAndAltStepsThroughRecentFiles)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(3000, 3000));
    Frame->Pic->SetViewXY(500, 500);
    std::vector<int> steps;
    Frame->OpenRecentFileStep = [&](int s) { steps.push_back(s); };
    Frame->PicKeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_EQ(Frame->Pic->ViewX(), 560);
    Frame->PicKeyDown(Qt::Key_Up, Qt::NoModifier);
    EXPECT_EQ(Frame->Pic->ViewY(), 440);
    // Alt+Left/Right never scroll.
    Frame->PicKeyDown(Qt::Key_Right, Qt::AltModifier);
    Frame->PicKeyDown(Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Frame->Pic->ViewX(), 560);
    EXPECT_EQ(steps, (std::vector<int>{2, 3}));
    // Alt+Down: one picture pixel at the zoom.
    Frame->Pic->SetZoom(300);
    const int y = Frame->Pic->ViewY();
    Frame->PicKeyDown(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(Frame->Pic->ViewY(), y + 3);
    Frame->PicKeyDown(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(Frame->Pic->ViewY(), y + 503);
    Frame->PicKeyDown(Qt::Key_Home, Qt::NoModifier);
    EXPECT_EQ(Frame->Pic->ViewX() + Frame->Pic->ViewY(), 0);
    Frame->PicKeyDown(Qt::Key_End, Qt::NoModifier);
    EXPECT_EQ(Frame->Pic->ViewX(), Frame->Pic->MaxViewX());
    EXPECT_EQ(Frame->Pic->ViewY(), Frame->Pic->MaxViewY());
}

TEST_F(KeysMouse, ZoomKeys)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(3000, 2000));
    struct Case {
        int Key;
        Qt::KeyboardModifiers Mods;
        double From;
        const char *Want; // "in", "out", "fit", "100", "same"
    };
    const Case cases[] = {
        {Qt::Key_Equal, Qt::NoModifier, 100, "in"},
        {Qt::Key_Plus, Qt::ShiftModifier, 100, "in"},
        {Qt::Key_Minus, Qt::NoModifier, 100, "out"},
        {Qt::Key_0, Qt::NoModifier, 300, "fit"},
        {Qt::Key_0, Qt::KeypadModifier, 300, "fit"},
        {Qt::Key_Slash, Qt::KeypadModifier, 300, "100"},
        {Qt::Key_Asterisk, Qt::KeypadModifier, 300, "fit"},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 300, "fit"},
        {Qt::Key_Asterisk, Qt::ShiftModifier | Qt::ControlModifier, 300, "same"},
        {Qt::Key_Space, Qt::NoModifier, 300, "100"},
        {Qt::Key_Space, Qt::NoModifier, 100, "fit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Key);
        Frame->Pic->SetZoom(c.From);
        Frame->PicKeyDown(c.Key, c.Mods);
        const double z = Frame->Pic->Zoom();
        const std::string w = c.Want;
        if (w == "in")
            EXPECT_GT(z, c.From);
        else if (w == "out")
            EXPECT_LT(z, c.From);
        else if (w == "fit")
            EXPECT_DOUBLE_EQ(z, Frame->GetFitZoom());
        else if (w == "100")
            EXPECT_DOUBLE_EQ(z, 100);
        else
            EXPECT_DOUBLE_EQ(z, c.From);
    }
}

TEST_F(KeysMouse, WheelMatrix)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(3000, 3000));
    struct Case {
        bool WheelZoom;
        Qt::KeyboardModifiers Mods;
        bool Zooms;
    };
    const Case cases[] = {
        {true, Qt::NoModifier, true},   {true, Qt::ControlModifier, false}, {true, Qt::ShiftModifier, true},
        {false, Qt::NoModifier, false}, {false, Qt::ControlModifier, true}, {false, Qt::ShiftModifier, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.WheelZoom) + " " + std::to_string(int(c.Mods)));
        Settings.MouseWheelZoom = c.WheelZoom;
        for (bool up : {false, true}) {
            Frame->Pic->SetZoom(100);
            Frame->Pic->SetViewXY(400, 400);
            bool handled = false;
            if (up)
                Frame->PicMouseWheelUp(c.Mods, &handled);
            else
                Frame->PicMouseWheelDown(c.Mods, &handled);
            EXPECT_TRUE(handled);
            if (c.Zooms) {
                EXPECT_NE(Frame->Pic->Zoom(), 100);
                EXPECT_EQ(Frame->Pic->Zoom() > 100, up);
            } else {
                EXPECT_DOUBLE_EQ(Frame->Pic->Zoom(), 100);
                EXPECT_EQ(Frame->Pic->ViewY(), up ? 300 : 500);
            }
        }
    }
}

TEST_F(KeysMouse, ARightClickWithinTwoPixelsOpensAMenuAndFurtherOnlyPans)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(3000, 3000));
    Frame->Pic->SetViewXY(0, 0);
    Frame->Pic->Select(10, 10, 100, 100);
    struct Case {
        QPoint Press, Release;
        QMenu *Want;
    };
    const Case cases[] = {
        {QPoint(50, 50), QPoint(52, 52), Frame->SelectionPopUpMenu},
        {QPoint(50, 50), QPoint(48, 50), Frame->SelectionPopUpMenu},
        {QPoint(300, 300), QPoint(302, 298), Frame->PopupMenu1},
        {QPoint(300, 300), QPoint(303, 300), nullptr},
        {QPoint(50, 50), QPoint(50, 53), nullptr},
    };
    for (const Case &c : cases) {
        Popups.clear();
        Frame->Pic->SetViewXY(0, 0);
        Frame->PicMouseDown(Qt::RightButton, Global(c.Press));
        Frame->PicMouseMove(Qt::RightButton, Qt::NoModifier, Global(c.Release));
        Frame->PicMouseUp(Qt::RightButton, Global(c.Release));
        if (c.Want) {
            ASSERT_EQ(Popups.size(), 1u);
            EXPECT_EQ(Popups[0], c.Want);
        } else {
            EXPECT_TRUE(Popups.empty());
        }
    }
    // The drag pans: the picture follows the mouse.
    Frame->Pic->SetViewXY(200, 200);
    Frame->PicMouseDown(Qt::RightButton, Global(QPoint(300, 300)));
    Frame->PicMouseMove(Qt::RightButton, Qt::NoModifier, Global(QPoint(250, 280)));
    EXPECT_EQ(Frame->Pic->ViewX(), 250);
    EXPECT_EQ(Frame->Pic->ViewY(), 220);
    EXPECT_EQ(Frame->Pic->Cursor(), 1782);
    Frame->PicMouseUp(Qt::RightButton, Global(QPoint(250, 280)));
    // Without a selection the image menu opens.
    Frame->Pic->Deselect();
    Popups.clear();
    Frame->PicMouseDown(Qt::RightButton, Global(QPoint(50, 50)));
    Frame->PicMouseUp(Qt::RightButton, Global(QPoint(50, 50)));
    ASSERT_EQ(Popups.size(), 1u);
    EXPECT_EQ(Popups[0], Frame->PopupMenu1);
}

TEST_F(KeysMouse, SelectionModesSetCursorsAndStyles)
{
    ShowAt(800, 600);
    struct Case {
        int Mode;
        unsigned Interact;
        const char *Caption;
        int Cursor; // -1: depends on the picture
        bool Animated;
        int Grip;
    };
    const Case cases[] = {
        {1, miSelect, "矩形", 1780, true, 5},
        {2, miSelectCircle, "圆形", 1780, true, 5},
        {3, miSelectPolygon, "手绘", 1231, true, 5},
        {0, miScroll, "平移 / 滚动", -1, false, 1},
    };
    Frame->Pic->SetBitmap(Picture(3000, 3000));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Mode);
        Settings.SelectMode = c.Mode;
        Frame->ApplySelectMode();
        EXPECT_EQ(Frame->Pic->MouseInteract(), c.Interact);
        EXPECT_EQ(Frame->SelectMode->text(), QString::fromUtf8(c.Caption));
        if (c.Cursor >= 0) {
            EXPECT_EQ(Frame->Pic->Cursor(), c.Cursor);
        }
        EXPECT_EQ(Frame->Pic->SelectionAnimated(), c.Animated);
        EXPECT_EQ(Frame->Pic->GripSize(), c.Grip);
        EXPECT_EQ(Frame->Pic->GripFill(), c.Animated ? QColor(Qt::white) : QColor(128, 128, 128));
    }
    // Pan mode: the hand over a picture larger than the window, the arrow when it fits.
    EXPECT_EQ(Frame->Pic->Cursor(), 1225);
    Frame->Pic->SetBitmap(Picture(100, 80));
    Frame->UpdateViewCursor();
    EXPECT_EQ(Frame->Pic->Cursor(), crDefault);
    // Holding Ctrl or Shift selects for the moment.
    for (int key : {int(Qt::Key_Control), int(Qt::Key_Shift)}) {
        Frame->PicKeyDown(key, Qt::NoModifier);
        EXPECT_EQ(Frame->Pic->MouseInteract(), unsigned(miSelect));
        EXPECT_EQ(Frame->Pic->Cursor(), 1780);
        EXPECT_TRUE(Frame->Pic->SelectionAnimated());
        Frame->PicKeyUp(key);
        EXPECT_EQ(Frame->Pic->MouseInteract(), unsigned(miScroll));
        EXPECT_FALSE(Frame->Pic->SelectionAnimated());
    }
    // A button-less move notices a mode left behind.
    Frame->Pic->SetMouseInteract(miSelect);
    Frame->PicMouseMove(Qt::NoButton, Qt::NoModifier, Global(QPoint(10, 10)));
    EXPECT_EQ(Frame->Pic->MouseInteract(), unsigned(miScroll));
    // The choice is a setting.
    Frame->CircleModeClick();
    EXPECT_EQ(Settings.SelectMode, 2);
}

TEST_F(KeysMouse, AClickAfterAFinishedFreehandSelectionClearsIt)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(400, 300));
    Frame->FreehandModeClick();
    auto at = [this](int bx, int by) { return QPoint(Frame->Pic->XBmp2Scr(bx), Frame->Pic->YBmp2Scr(by)); };
    Mouse(QEvent::MouseButtonPress, at(20, 20), Qt::LeftButton, Qt::LeftButton);
    for (QPoint p : {at(80, 20), at(80, 80), at(20, 80)})
        Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at(20, 80), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(Frame->Pic->Selected());
    ASSERT_TRUE(Frame->Pic->PolySelFinished());
    Mouse(QEvent::MouseButtonPress, at(200, 200), Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at(200, 200), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(Frame->Pic->Selected());
    EXPECT_EQ(Frame->Pic->PolySelCount(), 0);
}

TEST_F(KeysMouse, ADoubleClickInsideTheSelectionAndEnterCrop)
{
    ShowAt(800, 600);
    Frame->Pic->SetBitmap(Picture(400, 300));
    Frame->Pic->SetZoom(100);
    Frame->Pic->Select(10, 10, 110, 60);
    const QPoint outside(Frame->Pic->XBmp2Scr(200), Frame->Pic->YBmp2Scr(200));
    Mouse(QEvent::MouseButtonDblClick, outside, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 400);
    const QPoint inside(Frame->Pic->XBmp2Scr(50), Frame->Pic->YBmp2Scr(30));
    Mouse(QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 100);
    EXPECT_EQ(Frame->Pic->ImageHeight(), 50);

    Frame->Pic->Select(0, 0, 20, 10);
    Frame->PicKeyDown(Qt::Key_Return, Qt::NoModifier);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 20);
    // Enter without a selection asks nothing and changes nothing.
    Frame->PicKeyDown(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Frame->Pic->ImageWidth(), 20);
    EXPECT_TRUE(Asked.empty());
}

} // namespace
