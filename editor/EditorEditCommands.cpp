// The editor's edit commands: undo and redo, the clipboard, delete and crop, the
// selection commands, quarter turns and flips, and the size, canvas and rotate dialogs.

#include "drawboard/board/TextBoard.h"
#include "editor/EditorFileCommands.h"
#include "editor/ExpandCanvas.h"
#include "editor/ImgFrame.h"
#include "editor/MainWin.h"
#include "editor/ResizeImage.h"
#include "editor/RotateAnyDegree.h"
#include "editor/SelectionSize.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/Geometry.h"
#include "view/PicView.h"
#include "shell/KorvexUtils.h"
#include "shell/MainPanel.h"
#include "shell/ProgramSettings.h"

#include <QClipboard>
#include <QColorDialog>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>

TimgFrame::TDialogFunc TimgFrame::DialogHook;
TimgFrame::TColorFunc TimgFrame::ColorDialogHook;

namespace {

const char *const kNothingToPaste = "剪贴板中没有图像可供粘贴。";

// The view's background for the length of a scope (crop and delete fill with white).
class TBackgroundScope {
public:
    TBackgroundScope(TPicView &v, const QColor &c) : V_(v), Old_(v.BackgroundColor()) { V_.SetBackgroundColor(c); }
    ~TBackgroundScope() { V_.SetBackgroundColor(Old_); }
    TBackgroundScope(const TBackgroundScope &) = delete;
    TBackgroundScope &operator=(const TBackgroundScope &) = delete;

private:
    TPicView &V_;
    QColor Old_;
};

// Automatic undo off for a scope, put back as it was.
class TAutoUndoOff {
public:
    explicit TAutoUndoOff(TPicProc &p) : P_(p), Old_(p.AutoUndo()) { P_.SetAutoUndo(false); }
    ~TAutoUndoOff() { P_.SetAutoUndo(Old_); }
    TAutoUndoOff(const TAutoUndoOff &) = delete;
    TAutoUndoOff &operator=(const TAutoUndoOff &) = delete;

private:
    TPicProc &P_;
    bool Old_;
};

int64_t PixelCount(const TPicView &v) { return int64_t(v.ImageWidth()) * v.ImageHeight(); }

} // namespace

QString TimgFrame::NoMemoryText()
{
    return QStringLiteral("内存不足，无法完成此操作。图像没有被更改。");
}

int TimgFrame::RunEditorDialog(QDialog &dialog)
{
    const bool prev = Owner_ ? Owner_->ModalDialogUp : false;
    if (Owner_)
        Owner_->ModalDialogUp = true;
    int r = QDialog::Rejected;
    try {
        if (DialogHook) {
            dialog.show();
            r = DialogHook(dialog);
            if (dialog.isVisible())
                dialog.reject();
        } else {
            r = dialog.exec();
        }
    } catch (...) {
    }
    if (Owner_)
        Owner_->ModalDialogUp = prev;
    if (MainPanel)
        MainPanel->LoadCustomCursors();
    return r;
}

bool TimgFrame::PickColor(QWidget *owner, QColor &colour)
{
    if (ColorDialogHook)
        return ColorDialogHook(colour);
    QColorDialog dialog(colour, owner);
    bool ok = false;
    if (MainPanel)
        ok = MainPanel->ExecuteColorDialog(dialog);
    else
        ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        colour = dialog.selectedColor();
    return ok;
}

// ---- Undo and redo -------------------------------------------------------------------

void TimgFrame::MenuUndoClick()
{
    try {
        const int64_t before = PixelCount(*Pic);
        if (!Pic->Proc().Undo())
            return;
        if (PixelCount(*Pic) != before && Pic->Zoom() != 100)
            Pic->SetZoom(100);
        // A pasted picture carries no band of ours.
        if (MainPanel)
            MainPanel->ResetCaptionState();
    } catch (...) {
    }
}

void TimgFrame::MenuRedoClick()
{
    try {
        const int64_t before = PixelCount(*Pic);
        if (!Pic->Proc().Redo())
            return;
        if (PixelCount(*Pic) != before && Pic->Zoom() != 100)
            Pic->SetZoom(100);
        // A pasted picture carries no band of ours.
        if (MainPanel)
            MainPanel->ResetCaptionState();
    } catch (...) {
    }
}

// ---- Clipboard -----------------------------------------------------------------------

