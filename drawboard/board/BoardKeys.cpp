// The drawing board's keys, mouse, zoom commands and context menus, over what the
// vector layer does by itself.
#include "drawboard/board/BoardUndo.h"
#include "drawboard/board/TextBoard.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "shell/MainPanel.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>

#include <cmath>

std::function<void(QMenu *menu, QPoint screen)> TTextBoard::PopupHook;

namespace {

constexpr Qt::KeyboardModifiers kShiftCtrlAlt = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;

Qt::KeyboardModifiers Mods(Qt::KeyboardModifiers shift) { return shift & kShiftCtrlAlt; }
bool CtrlAlone(Qt::KeyboardModifiers shift) { return Mods(shift) == Qt::ControlModifier; }
bool HandCursor(int c) { return c == 1225 || c == 1782; }

// The page of each shape tool (text, line, the rectangles, the ellipses, the rectangle
// highlighter); 0 for the other tools.
int ShapeToolPage(int tool)
{
    switch (tool) {
    case btText: return 1;
    case btLine: return 3;
    case btRectangle1: return 4;
    case btRectangle2: return 5;
    case btEllipse1: return 6;
    case btEllipse2: return 7;
    case btMarker: return 8;
    default: return 0;
    }
}

QAction *MenuItem(QMenu *menu, const char *name, const char *caption, const QKeySequence &keys = {})
{
    QAction *a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!keys.isEmpty()) {
        // Shown only: the board's keys run the commands.
        a->setShortcut(keys);
        a->setShortcutContext(Qt::WidgetShortcut);
        a->setShortcutVisibleInContextMenu(true);
    }
    return a;
}

} // namespace

// ---- Wiring ----------------------------------------------------------------------------

void TTextBoard::ConnectInput()
{
    // The board pans by itself (left drag on empty ground, right drag): the view's own
    // drag scrolling would move the picture twice.
    PicV->SetRightClickToDrag(false);
    if (PicV->MouseInteract() != miNone) {
        PicV->SetMouseInteract(miNone);
        PicV->SetVectorTool(128);
    }
    connect(PicV, &TPicView::OnKeyDown, this, [this](QKeyEvent *e) { PicVKeyDown(e); });
    connect(PicV, &TPicView::OnMouseDown, this, [this](QMouseEvent *e) { PicVMouseDown(e); });
    connect(PicV, &TPicVect::OnLayerMouseMove, this, [this](QMouseEvent *e) { PicVMouseMove(e); });
    connect(PicV, &TPicView::OnMouseUp, this, [this](QMouseEvent *e) { PicVMouseUp(e); });
    connect(PicV, &TPicView::OnDblClick, this, [this](QMouseEvent *e) { PicVDblClick(e); });
    connect(PicV, &TPicView::OnMouseWheelUp, this, [this](Qt::KeyboardModifiers s, QPoint p, bool *handled) {
        PicVMouseWheel(true, s, p);
        *handled = true;
    });
    connect(PicV, &TPicView::OnMouseWheelDown, this, [this](Qt::KeyboardModifiers s, QPoint p, bool *handled) {
        PicVMouseWheel(false, s, p);
        *handled = true;
    });
    connect(BntOriginalSize, &QToolButton::clicked, this, [this] { BntOriginalSizeClick(false); });
    connect(BntZoomIn, &QToolButton::clicked, this, [this] { BntZoomInClick(false); });
    connect(BntFit, &QToolButton::clicked, this, [this] { BntFitClick(); });
    connect(BntDelete, &QToolButton::clicked, this, [this] { BntDeleteClick(); });
    connect(BntExpandCanvas, &QToolButton::clicked, this, [this] { BntExpandCanvasClick(); });
    // The watermark button opens its file dialog instead of only choosing the tool.
    disconnect(BntWatermark, &QToolButton::clicked, this, nullptr);
    connect(BntWatermark, &QToolButton::clicked, this, [this] { BntWatermarkClick(); });
    BuildMenus();
    // The window sees keys before the control that has the focus.
    qApp->installEventFilter(this);
}

