// The drawing board's commands on the picture and its objects: delete, crop, blur, fill,
// canvas size, merge ahead of OK, the clipboard (picture areas, objects, images), the
// watermark image and the drawing order and size of one object.
#include "drawboard/board/BoardUndo.h"
#include "drawboard/board/DrawingMerge.h"
#include "drawboard/board/TextBoard.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "editor/ExpandCanvas.h"
#include "formats/PicIO.h"
#include "formats/PixelHelpers.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/qt/PxBitmapQt.h"
#include "drawboard/board/ColorPanel.h"
#include "platform/imaging/Filters.h"
#include "shell/KorvexTrackBar.h"
#include "shell/TextBoardSettings.h"
#include "shell/MainPanel.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

std::function<QString(TTextBoard &board, const QString &start)> TTextBoard::WatermarkDialogHook;
std::function<bool(QDialog &dialog)> TTextBoard::ExpandCanvasHook;

namespace {

// The hourglass for a long command, back to the previous cursor on every way out.
struct TBusyCursor {
    TBusyCursor()
    {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TBusyCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
};

bool TooManyPixels(int64_t w, int64_t h) { return w <= 0 || h <= 0 || w * h > kPxMaxReadPixels; }

// The clipboard's image as a 24-bit bitmap: a picture, else a drawing (image/svg+xml)
// drawn at its own size on white. Empty when there is none, or when another program
// offers one larger than our pictures may be.
TPxBitmap ClipboardPicture()
{
    const QClipboard *cb = QGuiApplication::clipboard();
    const QMimeData *m = cb ? cb->mimeData() : nullptr;
    if (!m)
        return {};
    if (m->hasImage()) {
        const QImage img = cb->image();
        if (img.isNull() || TooManyPixels(img.width(), img.height()))
            return {};
        TPxBitmap b = PxFromQImage(img.convertToFormat(QImage::Format_RGB32));
        if (!b.Empty() && b.PixelFormat() != px24bit)
            b.ConvertTo24Bit();
        return b;
    }
    if (m->hasFormat(QStringLiteral("image/svg+xml"))) {
        QSvgRenderer svg(m->data(QStringLiteral("image/svg+xml")));
        const QSize size = svg.defaultSize();
        if (!svg.isValid() || TooManyPixels(size.width(), size.height()))
            return {};
        QImage canvas(size, QImage::Format_RGB32);
        if (canvas.isNull())
            return {};
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            svg.render(&p);
        }
        return PxFromQImage(canvas);
    }
    return {};
}

} // namespace

// ---- Helpers ---------------------------------------------------------------------------

void TTextBoard::WatermarkTemplate(int width, int height, const QString &styleText)
{
    TVectLayer &L = PicV->Layer();
    const int T = kPxVTemplate;
    L.SetObjectKind(T, vokBITMAP);
    L.SetObjectStyleText(T, styleText.toStdString());
    ApplyShadow(9, WatermarkShadow);
    L.SetObjectAlpha(T, BoardAlphaOfPosition(WatermarkTrans->value()));
    L.SetObjectWidth(T, width);
    L.SetObjectHeight(T, height);
    L.SetObjectHighlightLayer(T, false);
    L.SetObjectBrushStyle(T, WatermarkBackground->isChecked() ? 0 : 1);
}

namespace {
void BeforeChange(TVectLayer &L)
{
    if (L.OnBeforeVectorialChanged)
        L.OnBeforeVectorialChanged();
}
} // namespace

// ---- Delete, copy, cut, paste ------------------------------------------------------------

void TTextBoard::BntDeleteClick()
{
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        if (CanvasMode()) {
            PushUndo(true);
            TPicViewLock lock(*PicV);
            const QColor kept = PicV->BackgroundColor();
            PicV->SetBackgroundColor(Qt::white);
            try {
                PicV->Proc().ClearSel();
            } catch (...) {
            }
            PicV->SetBackgroundColor(kept);
            BitmapChanged = true;
            PicV->Deselect();
        } else if (L.SelectionCount() > 0) {
            BeforeChange(L);
            while (L.SelectionCount() > 0)
                L.RemoveObject(L.GetSelectedObject(L.SelectionCount() - 1));
            ObjectsChanged = true;
            L.Repaint();
        }
    } catch (...) {
    }
}

