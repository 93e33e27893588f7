// How the editor's view answers the keyboard, the wheel and the mouse, and the selection
// modes of the SelectMode drop-down with their cursors and selection styles.

#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/ProgramSettings.h"

#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include <cmath>
#include <cstdlib>

TimgFrame::TPopupFunc TimgFrame::PopupHook;

namespace {

// Cursor numbers of the panel's cursor table.
constexpr int crMyOpenHand = 1225;
constexpr int crMyFreehand = 1231;
constexpr int crMyCross = 1780;
constexpr int crMyCloseHand = 1782;

constexpr Qt::KeyboardModifiers kShiftStates = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

unsigned MouseModeOf(int selectMode)
{
    switch (selectMode) {
    case 0: return miScroll;
    case 1: return miSelect;
    case 2: return miSelectCircle;
    case 3: return miSelectPolygon;
    default: return miNone;
    }
}

const char *SelectModeCaption(int selectMode)
{
    switch (selectMode) {
    case 0: return "平移 / 滚动";
    case 1: return "矩形";
    case 2: return "圆形";
    default: return "手绘";
    }
}

} // namespace

// ---- Keys ----------------------------------------------------------------------------

void TimgFrame::PicKeyDown(int key, Qt::KeyboardModifiers shift)
{
    try {
        const Qt::KeyboardModifiers mods = shift & kShiftStates;
        const bool keypad = shift.testFlag(Qt::KeypadModifier);
        // 1. Alt+Left/Right step through the recent files and never scroll.
        if (mods.testFlag(Qt::AltModifier) && (key == Qt::Key_Right || key == Qt::Key_Left)) {
            if (OpenRecentFileStep)
                OpenRecentFileStep(key == Qt::Key_Right ? 2 : 3);
            return;
        }
        // 2.
        if (key == Qt::Key_Home)
            Pic->SetViewXY(0, 0);
        else if (key == Qt::Key_End)
            Pic->SetViewXY(1000000, 1000000);
        // 3.
        if (key == Qt::Key_Equal || key == Qt::Key_Plus)
            ZoomIn(true);
        else if (key == Qt::Key_Minus)
            ZoomOut(true);
        // 4.
        if (key == Qt::Key_0)
            ZoomToFit();
        else if (key == Qt::Key_Slash)
            MenuActualSizeClick();
        else if (key == Qt::Key_Asterisk && (keypad || mods == Qt::ShiftModifier))
            ZoomToFit();
        // 5.
        if (key == Qt::Key_S && mods == Qt::AltModifier)
            DiscardPendingKeys();
        // 6.
        if (key == Qt::Key_Space) {
            if (Pic->Zoom() != 100)
                ZoomAboutPoint(true, 100);
            else
                ZoomToFit();
        }
        // 7.
        if (key == Qt::Key_PageUp)
            Pic->SetViewY(Pic->ViewY() - 500);
        else if (key == Qt::Key_PageDown)
            Pic->SetViewY(Pic->ViewY() + 500);
        // 8.
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
            const int dx = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
            const int dy = key == Qt::Key_Up ? -1 : key == Qt::Key_Down ? 1 : 0;
            if (mods == Qt::NoModifier) {
                Pic->SetViewXY(Pic->ViewX() + 60 * dx, Pic->ViewY() + 60 * dy);
            } else if (mods == Qt::AltModifier) {
                const int step = int(std::nearbyint(Pic->Zoom() / 100));
                Pic->SetViewXY(Pic->ViewX() + step * dx, Pic->ViewY() + step * dy);
            } else if (Pic->Selected()) {
                int x1 = Pic->SelX1(), y1 = Pic->SelY1(), x2 = Pic->SelX2(), y2 = Pic->SelY2();
                const int lastX = Pic->ImageWidth() - 1, lastY = Pic->ImageHeight() - 1;
                bool done = false;
                if (mods.testFlag(Qt::ShiftModifier)) {
                    if (dy < 0 && y2 > y1) {
                        --y2;
                        done = true;
                    } else if (dy > 0 && y2 < lastY) {
                        ++y2;
                        done = true;
                    } else if (dx < 0 && x2 > x1) {
                        --x2;
                        done = true;
                    } else if (dx > 0 && x2 < lastX) {
                        ++x2;
                        done = true;
                    }
                }
                if (!done && mods.testFlag(Qt::ControlModifier)) {
                    if ((dy < 0 && y1 > 0) || (dy > 0 && y2 < lastY) || (dx < 0 && x1 > 0) || (dx > 0 && x2 < lastX)) {
                        x1 += dx;
                        x2 += dx;
                        y1 += dy;
                        y2 += dy;
                        done = true;
                    }
                }
                if (done) {
                    TPicViewLock lock(*Pic);
                    Pic->Select(x1, y1, x2 + 1, y2 + 1);
                }
            }
        }
        // 9. Holding Ctrl or Shift selects for a moment in pan mode.
        if ((key == Qt::Key_Control || key == Qt::Key_Shift) && Settings().SelectMode == 0 &&
            !(Pic->MouseInteract() & miSelect)) {
            Pic->SetMouseInteract(miSelect);
            UpdateSelectionStyle();
            SetViewCursor(crMyCross);
        }
        // 10.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Pic->Selected())
            BntCropClick();
        // 11.
        if (key == Qt::Key_U && mods.testFlag(Qt::ControlModifier))
            MenuSBClick();
    } catch (...) {
    }
}