void TTextBoard::BuildMenus()
{
    ObjectMenu = new QMenu(this);
    ObjectMenu->setObjectName(QStringLiteral("ObjectMenu"));
    EditText1 = MenuItem(ObjectMenu, "EditText1", "编辑文字");
    ActualSize1 = MenuItem(ObjectMenu, "ActualSize1", "实际大小");
    ActualSize1->setVisible(false);
    BringFront1 = MenuItem(ObjectMenu, "BringFront1", "带到前面");
    SendBack1 = MenuItem(ObjectMenu, "SendBack1", "放到后面");
    ObjectMenu->addSeparator();
    Cut1 = MenuItem(ObjectMenu, "Cut1", "剪切", QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy1 = MenuItem(ObjectMenu, "Copy1", "复制", QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste1 = MenuItem(ObjectMenu, "Paste1", "粘贴", QKeySequence(Qt::CTRL | Qt::Key_V));
    Delete1 = MenuItem(ObjectMenu, "Delete1", "删除", QKeySequence(Qt::Key_Delete));
    ObjectMenu->addSeparator();
    Flatten2 = MenuItem(ObjectMenu, "Flatten2", "合成");

    ObjectMenu2 = new QMenu(this);
    ObjectMenu2->setObjectName(QStringLiteral("ObjectMenu2"));
    Crop1 = MenuItem(ObjectMenu2, "Crop1", "剪裁", QKeySequence(Qt::Key_X));
    Blur1 = MenuItem(ObjectMenu2, "Blur1", "模糊", QKeySequence(Qt::Key_O));
    N3 = ObjectMenu2->addSeparator();
    Cut2 = MenuItem(ObjectMenu2, "Cut2", "剪切", QKeySequence(Qt::CTRL | Qt::Key_X));
    Copy2 = MenuItem(ObjectMenu2, "Copy2", "复制", QKeySequence(Qt::CTRL | Qt::Key_C));
    Paste2 = MenuItem(ObjectMenu2, "Paste2", "粘贴", QKeySequence(Qt::CTRL | Qt::Key_V));
    Delete2 = MenuItem(ObjectMenu2, "Delete2", "删除", QKeySequence(Qt::Key_Delete));
    ObjectMenu2->addSeparator();
    Flatten1 = MenuItem(ObjectMenu2, "Flatten1", "全部合成", QKeySequence(Qt::CTRL | Qt::Key_F));
    Flatten3 = MenuItem(ObjectMenu2, "Flatten3", "合成");

    const auto on = [this](QAction *a, void (TTextBoard::*f)()) {
        connect(a, &QAction::triggered, this, [this, f] { (this->*f)(); });
    };
    on(EditText1, &TTextBoard::EditText1Click);
    on(ActualSize1, &TTextBoard::ActualSize1Click);
    on(BringFront1, &TTextBoard::BringFront1Click);
    on(SendBack1, &TTextBoard::SendBack1Click);
    for (QAction *a : {Cut1, Cut2})
        on(a, &TTextBoard::CutSelection);
    for (QAction *a : {Copy1, Copy2})
        on(a, &TTextBoard::CopySelection);
    for (QAction *a : {Paste1, Paste2})
        on(a, &TTextBoard::PasteFromClipboard);
    for (QAction *a : {Delete1, Delete2})
        on(a, &TTextBoard::BntDeleteClick);
    on(Flatten2, &TTextBoard::Flatten2Click);
    on(Crop1, &TTextBoard::Crop1Click);
    on(Blur1, &TTextBoard::Blur1Click);
    on(Flatten1, &TTextBoard::Flatten1Click);
    on(Flatten3, &TTextBoard::Flatten3Click);
}

bool TTextBoard::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible())
        return QDialog::eventFilter(watched, e);
    auto *w = static_cast<QWidget *>(watched);
    if (w->window() != this)
        return QDialog::eventFilter(watched, e);
    auto *k = static_cast<QKeyEvent *>(e);
    try {
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            // Before the focus chain sees it.
            if (!PicV->IsEditingText() &&
                TabKey(k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier)))
                return true;
            return QDialog::eventFilter(watched, e);
        }
        if (FormKeyDown(k->key(), k->modifiers()))
            return true;
    } catch (...) {
    }
    return QDialog::eventFilter(watched, e);
}

// ---- Keys ------------------------------------------------------------------------------

