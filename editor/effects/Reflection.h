#pragma once
// The reflection effect: the picture turned in perspective with a fading mirror below it,
// optionally after a gap, on a background colour. No Qt here.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/Projective.h"

#include <cstdint>

struct TReflection {
    int Rotate = 0;    // -80..80 degrees
    int Size = 50;     // share of the height mirrored, percent
    int Distance = 0;  // gap, percent of half the height
    int Opacity = 100; // percent
    TRGB Background = PxRGB(128, 128, 128);
};

// Background rows between the picture and its mirror: Trunc(height x distance / 200).
int ReflectionGap(int height, int distance);
// The drawing's values for a source `height` rows high of which the last `gap` are the gap.
TProjectiveDraw ReflectionDrawOf(const TReflection &r, int height, int gap);
// The supersampling factor of the full-size result.
int ReflectionSupersampling(int64_t pixels, int rotate, bool reduced);
// Adds `gap` rows of the background at the bottom (opaque).
void AddReflectionGap(TPxBitmap &bmp, int gap, TRGB background);
// Cuts the last column, and the one before it, while they hold only the background
// (at most two, never below three columns).
void CutBackgroundColumns(TPxBitmap &bmp, TRGB background);
// The full-size result of a source. With `reduce` the source is first brought to about
// 1024 x 768 (drawn at four times that and shrunk back).
TPxBitmap ReflectionApplied(const TPxBitmap &source, const TReflection &r, bool reduce);