void TimgFrame::PicKeyUp(int key)
{
    try {
        if (key == Qt::Key_Control || key == Qt::Key_Shift) {
            ApplySelectMode();
            UpdateViewCursor();
        }
    } catch (...) {
    }
}

// ---- Wheel ---------------------------------------------------------------------------

void TimgFrame::PicMouseWheelDown(Qt::KeyboardModifiers shift, bool *handled)
{
    try {
        const bool zoom = shift.testFlag(Qt::ShiftModifier) ||
                          (Settings().MouseWheelZoom != shift.testFlag(Qt::ControlModifier));
        if (zoom)
            ZoomOut(true);
        else
            Pic->SetViewY(Pic->ViewY() + 100);
    } catch (...) {
    }
    if (handled)
        *handled = true;
}

void TimgFrame::PicMouseWheelUp(Qt::KeyboardModifiers shift, bool *handled)
{
    try {
        const bool zoom = shift.testFlag(Qt::ShiftModifier) ||
                          (Settings().MouseWheelZoom != shift.testFlag(Qt::ControlModifier));
        if (zoom)
            ZoomIn(true);
        else
            Pic->SetViewY(Pic->ViewY() - 100);
    } catch (...) {
    }
    if (handled)
        *handled = true;
}

// ---- Mouse ---------------------------------------------------------------------------

bool TimgFrame::CursorInSelection(QPoint cursor) const
{
    try {
        if (!Pic->Selected())
            return false;
        const QPoint c = Pic->viewport()->mapFromGlobal(cursor);
        const int bx = Pic->XScr2Bmp(c.x()), by = Pic->YScr2Bmp(c.y());
        return bx >= Pic->SelX1() && bx <= Pic->SelX2() && by >= Pic->SelY1() && by <= Pic->SelY2();
    } catch (...) {
        return false;
    }
}

void TimgFrame::PicMouseDown(Qt::MouseButton button, QPoint cursor)
{
    try {
        PressPoint = cursor;
        if (button == Qt::RightButton) {
            DragStart = cursor;
            DragViewOrigin = QPoint(Pic->ViewX(), Pic->ViewY());
            if (!CursorInSelection(cursor))
                SetViewCursor(crMyOpenHand);
        }
        PolygonPointsAtPress = Pic->PolySelCount();
        ButtonDown = true;
    } catch (...) {
    }
}

void TimgFrame::PicMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, QPoint cursor)
{
    try {
        if (!(buttons & (Qt::LeftButton | Qt::RightButton))) {
            ButtonDown = false;
            DragStart = DragViewOrigin = QPoint(kNoDrag, kNoDrag);
        }
        if (Owner_ && Owner_->isActiveWindow() && !Pic->hasFocus())
            Pic->setFocus();
        if (DragStart.x() != kNoDrag) {
            // The picture follows the mouse.
            Pic->SetViewXY(DragViewOrigin.x() + DragStart.x() - cursor.x(), DragViewOrigin.y() + DragStart.y() - cursor.y());
            if (cursor != DragStart)
                SetViewCursor(crMyCloseHand);
        }
        if (buttons == Qt::NoButton && !(shift & kShiftStates) &&
            Pic->MouseInteract() != MouseModeOf(Settings().SelectMode))
            ApplySelectMode();
        UpdateViewCursor();
    } catch (...) {
    }
}