bool TTextBoard::FormKeyDown(int key, Qt::KeyboardModifiers shift)
{
    if (ChildDialogUp)
        return false;
    if (key == Qt::Key_F && CtrlAlone(shift)) {
        Flatten1Click();
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (PicV->IsEditingText())
            return false; // the edit ends itself
        EscapeKey();
        return true;
    }
    if ((key == Qt::Key_S || (StandAlone && key == Qt::Key_W)) && CtrlAlone(shift)) {
        BntOKClick();
        return true;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) {
        static const int tools[12] = {btSelectObject, btSelectImage, btText,  btLine,    btPolyline, btRectangle1,
                                      btRectangle2,   btEllipse1,    btEllipse2, btLMarker, btMarker,  btFloodFill};
        ChooseTool(tools[key - Qt::Key_F1]);
        return true;
    }
    return false;
}

bool TTextBoard::PicVKeyDown(QKeyEvent *e)
{
    try {
        if (PicV->IsEditingText())
            return false;
        const int key = e->key();
        const Qt::KeyboardModifiers shift = e->modifiers();
        const bool keypad = shift & Qt::KeypadModifier;
        TVectLayer &L = PicV->Layer();
        const bool ctrl = CtrlAlone(shift);
        switch (key) {
        case Qt::Key_A:
        case Qt::Key_D:
            if (ctrl && L.ObjectCount() > 0) {
                ChooseTool(btSelectObject);
                if (key == Qt::Key_A)
                    L.SelectAllObjects();
                else
                    L.UnselectAllObjects();
                L.Repaint();
                return true;
            }
            return false;
        case Qt::Key_Y:
            if (ctrl)
                BntRedoClick();
            return ctrl;
        case Qt::Key_Z:
            if (ctrl)
                BntUndoClick();
            return ctrl;
        case Qt::Key_C:
            if (ctrl)
                CopySelection();
            return ctrl;
        case Qt::Key_V:
            if (ctrl)
                PasteFromClipboard();
            return ctrl;
        case Qt::Key_X:
            if (ctrl)
                CutSelection();
            else if (Mods(shift) == Qt::NoModifier)
                Crop1Click();
            return true;
        case Qt::Key_O:
            if (Mods(shift) == Qt::NoModifier)
                Blur1Click();
            return true;
        case Qt::Key_Q:
            if (ctrl)
                BntExpandCanvasClick();
            return ctrl;
        case Qt::Key_Equal:
        case Qt::Key_Plus:
            if (PicV->Zoom() >= 100)
                BntZoomInClick(true);
            else
                BntOriginalSizeClick(true);
            return true;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            if (PicV->Zoom() > 100)
                BntOriginalSizeClick(true);
            else
                BntFitClick();
            return true;
        case Qt::Key_1:
        case Qt::Key_Space:
            if (PicV->Zoom() != 100)
                BntOriginalSizeClick(true);
            return true;
        case Qt::Key_Home:
            PicV->SetViewXY(0, 0);
            return true;
        case Qt::Key_End:
            // Keypad 1 with NumLock off arrives as End and acts as End.
            PicV->SetViewXY(1000000, 1000000);
            return true;
        case Qt::Key_Delete:
            BntDeleteClick();
            return true;
        case Qt::Key_Slash:
            BntOriginalSizeClick(true);
            return true;
        case Qt::Key_PageUp:
            PicV->SetViewY(PicV->ViewY() - 500);
            return true;
        case Qt::Key_PageDown:
            PicV->SetViewY(PicV->ViewY() + 500);
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            ArrowKey(key, shift);
            return true;
        case Qt::Key_P:
            if (Mods(shift) != (Qt::ControlModifier | Qt::ShiftModifier))
                return false;
            // The editor's screen colour picker (its result window tells the colour).
            if (auto *win = MainPanel ? qobject_cast<TMainWin *>(MainPanel->EditorWin.data()) : nullptr;
                win && win->EditorFrame) {
                BeginChildDialog();
                win->EditorFrame->TbItem14Click();
                EndChildDialog();
            }
            return true;
        default:
            (void)keypad;
            return false;
        }
    } catch (...) {
    }
    return false;
}

