#pragma once
// Compositing of a shaped capture (a window's shape, a set of windows, a freehand
// outline) against a fill colour, so that only the shape keeps the screen's pixels.

#include "capture/ClipRegions.h"

#include <vector>

// Marks the pixels outside a shaped capture for the decoration engine and the effects.
inline constexpr TRGB kEffectKeyColor = PxRGB(17, 77, 177);

// Whether the outside of a shape is filled with the key colour (effects will treat it as
// transparent) rather than white. Faded edges count only for the captures that say so
// (active window, re-grabbed window, the editor's active window).
bool ShapedCaptureUsesKeyColor(bool useEffects, bool useDropShadow, bool useFrame, bool useTornEdge,
                               bool useFadeEdge, bool fadeEdgeCounts);

// `source` is a desktop-relative picture; it becomes the part inside `bounds` (desktop-
// relative), showing its pixels inside the regions (desktop-relative) and `fill`
// elsewhere; parts of `bounds` beyond the source are fill as well. The clip stack is
// cleared and receives each region moved to the result's origin; its Bounds are set when
// any went in. Returns the fill colour as the result stores it (the effect key colour),
// or false when `bounds` is empty or `source` is not 24-bit.
bool ComposeShapedCapture(TPxBitmap &source, const x11::TRect &bounds, const std::vector<TPxRegion> &regions,
                          TRGB fill, TClipRegions &clips, TRGB *keyColor);
