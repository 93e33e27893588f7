#pragma once
// Resampling with a numbered filter. The colour and the alpha channel are filtered
// together (colour weighted by alpha), so transparent pixels never bleed their colour.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

// A width x height copy of the source, 24-bit (other formats are read as colour), with an
// alpha channel when the source has one. Empty when the source is empty or a size is < 1.
TPxBitmap PxResample(const TPxBitmap &src, int width, int height, TResampleFilter filter);

// The part `window` of what resampling `srcRect` of the source to fullW x fullH gives,
// made alone: the same pixels, reading only the source rows and columns that part needs.
// Empty when srcRect leaves the source or the window misses the full size.
TPxBitmap PxResampleWindow(const TPxBitmap &src, TPxRect srcRect, int fullW, int fullH, TPxRect window,
                           TResampleFilter filter);

// What PxResample gives for a layer the paint engine drew with opaque colours onto a
// transparent 32-bit image (0xAARRGGBB words, `stride` words a row), read as a 24-bit
// layer whose alpha is `opacity` wherever a pixel has alpha and 0 elsewhere; without
// making that layer. Empty when the source is missing or a size is < 1.
TPxBitmap PxResampleDrawnLayer(const uint32_t *pixels, ptrdiff_t stride, int srcW, int srcH, uint8_t opacity,
                               int width, int height, TResampleFilter filter);

// Resamples in place; false (unchanged) when the bitmap is empty or a size is < 1.
bool PxResampleInPlace(TPxBitmap &bmp, int width, int height, TResampleFilter filter);

// Stretches `srcRect` of the source onto `dstRect` of the destination (clipped to the
// destination): colour and alpha are both replaced there, the alpha scaled by
// transparency / 255. A destination without an alpha channel gets one (opaque elsewhere)
// when the source has one or transparency < 255. The destination must be 24-bit.
void PxStretchRect(const TPxBitmap &src, TPxRect srcRect, TPxBitmap &dst, TPxRect dstRect,
                   TResampleFilter filter, int transparency = 255);

// Lays `srcRect` of the source, resampled to `dstRect` (clipped to the destination), over
// the destination by the source's alpha times transparency / 255 ("over" compositing: a
// destination alpha channel, when there is one, becomes the union of both). This is how a
// drawn layer reaches a canvas. The destination must be 24-bit.
void PxDrawBlended(const TPxBitmap &src, TPxRect srcRect, TPxBitmap &dst, TPxRect dstRect,
                   TResampleFilter filter, int transparency = 255);
