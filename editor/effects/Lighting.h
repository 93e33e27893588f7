#pragma once
// The lighting adjustment of the colour dialog: shadows and highlights lifted or lowered,
// each weighted by a blurred luminance mask, then contrast and saturation. The masks come
// from a copy of at most 1000 x 1000 (fine) and 500 x 500 (coarse) pixels, stretched back to
// the picture's size. No Qt here.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct TLightingParams {
    int Shadows = 0;    // -100..100
    int Highlights = 0; // -100..100
    int Contrast = 0;   // -100..100
    int Saturation = 0; // -100..100
    bool Neutral() const { return !Shadows && !Highlights && !Contrast && !Saturation; }
};

// The lowest level 0..255 such that at most `fraction` of the pixels (each at Round((R + G +
// B) / 3)) lie at or above it; 255 when the pixels at 255 alone are more, or the picture is
// not 24-bit.
int BrightnessPercentile(const TPxBitmap &bmp, double fraction);

// Natural cubic spline through (xs, ys) in single precision: the second derivatives, 0 at
// both ends; and its value at x.
std::vector<float> SolveToneSpline(const std::vector<float> &xs, const std::vector<float> &ys);
float EvaluateToneSpline(const std::vector<float> &xs, const std::vector<float> &ys, const std::vector<float> &m,
                         float x);
// The mask's tone table for the level of the brightest 5 %: 0 at 0, 255 at 255, the middle
// lifted more the darker that level is.
void BuildShadowCurve(int level, uint8_t table[256]);

// The two 8-bit grey masks of a 24-bit source, its size; high values mark dark areas.
// Progress 4..24 in steps of 4. False (masks untouched) for a source that is not 24-bit.
bool BuildLightingLayers(const TPxBitmap &src, TPxBitmap &coarse, TPxBitmap &fine, const TPxProgress &progress = {});

// The blend over rows y1..y2 and columns x1..x2 (inclusive, clipped) from `src` into `dst`
// (24-bit, one size; may be one picture), the masks read at the same pixel. The masks are
// only read when shadows or highlights are set. The cancel flag is read before every row;
// rows not reached stay as they were. Progress at multiples of 4.
void BlendShadowsHighlights(const TPxBitmap &src, TPxBitmap &dst, const TPxBitmap *coarse, const TPxBitmap *fine,
                            const TLightingParams &p, int x1, int y1, int x2, int y2,
                            const std::atomic<bool> *cancel = nullptr, const TPxProgress &progress = {});
