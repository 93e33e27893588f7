#pragma once
// Where, inside a picked window, its document scrolls. Toolkits that give their scroll
// bars windows of their own (Xt, Xaw, Motif, Tk, xterm) show them in the window tree;
// toolkits that draw everything in one window (GTK, Qt widgets) do not, and there the
// scrolled area is found from one scroll step: the rows and columns whose pixels moved
// by exactly the step. Frames, menus, tool bars, status bars and scroll bars do not.

#include "capture/FrameMatcher.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <cstdint>
#include <vector>

// How far each edge of a window moves in to leave out the scroll bars among its child
// windows: a narrow window standing along its left or right edge over most of its
// height, a low one along its bottom edge over most of its width. Screen rectangles,
// Right and Bottom exclusive.
struct TBarTrims {
    int Left = 0;
    int Right = 0;
    int Bottom = 0;
    bool Any() const { return Left > 0 || Right > 0 || Bottom > 0; }
};
TBarTrims ChildScrollBarTrims(const x11::TRect &window, const std::vector<x11::TRect> &children);

// The scrolled area of two packed frames w x h of the same place, `cur` taken after the
// content moved up by `shift` rows (cur row y shows what prev showed at row y + shift):
// the rectangle around `seed` (where the wheel was turned, frame-relative) whose rows
// follow the shift across it, and whose columns follow it all the way down and are not
// an edge of one colour other than the document's background. Frame-relative, both ends
// included. False when no such area of a usable size is found.
bool FindScrolledArea(const int32_t *prev, const int32_t *cur, int w, int h, int shift, x11::TPoint seed,
                      TStitchRect &out);

// Whether the content moved between two pictures of the same place: they differ by
// more than a blinking text cursor would (a patch at most 12 columns wide and 40 rows
// high).
bool PicturesMoved(const TPxBitmap &a, const TPxBitmap &b);
