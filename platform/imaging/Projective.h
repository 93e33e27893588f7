#pragma once
// The perspective drawing of a reflection: the picture turned about its vertical axis and a
// fading mirror of part of it below.

#include "platform/bitmap/PxBitmap.h"

struct TProjectiveDraw {
    TRGB Background{};  // colour of the canvas where nothing is drawn (alpha 0 there)
    int FromRow = 0;    // source rows FromRow..ToRow are mirrored below the picture
    int ToRow = -1;
    int Size = 100;     // 0..99: canvas height cut to height + Size % of it - 1 (at least 1); 100: full mirror
    int Opacity = 255;  // mirror alpha at ToRow, rising linearly from 0 at FromRow
    double Angle = 0;   // turn about the vertical axis through the centre, degrees (|Angle| < 90)
};

// The drawing on a canvas as wide as the source: the picture at the top, seen in
// perspective from a distance equal to its width (its nearest edge keeps its height), the
// mirror directly below it (source row ToRow first), both scaled by the source's own
// alpha; a 24-bit result with the alpha channel of what was drawn.
TPxBitmap PxProjectiveDraw(const TPxBitmap &src, const TProjectiveDraw &p);