void TimgFrame::PicMouseUp(Qt::MouseButton button, QPoint cursor)
{
    try {
        ButtonDown = false;
        const QPoint start = DragStart;
        DragStart = DragViewOrigin = QPoint(kNoDrag, kNoDrag);
        if (button == Qt::RightButton) {
            UpdateViewCursor();
            if (start.x() != kNoDrag && std::abs(cursor.x() - start.x()) <= 2 && std::abs(cursor.y() - start.y()) <= 2)
                ShowPopup(CursorInSelection(cursor) ? SelectionPopUpMenu : PopupMenu1, cursor);
        } else if (button == Qt::LeftButton && (Pic->MouseInteract() & miSelectPolygon)) {
            // A click after a finished freehand selection starts afresh.
            if (Pic->PolySelCount() == 1 && PolygonPointsAtPress > 1)
                Pic->Deselect();
        }
        PressPoint = QPoint(-1, -1);
    } catch (...) {
    }
}

void TimgFrame::PicDblClick(QPoint cursor)
{
    try {
        if (Pic->Selected() && !Pic->SelectionMaskEmpty() && CursorInSelection(cursor))
            BntCropClick();
    } catch (...) {
    }
}

void TimgFrame::ShowPopup(QMenu *menu, QPoint at)
{
    if (!menu)
        return;
    if (PopupHook)
        PopupHook(menu, at);
    else
        menu->popup(at);
}

// ---- Cursors and selection modes -----------------------------------------------------

void TimgFrame::SetViewCursor(int cursor)
{
    if (Pic->Cursor() != cursor)
        Pic->SetCursor(cursor);
}

void TimgFrame::UpdateViewCursor()
{
    if (ButtonDown)
        return;
    const unsigned m = Pic->MouseInteract();
    if (m & miScroll)
        SetViewCursor(GetFillZoom(Pic, ScrollBarHeight, ScrollBarWidth) + 0.00001 >= Pic->Zoom() ? crDefault : crMyOpenHand);
    else if (m & (miSelect | miSelectCircle))
        SetViewCursor(crMyCross);
    else if (m & miSelectPolygon)
        SetViewCursor(crMyFreehand);
}

void TimgFrame::ApplySelectMode()
{
    const int mode = Settings().SelectMode;
    if (mode >= 0 && mode <= 3) {
        Pic->SetMouseInteract(MouseModeOf(mode));
        UpdateSelectionStyle();
        if (SelectMode) {
            SelectMode->setText(QString::fromUtf8(SelectModeCaption(mode)));
            SelectMode->setProperty("blcImageIndex", 13 + mode);
        }
    } else if (SelectMode) {
        SelectMode->setProperty("blcImageIndex", 13 + mode);
    }
    UpdateViewCursor();
}

void TimgFrame::UpdateSelectionStyle()
{
    const bool selecting = Pic->MouseInteract() & miAnySelect;
    if (selecting && !Pic->SelectionAnimated()) {
        Pic->SetSelectionAnimated(true);
        Pic->SetSelectionGrips(Qt::black, Qt::white, 5, true);
    } else if (!selecting && Pic->SelectionAnimated()) {
        Pic->SetSelectionAnimated(false);
        Pic->SetSelectionGrips(QColor(128, 128, 128), QColor(128, 128, 128), 1, true);
    }
}

void TimgFrame::PanModeClick()
{
    Settings().SelectMode = 0;
    ApplySelectMode();
}

void TimgFrame::RectangleModeClick()
{
    Settings().SelectMode = 1;
    ApplySelectMode();
}

void TimgFrame::CircleModeClick()
{
    Settings().SelectMode = 2;
    ApplySelectMode();
}

void TimgFrame::FreehandModeClick()
{
    Settings().SelectMode = 3;
    ApplySelectMode();
}