void TTextBoard::CopySelection()
{
    try {
        TVectLayer &L = PicV->Layer();
        if (CanvasMode()) {
            if (HasTransparentPixels(PicV->Bitmap())) {
                TPxBitmap b;
                if (!PicV->Proc().SelCopyToBitmap(b))
                    return;
                FlattenAlphaChannel(b, TRGB{255, 255, 255});
                QGuiApplication::clipboard()->setImage(PxToQImage(b));
            } else {
                PicV->Proc().SelCopyToClip();
            }
        } else if (L.SelectionCount() > 0) {
            PasteCount = 1;
            L.CopySelectedToClipboard();
        }
    } catch (...) {
    }
}

void TTextBoard::CutSelection()
{
    try {
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        if (CanvasMode()) {
            CopySelection();
            BntDeleteClick();
        } else if (L.SelectionCount() > 0) {
            BeforeChange(L);
            PasteCount = 1;
            L.CutSelectedToClipboard();
            ObjectsChanged = true;
            L.Repaint();
        }
    } catch (...) {
    }
}

void TTextBoard::PasteFromClipboard()
{
    try {
        TVectLayer &L = PicV->Layer();
        if (ClipboardHasImage()) {
            PicV->EndTextEdit();
            TPxBitmap b = ClipboardPicture();
            if (b.Width() <= 1 || b.Height() <= 1)
                return;
            BeforeChange(L);
            if (PicV->Selected())
                PicV->Deselect();
            PicV->SetMouseInteract(miNone);
            PicV->EndTextEdit();
            const int T = kPxVTemplate;
            L.SetObjectBitmap(T, &b);
            WatermarkTemplate(b.Width() > 0 ? b.Width() : 30, b.Height() > 0 ? b.Height() : 30,
                              QStringLiteral("ClipboardBMP"));
            const double z = PicV->Zoom();
            int x = int(std::lround(PicV->ViewX() / z * 100)), y = int(std::lround(PicV->ViewY() / z * 100));
            if (PicV->ImageWidth() >= 50 && PicV->ImageHeight() >= 50) {
                x += 15;
                y += 15;
            }
            L.SetObjectLeft(T, x);
            L.SetObjectTop(T, y);
            L.UnselectAllObjects();
            const int i = L.AddObjectFromTemplate();
            ObjectsChanged = true;
            if (i >= 0)
                L.AddToSelection(i);
            ChooseTool(btSelectObject);
            if (i >= 0 && !L.IsObjectSelected(i))
                L.AddToSelection(i);
            L.Repaint();
        } else if (TVectLayer::ClipboardHasObjects()) {
            PicV->EndTextEdit();
            BeforeChange(L);
            L.UnselectAllObjects();
            L.PasteObjectsFromClipboard(10 * PasteCount, 10 * PasteCount);
            ObjectsChanged = true;
            if (++PasteCount > 20)
                PasteCount = 1;
            L.Repaint();
        }
    } catch (...) {
    }
}

// ---- Picture commands -------------------------------------------------------------------

void TTextBoard::FloodFillAtPoint(int x, int y)
{
    try {
        const int bx = PicV->XScr2Bmp(x), by = PicV->YScr2Bmp(y);
        TPxBitmap &pic = PicV->Bitmap();
        if (pic.Empty() || bx < 0 || by < 0 || bx >= pic.Width() || by >= pic.Height())
            return;
        PushUndo(true);
        TPicViewLock lock(*PicV);
        FloodFillAt(pic, bx, by, ColorFromTColor(FillWithColor->Color()));
        BitmapChanged = true;
        PicV->ImageChange();
    } catch (...) {
    }
    PicV->Layer().Repaint();
}

void TTextBoard::Crop1Click()
{
    try {
        if (!CanvasMode())
            return;
        PushUndo(true);
        TPicViewLock lock(*PicV);
        PicV->Layer().OffsetAllObjects(-PicV->SelX1(), -PicV->SelY1());
        PicV->Proc().CropSel();
        ObjectsChanged = BitmapChanged = true;
        PicV->Deselect();
    } catch (...) {
    }
    PicV->Layer().Repaint();
}

void TTextBoard::Blur1Click()
{
    try {
        if (!CanvasMode())
            return;
        PushUndo(true);
        TPicViewLock lock(*PicV);
        const int x1 = PicV->SelX1(), y1 = PicV->SelY1(), x2 = PicV->SelX2(), y2 = PicV->SelY2();
        TPxBitmap &pic = PicV->Bitmap();
        if (PicV->SelectionMaskEmpty()) {
            PxGaussianBlur(pic, 3.5, TPxRect{x1, y1, x2 + 1, y2 + 1});
        } else {
            // A shaped selection: only its own pixels change.
            const TPxBitmap before = pic;
            PxGaussianBlur(pic, 3.5, TPxRect{x1, y1, x2 + 1, y2 + 1});
            for (int y = y1; y <= y2; ++y)
                for (int x = x1; x <= x2; ++x)
                    if (!PicV->IsPointInsideSelection(x, y))
                        pic.SetPixel(x, y, before.GetPixel(x, y));
        }
        ObjectsChanged = BitmapChanged = true;
        PicV->Deselect();
        PicV->ImageChange();
    } catch (...) {
    }
    PicV->Layer().Repaint();
}

