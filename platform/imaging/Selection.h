#pragma once
// Work on a selection: an operation gets the bitmap of the selected area (or of the whole
// picture) and the result goes back through the selection's mask. The caller (the view)
// stores the undo step before.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <utility>
#include <vector>

// The bitmap to process: a copy of `sel` clipped to the picture, or of the whole picture
// when `sel` is empty.
TPxBitmap PxBeginProcessing(const TPxBitmap &picture, TPxRect sel);

// Writes the processed piece back. With an empty `sel` the piece replaces the picture.
// Otherwise the piece must have the clipped selection's size (false, nothing written, when
// not) and is laid over the picture there through `mask` (the size of `sel`; 255 takes the
// piece, 0 keeps the picture, between blends; none: the whole rectangle), colour and, when
// the piece has one, alpha.
bool PxEndProcessing(TPxBitmap &picture, const TPxBitmap &piece, TPxRect sel, const TPxMask *mask);

// Begin, op(piece) in place, end.
template <class Op>
bool PxProcessSelection(TPxBitmap &picture, TPxRect sel, const TPxMask *mask, Op &&op)
{
    TPxBitmap piece = PxBeginProcessing(picture, sel);
    if (piece.Empty())
        return false;
    std::forward<Op>(op)(piece);
    return PxEndProcessing(picture, piece, sel, mask);
}

struct TPxPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPxPoint &, const TPxPoint &) = default;
};

// Sets to 255 every mask pixel whose centre (integer coordinates) lies inside the
// polygons by the even-odd rule, and every pixel of their outlines, so border pixels count.
void PxFillPolygons(TPxMask &mask, const std::vector<std::vector<TPxPoint>> &polygons);
