#pragma once
// The colour adjustment of the colour dialog: channel offsets with brightness, contrast
// about the channel means, saturation, hue and gamma, in that order. No Qt here.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <atomic>

struct TColorAdjustParams {
    int Red = 0, Green = 0, Blue = 0; // offsets -255..255
    int Brightness = 0;               // -100..100, added to each offset
    int Contrast = 0;                 // -100..100
    int Hue = 0;                      // -180..180 degrees
    int Saturation = 0;               // -100..100
    double Gamma = 1;                 // at least 0.01
    int MeanR = -1, MeanG = -1, MeanB = -1; // contrast pivots before the offsets; -1: measure
    // Inclusive rectangle left alone (already computed); all -1: none.
    int ExLeft = -1, ExTop = -1, ExRight = -1, ExBottom = -1;
};

// The gamma slider (0..1800, 900 = 1.00): positions 0..900 are 0..1, 900..1800 are 1..10.
double SliderToGamma(int position);
int GammaToSlider(double gamma);
// The 16.16 contrast factor of a contrast -100..100.
int ContrastFactor(int contrast);

// The adjustment of rows y1..y2 and columns x1..x2 (inclusive, clipped) from `src` into `dst`
// (both 24-bit, one size; they may be the same picture). With contrast and an unknown mean,
// the offsets are applied first and the means measured on the result (src must then be dst).
// The cancel flag is read after each row; rows below a cancel stay as they were.
void ApplyColorAdjustment(const TPxBitmap &src, TPxBitmap &dst, const TColorAdjustParams &p, int x1, int y1, int x2,
                          int y2, const std::atomic<bool> *cancel = nullptr, const TPxProgress &progress = {});
