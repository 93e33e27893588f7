#pragma once
// Small value types shared by the pixel operations.

#include <algorithm>
#include <functional>

// A rectangle of pixels, half-open: Left <= x < Right, Top <= y < Bottom.
struct TPxRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(int x, int y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
    TPxRect Inflated(int d) const { return {Left - d, Top - d, Right + d, Bottom + d}; }
    TPxRect Intersected(const TPxRect &o) const
    {
        return {std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right),
                std::min(Bottom, o.Bottom)};
    }
    friend bool operator==(const TPxRect &, const TPxRect &) = default;
};

inline TPxRect PxRectOf(int width, int height) { return {0, 0, width, height}; }
// From the inclusive bounds a view's selection keeps (x1..x2, y1..y2).
inline TPxRect PxRectInclusive(int x1, int y1, int x2, int y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2) + 1, std::max(y1, y2) + 1};
}

// Resampling filters, numbered as callers and stored files pass them. 0, 5, 9, 10 and 11
// are fixed by those callers; the others complete the list with the usual kernels.
enum TResampleFilter : int {
    rfNone = 0,        // nearest pixel, no filtering
    rfTriangle = 1,
    rfHermite = 2,
    rfBell = 3,
    rfBSpline = 4,
    rfLanczos3 = 5,
    rfMitchell = 6,
    rfNearest = 7,
    rfLinear = 8,
    rfLanczos1 = 9,
    rfLanczos2 = 10,
    rfFastLinear = 11,
    rfFastestLinear = 12, // two-tap bilinear whatever the scale (previews of huge images)
};

// Interpolation of the any-angle rotation.
enum TRotateQuality : int {
    rqNearest = 0,  // no anti-aliasing (measuring copies)
    rqBilinear = 1, // fast anti-aliased
    rqBicubic = 2,  // interpolating high quality
};

// Placement of an old picture on a resized canvas, each axis: 0 left/top, 1 centre, 2 right/bottom.
struct TPxAlign {
    int Horz = 1;
    int Vert = 1;
};

// Progress of a long operation in percent (0..100), called on the caller's thread.
using TPxProgress = std::function<void(int percent)>;