void TTextBoard::BntExpandCanvasClick()
{
    try {
        if (PicV->IsEmpty() || BntExpandCanvas->isHidden() || !MainPanel || !MainPanel->Settings())
            return;
        if (PicV->Selected())
            PicV->Deselect();
        PicV->EndTextEdit();
        TExpandCanvas dialog(nullptr, *MainPanel->Settings());
        dialog.ExpandMode = true;
        dialog.SaveUndo = false;
        dialog.TargetView = PicV;
        std::optional<TPicViewLock> lock;
        dialog.OnBeforeResize = [this, &lock] {
            PushUndo(true);
            lock.emplace(*PicV);
        };
        dialog.OnAfterResize = [this, &lock] {
            ObjectsChanged = BitmapChanged = true;
            lock.reset();
            PicV->Layer().Repaint();
        };
        BeginChildDialog();
        if (ExpandCanvasHook)
            ExpandCanvasHook(dialog);
        else
            dialog.exec();
        EndChildDialog();
        lock.reset();
        if (dialog.OffsetX > 0 || dialog.OffsetY > 0) {
            PicV->Layer().OffsetAllObjects(dialog.OffsetX, dialog.OffsetY);
            PicV->Layer().Repaint();
        }
        MainPanel->LoadCustomCursors();
    } catch (...) {
        EndChildDialog();
    }
}

namespace {
// The picture open dialog: what our picture reader opens, with a preview of the file.
QString RunWatermarkDialog(QWidget *owner, const QString &start)
{
    QFileDialog dialog(owner, QStringLiteral("打开"), start.isEmpty() ? QString() : QFileInfo(start).absolutePath());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({
        QStringLiteral("所有图片 (*.tif *.tiff *.jpg *.jpeg *.jpe *.jfif *.pcx *.bmp *.dib *.png *.tga *.gif)"),
        QStringLiteral("TIFF (*.tif *.tiff)"), QStringLiteral("JPEG (*.jpg *.jpeg *.jpe *.jfif)"),
        QStringLiteral("PCX (*.pcx)"), QStringLiteral("BMP (*.bmp *.dib)"), QStringLiteral("PNG (*.png)"),
        QStringLiteral("TGA (*.tga)"), QStringLiteral("GIF (*.gif)")});
    if (!start.isEmpty())
        dialog.selectFile(start);
    auto *preview = new QLabel(&dialog);
    preview->setFixedSize(160, 160);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 1, grid->columnCount(), 2, 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &file) {
        const QImage img(file);
        preview->setPixmap(img.isNull() ? QPixmap()
                                        : QPixmap::fromImage(img.scaled(156, 156, Qt::KeepAspectRatio,
                                                                        Qt::SmoothTransformation)));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}
} // namespace

void TTextBoard::BntWatermarkClick()
{
    try {
        TTextBoardSettings *s = BoardSettings();
        QString start;
        if (s) {
            if (!s->WatermarkLastFN.isEmpty() && QFileInfo::exists(s->WatermarkLastFN))
                start = s->WatermarkLastFN;
            else
                s->WatermarkLastFN.clear();
        }
        BeginChildDialog();
        const QString file = WatermarkDialogHook ? WatermarkDialogHook(*this, start) : RunWatermarkDialog(this, start);
        EndChildDialog();
        TVectLayer &L = PicV->Layer();
        if (!file.isEmpty()) {
            if (PicV->Selected())
                PicV->Deselect();
            PicV->SetMouseInteract(miNone);
            PicV->EndTextEdit();
            L.UnselectAllObjects();
            if (s)
                s->WatermarkLastFN = file;
            const int T = kPxVTemplate;
            TPxBitmap none;
            L.SetObjectBitmap(T, &none);
            L.LoadObjectBitmapFromFile(T, file.toStdString());
            const TPxBitmap *b = L.GetObjectBitmap(T);
            if (b && !b->Empty()) {
                PicV->SetVectorTool(32);
                CurrentTool = btWatermark;
                BntWatermark->setChecked(true);
                WatermarkTemplate(b->Width() < 3 ? 50 : b->Width(), b->Height() < 3 ? 50 : b->Height(), file);
                if (!WatermarkBackground->isChecked()) {
                    TPxBitmap clear = *b;
                    MakeCornerColorTransparent(clear);
                    L.SetObjectBitmap(T, &clear);
                }
                PicV->SetCursor(1780);
            } else {
                ChooseTool(btSelectObject);
            }
        } else {
            ChooseTool(btSelectObject);
        }
        UpdatePage();
        if (MainPanel)
            MainPanel->LoadCustomCursors();
    } catch (...) {
        EndChildDialog();
    }
}

