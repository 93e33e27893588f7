#include "drawboard/board/DrawingMerge.h"

#include "drawboard/board/BoardUndo.h"
#include "drawboard/vector/widgets/PicVect.h"
#include "platform/imaging/Geometry.h"
#include "view/PicView.h"
#include "shell/WindowUtils.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>
#include <cstring>

namespace {

// The hourglass for the time of the merge, also when it fails.
class TWaitCursor {
public:
    TWaitCursor()
    {
        if (qApp)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TWaitCursor()
    {
        if (qApp)
            QApplication::restoreOverrideCursor();
    }
};

// The w x h rectangle at (0, 0) of `src` into `dst` at (x, y), clipped to `dst`.
void CopyRectInto(TPxBitmap &dst, const TPxBitmap &src, int w, int h, int x, int y)
{
    w = std::min({w, src.Width(), dst.Width() - x});
    h = std::min({h, src.Height(), dst.Height() - y});
    if (w <= 0 || h <= 0 || x < 0 || y < 0)
        return;
    const int bits = dst.BitCount();
    if (src.PixelFormat() == dst.PixelFormat() && bits % 8 == 0 && src.Palette == dst.Palette) {
        const size_t px = size_t(bits / 8);
        for (int r = 0; r < h; ++r)
            std::memcpy(dst.Scanline(y + r) + size_t(x) * px, src.Scanline(r), size_t(w) * px);
    } else {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                dst.SetPixel(x + c, y + r, src.GetPixel(c, r));
    }
    if (dst.HasAlphaChannel() && src.HasAlphaChannel()) {
        TPxMask &da = dst.AlphaChannel();
        const TPxMask &sa = *src.AlphaChannelPtr();
        for (int r = 0; r < h; ++r)
            std::memcpy(da.Row(y + r) + x, sa.Row(r), size_t(w));
        da.SyncFull();
    }
}

// The objects burnt into their box of the picture, ready to copy back.
struct TBurnt {
    bool Any = false; // there was something inside the picture to burn
    TPxBitmap Crop;
    int Left = 0, Top = 0, CopyW = 0, CopyH = 0;
};

// Burns every object into the crop of their clamped box; the board's picture and
// objects are as they were afterwards. False when an object could not be drawn.
bool BurnObjects(TPicVect &board, TBurnt &out)
{
    TVectLayer &layer = board.Layer();
    if (layer.ObjectCount() == 0)
        return true;
    const TPxBitmap &pic = board.Bitmap();
    const int w = pic.Width(), h = pic.Height();
    int l = 0, t = 0, r = 0, b = 0;
    layer.GetObjectsBoundingBox(l, t, r, b);
    l = std::max(0, l);
    t = std::max(0, t);
    r = std::min(w - 1, r);
    b = std::min(h - 1, b);
    if (r < l || b < t)
        return true; // every object lies outside the picture
    // A box that ends inside the picture and is more than 5 pixels across keeps the
    // caller's own last column (row) there.
    const int wl = (r < w - 1 && r - l > 5) ? 1 : 0;
    const int hl = (b < h - 1 && b - t > 5) ? 1 : 0;

    TPicViewLock lock(board);
    const int viewX = board.ViewX(), viewY = board.ViewY();
    TPxBitmap kept = pic;
    layer.OffsetAllObjects(-l, -t);
    bool all = false;
    try {
        board.SetBitmap(PxCrop(kept, TPxRect{l, t, r + 1, b + 1}));
        all = board.BurnAllObjectsIntoImage(true);
        out.Crop = board.Bitmap();
    } catch (...) {
        all = false;
    }
    board.SetBitmap(std::move(kept));
    layer.OffsetAllObjects(l, t);
    board.SetViewXY(viewX, viewY); // the small crop moved the view to its start
    if (!all)
        return false;
    out.Any = true;
    out.Left = l;
    out.Top = t;
    out.CopyW = out.Crop.Width() - wl;
    out.CopyH = out.Crop.Height() - hl;
    return true;
}

} // namespace

bool BurnObjectsInto(TPicVect &layer, TPxBitmap &target)
{
    TBurnt burnt;
    if (!BurnObjects(layer, burnt))
        return false;
    if (burnt.Any)
        CopyRectInto(target, burnt.Crop, burnt.CopyW, burnt.CopyH, burnt.Left, burnt.Top);
    return true;
}

bool CanOpenDrawingBoard(const TPicView &v)
{
    const TPxBitmap &b = v.Bitmap();
    return !b.Empty() && !(b.Width() < 2 && b.Height() < 2);
}

std::shared_ptr<TDrawBoardObject> PrepareDrawingOpening(TPicVect &board, TBoardUndo &undo, TPicView &v,
                                                        TDrawingList &drawings)
{
    board.SetZoom(100);
    board.SetBitmap(TPxBitmap());
    TPicProc &proc = v.Proc();
    const QString tag = GetDrawingTag(QString::fromStdString(proc.UndoCaption(0))).trimmed();
    std::shared_ptr<TDrawBoardObject> d;
    if (!tag.isEmpty() && proc.UndoCount() >= 1) {
        auto it = drawings.find(tag);
        if (it != drawings.end())
            d = it->second;
    }
    if (!d) {
        board.Assign(v);
        return nullptr;
    }
    TPxBitmap bg;
    bool have = d->Background && d->Background->Unpack(bg);
    if (!have) {
        // The picture from just before the objects were burnt in: the step the first OK
        // saved, found by the mark below it; the oldest step without a mark.
        int c = FindDrawingUndoIndex(UndoCaptions(proc), tag);
        if (c < 0)
            c = proc.UndoCount() - 1;
        have = proc.GetUndoBitmap(c, bg);
    }
    if (!have)
        bg = v.Bitmap();
    board.SetBitmap(std::move(bg));
    undo.TakeOverHistory(*d);
    return d;
}

void LoadDrawingObjects(TPicVect &board, TBoardUndo &undo, const TDrawBoardObject &drawing)
{
    try {
        if (drawing.Objects) {
            board.Layer().LoadObjectsFromBytes(drawing.Objects->data(), drawing.Objects->size());
            board.Layer().Repaint();
        }
        undo.ObjectsChanged = false;
    } catch (...) {
    }
}

TDrawingMergeResult MergeDrawing(const TDrawingMergeArgs &a)
{
    TDrawingMergeResult res;
    TPicVect &board = *a.Board;
    TBoardUndo &undo = *a.Undo;
    TPicView &src = *a.SourceView;
    res.ScrollX = board.ViewX();
    res.ScrollY = board.ViewY();
    res.Zoom = board.Zoom();
    res.BitmapSteps = undo.HasBitmapSteps();
    if (!a.HasChanges)
        return res;

    TWaitCursor wait;
    TVectLayer &layer = board.Layer();
    // The burn comes first: when it cannot draw every object nothing else has changed yet.
    TBurnt burnt;
    try {
        if (!BurnObjects(board, burnt)) {
            res.Failed = true;
            return res;
        }
    } catch (...) {
        res.Failed = true;
        return res;
    }

    try {
        if (src.Bitmap().PixelFormat() == px1bit) {
            TPxBitmap c = src.Bitmap();
            if (c.ConvertTo24Bit())
                src.SetBitmap(std::move(c));
        }
    } catch (...) {
    }
    TDrawingList empty;
    const QString tag = NewDrawingTag(a.Drawings ? *a.Drawings : empty);
    res.Tag = tag;
    std::shared_ptr<TDrawBoardObject> *drawing = a.Drawing;

    if (!a.StandAlone && a.Drawings) {
        TPicProc &proc = src.Proc();
        std::shared_ptr<TDrawBoardObject> kept;
        try {
            kept = std::make_shared<TDrawBoardObject>();
            kept->Objects = layer.SaveObjectsToBytes();
            kept->UndoList = undo.TakeHistory(kept->UndoIndex);
            if (res.BitmapSteps)
                kept->Background = TPackedBitmap::From(board.Bitmap());
            (*a.Drawings)[tag] = kept;
        } catch (...) {
        }
        const bool reopened = drawing && *drawing;
        try {
            if (!reopened) {
                if (proc.SaveUndo(tag.toStdString())) {
                    if (proc.UndoCount() > 1) {
                        const QString below = QString::fromStdString(proc.UndoCaption(1));
                        if (!below.contains(tag))
                            proc.SetUndoCaption(1, (below + QLatin1Char('*') + tag).toStdString());
                    }
                } else if (kept) {
                    a.Drawings->erase(tag); // no step to reopen it from
                }
            } else {
                for (auto it = a.Drawings->begin(); it != a.Drawings->end(); ++it)
                    if (it->second == *drawing) {
                        a.Drawings->erase(it);
                        break;
                    }
                // The marks name the drawing's old tag; the newest caption's own marks
                // (of later drawings undone in the editor) are kept after the new tag.
                const QString newest = QString::fromStdString(proc.UndoCaption(0));
                const QString old = GetDrawingTag(newest);
                RenameDrawingTag(proc, QLatin1Char('*') + old, QLatin1Char('*') + tag);
                proc.SetUndoCaption(0, (tag + newest.mid(old.size())).toStdString());
                if (!res.BitmapSteps)
                    src.SetBitmap(board.Bitmap());
            }
        } catch (...) {
        }
        if (drawing)
            drawing->reset();
    }

    try {
        if (res.BitmapSteps)
            src.SetBitmap(board.Bitmap());
        if (burnt.Any) {
            if (a.StandAlone)
                res.StandAloneStepSaved = src.Proc().SaveUndo(std::string());
            else
                layer.RemoveAllObjects();
            CopyRectInto(src.Bitmap(), burnt.Crop, burnt.CopyW, burnt.CopyH, burnt.Left, burnt.Top);
        }
    } catch (...) {
    }
    try {
        src.ImageChange();
    } catch (...) {
    }
    res.Merged = true;
    return res;
}