void TTextBoard::ArrowKey(int key, Qt::KeyboardModifiers shift)
{
    const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
    const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
    const Qt::KeyboardModifiers m = Mods(shift);
    const bool shiftHeld = m & Qt::ShiftModifier, ctrlHeld = m & Qt::ControlModifier;
    TVectLayer &L = PicV->Layer();
    if (!CanvasMode() || (!shiftHeld && !ctrlHeld)) {
        const int n = L.SelectionCount();
        if (m != Qt::NoModifier) {
            if (n == 0)
                return;
            if (ctrlHeld) {
                for (int k = 0; k < n; ++k)
                    L.MoveObject(L.GetSelectedObject(k), dx, dy);
            } else if (shiftHeld) {
                for (int k = 0; k < n; ++k) {
                    const int i = L.GetSelectedObject(k);
                    if (dx)
                        L.SetObjectWidth(i, std::max(1, L.GetObjectWidth(i) + dx));
                    if (dy)
                        L.SetObjectHeight(i, std::max(1, L.GetObjectHeight(i) + dy));
                }
            } else {
                return; // Alt alone
            }
            ObjectsChanged = true;
            L.Repaint();
        } else if (n > 0) {
            for (int k = 0; k < n; ++k)
                L.MoveObject(L.GetSelectedObject(k), dx, dy);
            ObjectsChanged = true;
            L.Repaint();
        } else {
            PicV->SetViewXY(PicV->ViewX() + 50 * dx, PicV->ViewY() + 50 * dy);
        }
        return;
    }
    // Canvas mode with Shift or Ctrl: the rectangle selection changes.
    const int w = PicV->ImageWidth(), h = PicV->ImageHeight();
    int x1 = PicV->SelX1(), y1 = PicV->SelY1(), x2 = PicV->SelX2(), y2 = PicV->SelY2();
    if (shiftHeld) {
        bool changed = true;
        if (key == Qt::Key_Up && y1 < y2)
            --y2;
        else if (key == Qt::Key_Down && y2 < h - 1)
            ++y2;
        else if (key == Qt::Key_Right && x2 < w - 1)
            ++x2;
        else if (key == Qt::Key_Left && x1 < x2)
            --x2;
        else
            changed = false;
        if (changed) {
            PicV->Select(x1, y1, x2 + 1, y2 + 1); // the view's end is exclusive
            return;
        }
    }
    if (ctrlHeld) {
        const bool can = (key == Qt::Key_Up && y1 > 0) || (key == Qt::Key_Down && y2 < h - 1) ||
                         (key == Qt::Key_Right && x2 < w - 1) || (key == Qt::Key_Left && x1 > 0);
        if (can)
            PicV->Select(x1 + dx, y1 + dy, x2 + dx + 1, y2 + dy + 1);
    }
}

bool TTextBoard::TabKey(bool shift)
{
    if (!MainPanel || !MainPanel->Store.TABJumpingInDraw)
        return false;
    int next = btSelectObject;
    if (!shift) {
        switch (CurrentTool) {
        case btSelectObject: next = btSelectImage; break;
        case btSelectImage: next = btText; break;
        case btText: next = btLine; break;
        default: next = btSelectObject; break;
        }
    } else {
        switch (CurrentTool) {
        case btSelectObject: next = btLine; break;
        case btLine: next = btText; break;
        case btText: next = btSelectImage; break;
        default: next = btSelectObject; break;
        }
    }
    ChooseTool(next);
    return true;
}

// ---- Zoom ------------------------------------------------------------------------------

double TTextBoard::FitZoom() const
{
    const int w = PicV->ImageWidth(), h = PicV->ImageHeight();
    const int cw = PicV->ClientWidth(), ch = PicV->ClientHeight();
    if (w <= 0 || h <= 0 || (w <= cw && h <= ch))
        return 100;
    return std::min(double(ch) / h, double(cw) / w) * 100;
}

void TTextBoard::SetZoomAt(bool atMouse, double z)
{
    if (z == PicV->Zoom())
        return;
    const QPoint p = PicV->viewport()->mapFromGlobal(QCursor::pos());
    if (atMouse && p.x() > 0 && p.x() < PicV->width() - 20 && p.y() > 0 && p.y() < PicV->height() - 20)
        PicV->ZoomAt(p.x(), p.y(), z);
    else
        PicV->ZoomAt(PicV->ClientWidth() / 2, PicV->ClientHeight() / 2, z);
}

QPoint TTextBoard::ObjectCentreScroll(int object, double zoom) const
{
    const TVectLayer &L = PicV->Layer();
    const double f = zoom / 100;
    const int x = int(std::lround(f * (L.GetObjectLeft(object) + L.GetObjectWidth(object) / 2))) -
                  PicV->ClientWidth() / 2;
    const int y = int(std::lround(f * (L.GetObjectTop(object) + L.GetObjectHeight(object) / 2))) -
                  PicV->ClientHeight() / 2;
    return {x, y};
}

