#pragma once
// The pointers of a memo callout: where their bases sit, how they follow a dragged tip or
// a resized box. `which` is 0 for the first pointer, 1 for the second. No Qt here.

#include "drawboard/vector/PxVObject.h"

// The tip counts as inside when it lies within the box widened by one pixel.
bool TipInside(int w, int h, int tx, int ty);
bool PointerTipInside(const TPxVObject &memo, int which);
// A pointer shows when it exists (the second only when enabled) and its tip is outside.
bool PointerShows(const TPxVObject &memo, int which);
TPxVPoint PointerTip(const TPxVObject &memo, int which);
void BasePoints(const TPxVObject &memo, int which, TPxVPoint &start, TPxVPoint &end);
void PlacePointerBase(TPxVObject &memo, int which);
void SnapTipToEdge(TPxVObject &memo, int which);
// Ordered box widened to the tips (for a memo with a solid fill, or a box carrying the
// renderer's memo marker); the ordered box otherwise.
TPxVRect CalloutRect(const TPxVObject &o);
bool IsCallout(const TPxVObject &o);
void DragPointerTip(TPxVObject &memo, int which, int dx, int dy);
void DragPointerBaseStart(TPxVObject &memo, int which, int mx, int my);
void DragPointerBaseEnd(TPxVObject &memo, int which, int mx, int my);
// Stores a memo's new box; tips on an edge keep their ratio, free tips their place.
void SetMemoBounds(TPxVObject &memo, int x1, int y1, int x2, int y2);
// A point in bitmap pixels on a showing pointer's triangle or within 3 pixels of its sides.
bool PointOnPointer(const TPxVObject &memo, int which, int x, int y);

inline constexpr int32_t kMemoBoxMarker = 1829800;
