#pragma once
// Measuring pictures: flood fill, content rectangles and skew detection (scanned pages).

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

// Fills the 4-connected area of the colour found at (x, y) with `color` (surface fill);
// nothing for a point outside the bitmap. Any format (colours compared as read).
void PxFloodFill(TPxBitmap &bmp, int x, int y, TRGB color);

// Bounding rectangle of the pixels that differ from `background` by more than `tolerance`
// in any channel, widened by `margin` and clipped to the picture; empty when none differ.
TPxRect PxContentRect(const TPxBitmap &bmp, TRGB background, int tolerance, int margin);

// For 1-bit pages: the rectangle that leaves out `fraction` (0.01 = 1 %) of the black pixels
// on each of its four sides, widened by `margin`, clipped; empty when no pixel is black.
TPxRect PxBlackContentRect(const TPxBitmap &bmp, double fraction, int margin);

struct TSkewDetect {
    int ResampleWidth = 500;  // the page is measured at this width (when wider)
    double AngleRange = 90;   // angles searched: -range/2 .. range/2 degrees
    double Precision = 0.1;   // degrees
    bool EdgeDetect = true;   // measure Sobel edges instead of dark pixels
};

// The angle in degrees (counter-clockwise positive, as PxRotate turns) that straightens the
// page's lines: PxRotate(page, angle) makes them level. 0 for an empty or blank page.
double PxDetectSkew(const TPxBitmap &bmp, const TSkewDetect &opt = {});
