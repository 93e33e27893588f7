#pragma once
// One-step effects of the editor: sepia, the transparency of a key colour, the caption cut.
// Each takes the picture, its parameters, the rectangle to work on, a cancel flag read
// before every row and a progress report (0..100, from the calling thread). No Qt here.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <atomic>

// The sepia colour of a pixel: v = (21 R + 71 G + 8 B) >> 8, then hue 40 and saturation 40
// on the 0..99 scale, then + 8 per channel. White gives (107, 94, 67), black (8, 8, 8).
TRGB SepiaOf(TRGB c);

// Sepia over `rect` (clipped) of a 24-bit picture; other formats become 24-bit first.
// Rows not reached before a cancel stay as they were.
void ApplySepia(TPxBitmap &bmp, TPxRect rect, const std::atomic<bool> *cancel = nullptr,
                const TPxProgress &progress = {});

// Every pixel of `image` whose pixel in `key` (24-bit, the image's size) has the colour
// `keyColour` gets alpha 0; an alpha channel is made (opaque) when there is none. False
// when the sizes differ or `key` is not 24-bit (nothing changes then).
bool MakeKeyColourTransparent(TPxBitmap &image, const TPxBitmap &key, TRGB keyColour,
                              const std::atomic<bool> *cancel = nullptr, const TPxProgress &progress = {});

// The caption band stamped last is cut off when the picture still carries it: its height is
// `heightAfter` and 0 < heightBefore < heightAfter. With the band at the bottom the top
// `heightBefore` rows are kept, otherwise the bottom ones. False (unchanged) otherwise.
bool CutCaptionBand(TPxBitmap &bmp, int heightBefore, int heightAfter, bool atBottom);
