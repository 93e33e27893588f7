#pragma once
// Geometry: crop, canvas resize, rotation by any angle. Quarter turns and flips are the
// bitmap's own (TPxBitmap::RotateQuarters, FlipHorizontal, FlipVertical).

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

// A copy of `rect` of the source, clipped to it; any pixel format, palette and alpha kept.
// Empty when the clipped rectangle is empty.
TPxBitmap PxCrop(const TPxBitmap &src, TPxRect rect);

// The crop of a shaped selection: `rect` as PxCrop gives it, then every pixel outside the
// shape (`shape` is the rect's size; 0 outside, 255 inside, between blends) laid on
// `outside`. Without a shape it is PxCrop. A shaped crop is 24-bit.
TPxBitmap PxCropToSelection(const TPxBitmap &src, TPxRect rect, const TPxMask *shape, TRGB outside);

// Canvas resize in place: the picture placed on a newWidth x newHeight canvas by `align`
// (left/top, centre = difference div 2, right/bottom), parts outside cut off, new pixels
// `fill` and opaque. Any pixel format (fill converted as SetPixel does). False (unchanged)
// when empty or a size is < 1.
bool ImageResize(TPxBitmap &bmp, int newWidth, int newHeight, TPxAlign align, TRGB fill);

// The source turned by `angle` degrees counter-clockwise (negative: clockwise) on a canvas
// that holds the whole turned picture, the uncovered area `background` (opaque).
// Multiples of 90 degrees are exact quarter turns. 1-bit and 8-bit grey come back in their
// format, other formats as 24-bit; the alpha channel turns along.
TPxBitmap PxRotate(const TPxBitmap &src, double angle, TRGB background, TRotateQuality quality,
                   const TPxProgress &progress = {});

// Rotation that then cuts the turned picture, centred, to the largest upright rectangle
// whose turned bounding box is the original size, so no background shows. Rotates in place
// either way; returns true when it cut, false when the angle is too steep for the
// picture's proportions (|angle| > atan(H / W)) or the picture is below 2 x 2.
bool PxRotateAndCrop(TPxBitmap &bmp, double angle, TRGB background, TRotateQuality quality,
                     const TPxProgress &progress = {});