void TTextBoard::BntOriginalSizeClick(bool atMouse)
{
    try {
        PicV->EndTextEdit();
        BntOriginalSize->setChecked(true);
        const TVectLayer &L = PicV->Layer();
        if (PicV->Zoom() > 100 || L.SelectionCount() != 1) {
            SetZoomAt(atMouse, 100);
        } else {
            TPicViewLock lock(*PicV);
            PicV->SetZoom(100);
            const QPoint s = ObjectCentreScroll(L.GetSelectedObject(0), 100);
            PicV->SetViewXY(s.x(), s.y());
        }
    } catch (...) {
    }
}

void TTextBoard::BntZoomInClick(bool atMouse)
{
    try {
        PicV->EndTextEdit();
        BntZoomIn->setChecked(true);
        const TVectLayer &L = PicV->Layer();
        if (L.SelectionCount() == 1) {
            TPicViewLock lock(*PicV);
            PicV->SetZoom(400);
            const QPoint s = ObjectCentreScroll(L.GetSelectedObject(0), 400);
            PicV->SetViewXY(s.x(), s.y());
        } else {
            SetZoomAt(atMouse, 400);
        }
    } catch (...) {
    }
}

void TTextBoard::BntFitClick()
{
    try {
        PicV->EndTextEdit();
        BntFit->setChecked(true);
        PicV->SetZoom(FitZoom());
    } catch (...) {
    }
}

void TTextBoard::PicVMouseWheel(bool up, Qt::KeyboardModifiers shift, QPoint)
{
    try {
        if (!(shift & Qt::ControlModifier)) {
            PicV->SetViewY(PicV->ViewY() + (up ? -100 : 100));
        } else if (!up) {
            if (PicV->Zoom() > 100)
                BntOriginalSizeClick(true);
            else
                BntFitClick();
        } else if (PicV->Zoom() >= 100) {
            BntZoomInClick(true);
        } else {
            BntOriginalSizeClick(true);
        }
    } catch (...) {
    }
}

// ---- Mouse -----------------------------------------------------------------------------

bool TTextBoard::CanvasMode() const { return BntSelectImage->isChecked() && PicV->Selected(); }

bool TTextBoard::IsShapeTool() const { return ShapeToolPage(CurrentTool) > 0; }

int TTextBoard::ToolPage() const { return ShapeToolPage(CurrentTool); }

void TTextBoard::SelectToolUnlessMatching(int object)
{
    if (object < 0)
        return;
    if (!(IsShapeTool() && ToolPage() == PageOfObject(object)))
        ChooseTool(btSelectObject);
}

