#pragma once
// The image processor of a view: the picture's undo and redo lists with captions, and
// the operations that change the picture with an undo step of their own when automatic
// undo is on.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"
#include "view/PicUndoList.h"

#include <QRect>

#include <functional>
#include <string>

class TPicView;

class TPicProc {
public:
    explicit TPicProc(TPicView &view);

    // Most steps in each list (0: no undo at all).
    int UndoLimit() const { return Undo_.Limit(); }
    void SetUndoLimit(int limit);
    // Each operation below stores an undo step, captioned with its name, before it
    // changes the picture.
    bool AutoUndo() const { return AutoUndo_; }
    void SetAutoUndo(bool on) { AutoUndo_ = on; }

    // Stores the current picture as the newest undo step and empties the redo list.
    // Nothing is stored for a picture narrower or lower than 2 pixels.
    bool SaveUndo(const std::string &caption = {});
    // Stores the current picture as the newest redo step.
    bool SaveRedo(const std::string &caption = {});
    // Current picture to the redo list under the newest undo caption, then the newest
    // undo step restored and removed. False when the list is empty.
    bool Undo();
    // The mirror of Undo.
    bool Redo();

    int UndoCount() const { return Undo_.Count(); }
    int RedoCount() const { return Redo_.Count(); }
    // Captions, 0 the newest; empty out of range.
    std::string UndoCaption(int index) const { return Undo_.Caption(index); }
    std::string RedoCaption(int index) const { return Redo_.Caption(index); }
    // Renames an undo step (0 the newest), as the drawing board marks its drawings; false
    // out of range.
    bool SetUndoCaption(int index, const std::string &caption) { return Undo_.SetCaption(index, caption); }
    // The picture of an undo step, 0 the newest.
    bool GetUndoBitmap(int index, TPxBitmap &out) const { return Undo_.Get(index, out); }
    bool GetRedoBitmap(int index, TPxBitmap &out) const { return Redo_.Get(index, out); }
    // Drops the newest step.
    void ClearUndo() { Undo_.DropNewest(); }
    void ClearRedo() { Redo_.DropNewest(); }
    void ClearAllUndo() { Undo_.Clear(); }
    void ClearAllRedo() { Redo_.Clear(); }
    const TPicUndoList &UndoList() const { return Undo_; }
    const TPicUndoList &RedoList() const { return Redo_; }

    // Operations on the view's picture and selection.
    // Cuts the picture to the selection's bounds; outside a shaped selection becomes the
    // view's background colour. False without a selection.
    bool CropSel();
    // Fills the selected pixels with the view's background colour.
    bool ClearSel();
    // The selection's bounding rectangle (the whole picture without a selection);
    // outside a shaped selection in the view's background colour.
    bool SelCopyToBitmap(TPxBitmap &out) const;
    void FlipHorizontal();
    void FlipVertical();
    // Quarter turns clockwise (negative: anticlockwise).
    void RotateQuarters(int quarters);
    // The selection's bounding rectangle (or the whole picture) to the clipboard as an
    // image; false for an empty picture.
    bool SelCopyToClip() const;
    // A clipboard image replaces the picture (undo step "Paste"); false when the
    // clipboard holds none.
    bool PasteFromClipboard();
    // Turned by `angle` degrees counter-clockwise on a canvas that holds it all, the
    // uncovered area in `background`.
    void Rotate(double angle, TRGB background, TRotateQuality quality = rqBilinear);
    // Resampled to width x height with the filter.
    bool Resample(int width, int height, TResampleFilter filter);
    // The canvas made width x height, the picture placed by `align`, new pixels `fill`.
    bool ImageResize(int width, int height, TPxAlign align, TRGB fill);
    // Grey, negative: the selected pixels, or the whole picture without a selection.
    void ConvertToGray();
    void Negative();
    // Runs `op` on the selected area (or the whole picture) as Begin/EndImageProcessing do.
    bool ApplyToSelection(const std::string &caption, const std::function<void(TPxBitmap &)> &op);
    // Replaces the picture, with an undo step.
    void SetPicture(const TPxBitmap &bmp, const std::string &caption);

    // Processing of the selected area (or the whole picture): Begin stores the undo step
    // and hands out the bitmap to change (a copy of the selection's bounding rectangle,
    // or the picture itself); End writes a copy back through the selection's mask and
    // updates the view. Begin returns null for an empty picture.
    TPxBitmap *BeginImageProcessing(const std::string &caption);
    void EndImageProcessing();
    // Where the bitmap of BeginImageProcessing lies in the picture.
    QRect ProcessingRect() const { return ProcRect_; }

private:
    void AutoStep(const char *caption);

    TPicView &View_;
    TPicUndoList Undo_;
    TPicUndoList Redo_;
    bool AutoUndo_ = true;
    TPxBitmap Work_;
    bool WorkIsCopy_ = false;
    bool Processing_ = false;
    QRect ProcRect_;
};