void TimgFrame::CopyImageToClipboard(bool reduce)
{
    try {
        const TPxBitmap &src = Pic->Bitmap();
        if (!src.Empty()) {
            // A shaped selection copies its bounding rectangle as it is.
            const TPxRect r = Pic->Selected() ? PxRectInclusive(Pic->SelX1(), Pic->SelY1(), Pic->SelX2(), Pic->SelY2())
                                              : PxRectOf(src.Width(), src.Height());
            TPxBitmap b = PxCrop(src, r);
            if (!b.Empty()) {
                if (HasTransparentPixels(src))
                    FlattenAlphaChannel(b, PxRGB(255, 255, 255));
                if (reduce && Settings().ConvertTo256)
                    ReduceTo256Colours(b);
                if (QClipboard *cb = QGuiApplication::clipboard())
                    cb->setImage(PxToQImage(b));
            }
        }
    } catch (...) {
    }
    CheckerTimerTimer();
}

void TimgFrame::ReduceClipboardTo256Colors()
{
    try {
        QClipboard *cb = QGuiApplication::clipboard();
        if (!cb)
            return;
        const QImage img = cb->image();
        if (img.isNull())
            return;
        TPxBitmap b = PxFromQImage(img);
        if (b.Empty())
            return;
        ReduceTo256Colours(b);
        cb->setImage(PxToQImage(b));
    } catch (...) {
    }
}

void TimgFrame::BntCutClick()
{
    try {
        if (!Pic->Selected())
            return;
        CopyImageToClipboard(true);
        DeleteMenuClick();
        CheckerTimerTimer();
    } catch (...) {
    }
}

void TimgFrame::BntPasteClick()
{
    try {
        if (!ClipboardHasImage()) {
            ShowMessageDialog(QString::fromUtf8(kNothingToPaste), QMessageBox::Information, QMessageBox::Ok);
            return;
        }
        const int64_t before = PixelCount(*Pic);
        const QClipboard *cb = QGuiApplication::clipboard();
        const QMimeData *m = cb->mimeData();
        const QImage img = cb->image();
        if (!img.isNull()) {
            TPxBitmap b = PxFromQImage(img);
            if (b.Empty()) {
                ShowMessageDialog(QString::fromUtf8(kNothingToPaste), QMessageBox::Information, QMessageBox::Ok);
                return;
            }
            Pic->Proc().SaveUndo("Paste");
            Pic->Deselect();
            Pic->SetBitmap(std::move(b));
        } else if (m && m->hasFormat(QStringLiteral("image/svg+xml"))) {
            // A drawing is pasted at its own size; one of no size clears the view.
            QSvgRenderer svg(m->data(QStringLiteral("image/svg+xml")));
            if (!svg.isValid()) {
                ShowMessageDialog(QString::fromUtf8(kNothingToPaste), QMessageBox::Information, QMessageBox::Ok);
                return;
            }
            const QSize size = svg.defaultSize();
            if (int64_t(size.width()) * size.height() > kPxMaxReadPixels) {
                // Its size comes from another program: no larger than a picture file may be.
                ShowMessageDialog(QString::fromUtf8(kNothingToPaste), QMessageBox::Information, QMessageBox::Ok);
                return;
            }
            if (size.width() <= 0 || size.height() <= 0) {
                Pic->Deselect();
                Pic->Clear();
            } else {
                QImage canvas(size, QImage::Format_RGB32);
                canvas.fill(Qt::white);
                {
                    QPainter p(&canvas);
                    svg.render(&p);
                }
                TPxBitmap b = PxFromQImage(canvas);
                if (b.Empty()) {
                    ShowMessageDialog(NoMemoryText(), QMessageBox::Warning, QMessageBox::Ok);
                    return;
                }
                Pic->Proc().SaveUndo("Paste");
                Pic->Deselect();
                Pic->SetBitmap(std::move(b));
            }
        } else {
            // Offered as an image but not one that decodes: the picture stays.
            ShowMessageDialog(QString::fromUtf8(kNothingToPaste), QMessageBox::Information, QMessageBox::Ok);
            return;
        }
        if (PixelCount(*Pic) != before && Pic->Zoom() != 100)
            Pic->SetZoom(100);
        // A pasted picture carries no band of ours.
        if (MainPanel)
            MainPanel->ResetCaptionState();
    } catch (...) {
    }
    CheckerTimerTimer();
}

void TimgFrame::MenuPasteClick()
{
    if (ClipboardHasImage())
        BntPasteClick();
}

// ---- Delete and crop -----------------------------------------------------------------