void TTextBoard::PicVMouseDown(QMouseEvent *e)
{
    try {
        TVectLayer &L = PicV->Layer();
        const int X = int(e->position().x()), Y = int(e->position().y());
        const Qt::KeyboardModifiers m = Mods(e->modifiers());
        const bool ctrlShift = m & (Qt::ControlModifier | Qt::ShiftModifier);
        // 1.
        if (PicV->IsEditingText())
            PicV->EndTextEdit();
        // 2.
        double dist = -1;
        int hit = L.ObjectAtScreenPoint(X, Y, dist);
        const int grip = L.GripCodeAtPoint(X, Y);
        // 3.
        if (!(PicV->GetVectorTool() & 128) && !(hit >= 0 && dist == 0) && L.SelectionCount() > 0 && grip == 0)
            L.UnselectAllObjects();
        // 4.
        if (grip > 0 && grip != 3 && !BntSelectImage->isChecked() && !BntFloodFill->isChecked())
            hit = -1;
        // 5.
        const int p = (hit >= 0 && dist == 0) ? PageOfObject(hit) : -1;
        if (e->button() == Qt::MiddleButton)
            return;
        const QPoint bmp(PicV->XScr2Bmp(X), PicV->YScr2Bmp(Y));
        // 6.
        if (BntFloodFill->isChecked()) {
            if (hit < 0) {
                PicV->SetCursor(1238);
                if (e->button() == Qt::LeftButton)
                    FloodFillAtPoint(X, Y);
                else if (e->button() == Qt::RightButton)
                    PicV->SetCursor(1225);
            } else {
                ChooseTool(btSelectObject);
                L.UnselectAllObjects();
            }
        } else if (BntSelectImage->isChecked()) {
            // 7.
            if (!PicV->IsPointInsideSelection(bmp.x(), bmp.y()) || !PicV->Selected()) {
                if (hit < 0) {
                    PicV->SetCursor(e->button() == Qt::RightButton ? 1225 : 1780);
                } else {
                    ChooseTool(btSelectObject);
                    L.UnselectAllObjects();
                }
            }
        } else if (e->button() == Qt::LeftButton && IsShapeTool() && ToolPage() == p) {
            // 8.
            if (ctrlShift && !L.IsObjectSelected(hit) && L.SelectionCount() > 0) {
                ChooseTool(btSelectObject);
            } else {
                L.UnselectAllObjects();
                L.AddToSelection(hit);
            }
        }
        // 9.
        if (e->button() == Qt::RightButton) {
            if (hit < 0) {
                if (!BntFloodFill->isChecked() && !BntSelectImage->isChecked())
                    PicV->SetCursor(1225);
            } else if (!L.IsObjectSelected(hit)) {
                if (!ctrlShift) {
                    SelectToolUnlessMatching(hit);
                    L.UnselectAllObjects();
                    L.AddToSelection(hit);
                } else {
                    ChooseTool(btSelectObject);
                    L.AddToSelection(hit);
                }
            }
        }
        // 10.
        if (e->button() == Qt::LeftButton && PicV->GetVectorTool() == 128 && hit < 0 && PicV->Cursor() == crDefault)
            PicV->SetCursor(1225);
        // 11.
        DownPoint = PicV->viewport()->mapToGlobal(QPoint(X, Y));
        DownViewPos = QPoint(PicV->ViewX(), PicV->ViewY());
        L.Repaint();
    } catch (...) {
    }
}

void TTextBoard::PicVMouseMove(QMouseEvent *e)
{
    try {
        TVectLayer &L = PicV->Layer();
        const int X = int(e->position().x()), Y = int(e->position().y());
        // 1.
        QWidget *f = QApplication::focusWidget();
        if (!PicV->hasFocus() && !PicV->IsEditingText() && !qobject_cast<QAbstractSpinBox *>(f) &&
            !(f && qobject_cast<QAbstractSpinBox *>(f->parentWidget())))
            PicV->setFocus();
        const bool left = e->buttons() & Qt::LeftButton, right = e->buttons() & Qt::RightButton;
        const QPoint screen = PicV->viewport()->mapToGlobal(QPoint(X, Y));
        if (!left && !right) {
            // 2.
            DownPoint.reset();
            double dist = -1;
            const int hit = L.ObjectAtScreenPoint(X, Y, dist);
            const bool over = hit >= 0 && dist == 0;
            const QPoint bmp(PicV->XScr2Bmp(X), PicV->YScr2Bmp(Y));
            if (BntFloodFill->isChecked()) {
                PicV->SetCursor(over ? crDefault : 1238);
            } else if (BntSelectImage->isChecked()) {
                if (!(PicV->Selected() && PicV->IsPointInsideSelection(bmp.x(), bmp.y())))
                    PicV->SetCursor(over ? crDefault : 1780);
            } else if (IsShapeTool()) {
                if (over && PageOfObject(hit) == ToolPage()) {
                    if (!L.IsObjectSelected(hit))
                        PicV->SetCursor(crDefault);
                } else if (!over || !L.IsObjectSelected(hit)) {
                    PicV->SetCursor(1780);
                }
            } else if (HandCursor(PicV->Cursor())) {
                SetToolCursor();
            }
        } else if (left && DownPoint && PicV->GetVectorTool() == 128 && L.SelectionCount() == 0) {
            // 3.
            if (screen != *DownPoint)
                PicV->SetCursor(1782);
            const QPoint to = DownViewPos + (*DownPoint - screen);
            PicV->SetViewXY(to.x(), to.y());
            DownPoint = screen;
            DownViewPos = QPoint(PicV->ViewX(), PicV->ViewY());
        } else if (right && DownPoint) {
            // 4.
            if (screen != *DownPoint)
                PicV->SetCursor(1782);
            const QPoint to = DownViewPos + (*DownPoint - screen);
            PicV->SetViewXY(to.x(), to.y());
        } else if (left && DownPoint && HandCursor(PicV->Cursor())) {
            // A pressed hand over a picture that cannot pan (an object is selected).
            SetToolCursor();
        }
        // 5.
        if (PicV->Cursor() == 1238 && !BntFloodFill->isChecked())
            SetToolCursor();
    } catch (...) {
    }
}