// ---- Merging into the picture ------------------------------------------------------------

void TTextBoard::MergeObjects(TMergeWhich which)
{
    TVectLayer &L = PicV->Layer();
    if (L.ObjectCount() == 0)
        return;
    TBusyCursor busy;
    try {
        PicV->EndTextEdit();
        std::vector<int> merged;
        if (which == mwAll) {
            merged = L.DrawOrder();
        } else if (which == mwSelected) {
            for (int i : L.DrawOrder())
                if (L.IsObjectSelected(i))
                    merged.push_back(i);
        } else if (L.SelectionCount() == 1) {
            merged.push_back(L.GetSelectedObject(0));
        }
        if (merged.empty())
            return;
        PushUndo(true);
        TPicVect temp;
        temp.SetBitmap(PicV->Bitmap());
        temp.SetDpiX(PicV->DpiX());
        temp.SetDpiY(PicV->DpiY());
        temp.Layer().SetDrawObjects(true);
        if (which == mwAll)
            L.CopyAllObjectsTo(temp.Layer());
        else
            for (int i : merged)
                L.CopyObjectTo(i, temp.Layer());
        if (!BurnObjectsInto(temp, PicV->Bitmap()))
            return;
        if (which == mwAll) {
            L.RemoveAllObjects();
        } else if (which == mwSelected) {
            while (L.SelectionCount() > 0)
                L.RemoveObject(L.GetSelectedObject(L.SelectionCount() - 1));
        } else {
            L.RemoveObject(merged.front());
        }
        PicV->ImageChange();
        L.Repaint();
    } catch (...) {
    }
}

void TTextBoard::Flatten1Click()
{
    if (PicV->Layer().ObjectCount() == 0)
        return;
    ObjectsChanged = BitmapChanged = true;
    MergeObjects(mwAll);
}

void TTextBoard::Flatten2Click()
{
    if (SelectedObjectPage() <= 0)
        return;
    ObjectsChanged = BitmapChanged = true;
    MergeObjects(mwOne);
}

void TTextBoard::Flatten3Click()
{
    if (PicV->Layer().ObjectCount() == 0)
        return;
    ObjectsChanged = BitmapChanged = true;
    MergeObjects(mwSelected);
}

// ---- One object --------------------------------------------------------------------------

void TTextBoard::BringFront1Click() { MoveSelectedToEnd(true); }

void TTextBoard::SendBack1Click() { MoveSelectedToEnd(false); }

void TTextBoard::MoveSelectedToEnd(bool front)
{
    try {
        if (SelectedObjectPage() <= 0)
            return;
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        BeforeChange(L);
        if (front)
            L.BringObjectForward(L.GetSelectedObject(0), -1);
        else
            L.SendObjectBackward(L.GetSelectedObject(0), -1);
        ObjectsChanged = true;
        L.Repaint();
    } catch (...) {
    }
}

void TTextBoard::ActualSize1Click()
{
    try {
        if (SelectedObjectPage() <= 0)
            return;
        PicV->EndTextEdit();
        TVectLayer &L = PicV->Layer();
        const int i = L.GetSelectedObject(0);
        const TPxVObject *o = L.Obj(i);
        const TPxBitmap *b = L.GetObjectBitmap(i);
        if (!o || o->Kind != vokBITMAP || o->HighlightLayer || !b || b->Empty())
            return;
        BeforeChange(L);
        L.SetObjectWidth(i, b->Width());
        L.SetObjectHeight(i, b->Height());
        ObjectsChanged = true;
        L.Repaint();
    } catch (...) {
    }
}

void TTextBoard::EditText1Click()
{
    try {
        if (SelectedObjectPage() != 1)
            return;
        PicV->BeginTextEdit(PicV->Layer().GetSelectedObject(0));
    } catch (...) {
    }
}
