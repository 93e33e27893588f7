#pragma once
// Neighbourhood filters: Gaussian blur, the soft shadow of an alpha-masked area, Sobel edges.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <cstdint>
#include <vector>

// Half of the blur kernel for a radius (the standard deviation): weight k is
// exp(-k^2 / (2 radius^2)) for k = 0..100, all scaled so that the full kernel sums to
// 65536, rounded, trailing zero weights dropped. Empty for radius <= 0.
std::vector<int32_t> PxGaussKernel(double radius);

// Separable Gaussian blur of `rect` (clipped) in place, colour and alpha channel alike;
// pixels beyond the rectangle's edge repeat its edge values, each pass rounds to the
// nearest. 24-bit and 8-bit grey directly; other formats become 24-bit first.
void PxGaussianBlur(TPxBitmap &bmp, double radius, TPxRect rect, const TPxProgress &progress = {});
void PxGaussianBlur(TPxBitmap &bmp, double radius);
// The same blur of `rect` of a mask.
void PxGaussianBlurMask(TPxMask &mask, double radius, TPxRect rect);

struct TSoftShadow {
    double Radius = 3;    // blur standard deviation; <= 0: a fixed 3 x 3 smoothing, margin as for 2
    int OffsetX = 3;      // shadow moves right (negative: left)
    int OffsetY = 3;      // and down
    TRGB Color{};         // shadow colour, lightened by Round((100 - Intensity) x 255 / 100)
    int Intensity = 100;  // percent
    bool Adapt = true;    // grow the canvas (centred) by the margin to hold the shadow
    bool ShadowOnly = false; // every pixel of the area becomes shadow (a first pass under the object)
    int ObjectAlpha = 1;  // pixels with alpha below this count as outside the object (100: partial masks)
};

// Margin the shadow needs: max(1, 2 x max(|OffsetX|, |OffsetY|) + Trunc(5 x radius)).
int PxSoftShadowMargin(const TSoftShadow &s);

// Adds the soft shadow of the picture's alpha mask and returns the margin d. With Adapt the
// canvas first grows by d in width and height (centred, new pixels black and transparent)
// and the whole picture is the area; otherwise `area` (clipped; empty means the whole
// picture) is. The alpha is blurred over the area widened by d div 2 and moved by the
// offsets; then over the area widened by d every pixel outside the object whose moved blur
// differs from its alpha takes the shadow colour and the blurred alpha; the others keep
// theirs. A bitmap without alpha is taken as opaque. 24-bit (other formats become 24-bit).
int AddSoftShadow(TPxBitmap &bmp, const TSoftShadow &shadow, TPxRect area = {});

// Sobel edge magnitude per channel in place: min(255, round(sqrt(gx^2 + gy^2))), edge pixels
// repeated. 24-bit (other formats become 24-bit); alpha untouched.
void PxSobel(TPxBitmap &bmp);
