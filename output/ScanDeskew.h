#pragma once
// Straightening and cleaning scanned pages: the skew measure with its refinement passes,
// the fill colour of a page's own paper for the corners a turn uncovers, the turn itself,
// and the blur radius a page's resolution calls for. Plain functions of their inputs.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/Analysis.h"
#include "platform/imaging/ImagingTypes.h"

#include <functional>

// Measures one pass (the page copy as it stands, the detection settings).
using TSkewMeasure = std::function<double(const TPxBitmap &, const TSkewDetect &)>;

// The page's skew in degrees, in PxRotate's sense (turning by it straightens the page):
// the empty margins trimmed, the copy brought to a working size, then up to 5 passes, each
// measuring what the turns before left; a later pass of 1 degree or less ends the loop
// without being added. 0 on any error. `measure` stands in for the detector in tests.
double DetectSkewAngle(const TPxBitmap &page, const TSkewMeasure &measure = {});

// The colour the corners uncovered by a turn take: the trimmed mean of the page's
// near-white border pixels when it is paper-like (all three means 240..255 from at least
// 40 counts each), else white. White for anything but a 24-bit page of 100 pixels or more.
TRGB GetBorderFillColor(const TPxBitmap &page);

// Turns the page by `angle` degrees with bicubic interpolation on its border fill colour;
// an angle of exactly 0 changes nothing.
void RotatePageBitmap(TPxBitmap &page, double angle, const TPxProgress &progress = {});

// True when a measured skew is worth straightening (0.12 < |angle| < 60).
bool SkewWorthStraightening(double angle);

// The blur radius for a selection of a page of `dpi` (24-bit, or 1-bit when `oneBit`).
double ScanBlurRadius(int dpi, bool oneBit);
