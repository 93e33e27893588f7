#pragma once
// Repeat-last-capture: the remembered area cut again out of a fresh desktop grab.
// Every helper takes the desktop-relative grab and replaces it with the picture.

#include "capture/ClipRegions.h"
#include "capture/LastCaptureInfo.h"
#include "capture/MyWinObject.h"

#include <vector>

// The inclusive desktop-relative rectangle of the grab, (Right - Left + 1) x
// (Bottom - Top + 1); what lies outside the grab is white. False when the rectangle
// is empty or the grab not 24-bit.
bool RegrabRectangle(TPxBitmap &bitmap, const x11::TRect &inclusive);

// The window's shape against `fill` (see ComposeShapedCapture). False when the
// window's rectangle is empty; the grab is then left whole.
bool RegrabWindowObject(TPxBitmap &bitmap, const TMyWinObject &window, TRGB fill, TClipRegions &clips,
                        TRGB *keyColor);

// The windows of a set, each through its own shape, within their common bounding box.
bool RegrabWindowSet(TPxBitmap &bitmap, const std::vector<TMyWinObject> &windows, TRGB fill, TClipRegions &clips,
                     TRGB *keyColor);

// The freehand polygon (desktop-relative points, winding rule).
bool RegrabFreehand(TPxBitmap &bitmap, const std::vector<x11::TPoint> &points, TRGB fill, TClipRegions &clips,
                    TRGB *keyColor);