void TTextBoard::PicVMouseUp(QMouseEvent *e)
{
    try {
        TVectLayer &L = PicV->Layer();
        const int X = int(e->position().x()), Y = int(e->position().y());
        // 1.
        const std::optional<QPoint> down = DownPoint;
        DownPoint.reset();
        const QPoint screen = PicV->viewport()->mapToGlobal(QPoint(X, Y));
        const bool near =
            down && std::abs(screen.x() - down->x()) <= 2 && std::abs(screen.y() - down->y()) <= 2;
        const Qt::KeyboardModifiers m = Mods(e->modifiers());
        const bool ctrlShift = m & (Qt::ControlModifier | Qt::ShiftModifier);
        if (e->button() == Qt::RightButton && near) {
            // 2.
            if (QMenu *menu = PrepareContextMenu()) {
                if (PopupHook)
                    PopupHook(menu, screen);
                else
                    menu->popup(screen);
            }
        } else if (e->button() == Qt::LeftButton && near) {
            // 3.
            const unsigned tools = PicV->GetVectorTool();
            if (tools != 128 && tools != 1024 && tools != 32 && tools != 0) {
                double dist = -1;
                int hit = L.ObjectAtScreenPoint(X, Y, dist);
                const int grip = L.GripCodeAtPoint(X, Y);
                if (grip > 0 && grip != 3)
                    hit = -1;
                if (hit >= 0 && dist == 0 && !L.IsObjectSelected(hit)) {
                    if (ctrlShift) {
                        ChooseTool(btSelectObject);
                    } else {
                        SelectToolUnlessMatching(hit);
                        L.UnselectAllObjects();
                    }
                    L.AddToSelection(hit);
                    L.Repaint();
                }
            }
        }
        // 4.
        if (HandCursor(PicV->Cursor()))
            SetToolCursor();
    } catch (...) {
    }
}

void TTextBoard::PicVDblClick(QMouseEvent *e)
{
    try {
        if (CanvasMode() && PicV->IsMouseInSelection(e->position().toPoint()))
            Crop1Click();
    } catch (...) {
    }
}

QMenu *TTextBoard::PrepareContextMenu()
{
    TVectLayer &L = PicV->Layer();
    const bool canPaste = ClipboardHasImage() || TVectLayer::ClipboardHasObjects();
    if (SelectedObjectPage() == 0) {
        const bool canvasTool = BntSelectImage->isChecked();
        const bool canvas = CanvasMode();
        Crop1->setVisible(canvasTool);
        Crop1->setEnabled(canvas);
        Blur1->setVisible(canvasTool);
        N3->setVisible(canvasTool);
        Blur1->setEnabled(canvas);
        const bool some = PicV->Selected() || L.SelectionCount() > 0;
        for (QAction *a : {Cut2, Copy2, Delete2})
            a->setEnabled(some);
        Paste2->setEnabled(canPaste);
        Flatten1->setVisible(L.SelectionCount() == 0);
        Flatten1->setEnabled(L.ObjectCount() > 0);
        Flatten3->setVisible(!Flatten1->isVisible());
        return ObjectMenu2;
    }
    const int object = L.GetSelectedObject(0);
    const auto &order = L.DrawOrder();
    const auto at = std::find(order.begin(), order.end(), object);
    if (at == order.end())
        return nullptr;
    const int n = int(at - order.begin());
    const int page = SelectedObjectPage();
    EditText1->setVisible(page == 1 && !PicV->IsEditingText());
    const TPxVObject *o = L.Obj(object);
    const bool bitmapObject = o && o->Kind == vokBITMAP && !o->HighlightLayer;
    ActualSize1->setVisible(bitmapObject);
    const TPxBitmap *b = bitmapObject ? L.GetObjectBitmap(object) : nullptr;
    ActualSize1->setEnabled(b && !b->Empty() &&
                            (b->Width() != L.GetObjectWidth(object) || b->Height() != L.GetObjectHeight(object)));
    Paste1->setEnabled(canPaste);
    BringFront1->setEnabled(n < L.ObjectCount() - 1);
    SendBack1->setEnabled(n > 0);
    return ObjectMenu;
}