void TimgFrame::DeleteMenuClick()
{
    try {
        if (!Pic->Selected())
            return;
        TPicViewLock lock(*Pic);
        TAutoUndoOff undoOff(Pic->Proc());
        const bool transparent = HasTransparentPixels(Pic->Bitmap());
        Pic->Proc().SaveUndo("Del");
        {
            TBackgroundScope white(*Pic, Qt::white);
            Pic->Proc().ClearSel();
        }
        if (transparent && Pic->Bitmap().HasAlphaChannel()) {
            TPxMask &a = *Pic->Bitmap().AlphaChannelPtr();
            for (int y = Pic->SelY1(); y <= Pic->SelY2(); ++y)
                for (int x = Pic->SelX1(); x <= Pic->SelX2(); ++x)
                    if (Pic->IsPointInsideSelection(x, y))
                        a.At(x, y) = 0;
            a.SyncFull();
            Pic->ImageChange();
        }
    } catch (...) {
    }
}

void TimgFrame::BntCropClick()
{
    try {
        // A freehand selection still being drawn is closed first.
        if (!Pic->PolySelFinished() && Pic->PolySelCount() > 0)
            Pic->EndSelect();
        if (!Pic->Selected()) {
            ShowMessageDialog(QStringLiteral("请先在图像中选择一定区域！"), QMessageBox::Information, QMessageBox::Ok);
            return;
        }
        {
            TPicViewLock lock(*Pic);
            TBackgroundScope white(*Pic, Qt::white);
            Pic->Proc().CropSel();
        }
        if (MainPanel)
            MainPanel->LoadCustomCursors();
    } catch (...) {
    }
}

// ---- Selection -----------------------------------------------------------------------

void TimgFrame::MenuSelectAllClick()
{
    try {
        Pic->Select(0, 0, Pic->ImageWidth(), Pic->ImageHeight());
    } catch (...) {
    }
}

void TimgFrame::MenuSelectNoneClick()
{
    try {
        if (Pic->Selected())
            Pic->Deselect();
    } catch (...) {
    }
}

void TimgFrame::MenuInvertSelectionClick()
{
    try {
        if (Pic->Selected())
            Pic->InvertSelection();
    } catch (...) {
    }
}

void TimgFrame::MenuSelectSizeClick()
{
    try {
        if (Pic->IsEmpty())
            return;
        TSelectionSize dialog(Owner_, *Pic, Settings());
        RunEditorDialog(dialog);
    } catch (...) {
    }
}

// ---- Geometry ------------------------------------------------------------------------

void TimgFrame::RotateFlip(char letter)
{
    try {
        TPicViewLock lock(*Pic);
        switch (letter) {
        case 'L': Pic->Proc().RotateQuarters(-1); break;
        case 'R': Pic->Proc().RotateQuarters(1); break;
        case '8': Pic->Proc().RotateQuarters(2); break;
        case 'H': Pic->Proc().FlipHorizontal(); break;
        case 'V': Pic->Proc().FlipVertical(); break;
        default: break;
        }
    } catch (...) {
    }
}

void TimgFrame::MenuRotateClick()
{
    try {
        if (Pic->IsEmpty())
            return;
        TRotateAnyDegree dialog(Owner_, *this, Settings());
        RunEditorDialog(dialog);
    } catch (...) {
    }
}

void TimgFrame::BntResizeClick()
{
    try {
        if (Pic->IsEmpty())
            return;
        TResizeImage dialog(Owner_, *this);
        RunEditorDialog(dialog);
    } catch (...) {
    }
}

void TimgFrame::ShowCanvasDialog(bool expandMode)
{
    try {
        if (Pic->IsEmpty())
            return;
        TExpandCanvas dialog(Owner_, Settings());
        dialog.ExpandMode = expandMode;
        dialog.SaveUndo = true;
        dialog.TargetView = Pic;
        RunEditorDialog(dialog);
    } catch (...) {
    }
}

// ---- Drawing board ---------------------------------------------------------------------

void TimgFrame::BntDrawClick(QObject *sender)
{
    try {
        if (!Pic || Pic->IsEmpty())
            return;
        // The capture routing opens the board over the hidden editor: it works alone.
        QWidget *owner = Owner_;
        if (MainPanel && sender == static_cast<QObject *>(MainPanel) && Owner_ && !Owner_->isVisible())
            owner = MainPanel;
        OpenDrawingBoard(*Pic, sender, Drawings, owner ? owner : this);
        UpdateStatusBar();
    } catch (...) {
    }
}

void TimgFrame::MenuDrawClick() { BntDrawClick(BntDraw); }

void TimgFrame::PopDrawClick() { BntDrawClick(BntDraw); }
