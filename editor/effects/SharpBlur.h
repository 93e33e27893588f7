#pragma once
// The pixel routines of the sharpen / blur, oil painting and sketch dialog. Rectangles are
// inclusive (x1..x2, y1..y2) as the dialog computes them. Each reads the cancel flag before
// every row (rows not reached stay as they were) and reports progress 0..100 from the
// calling thread. No Qt here.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The dialog's hidden radius slider: positions 10..100 are position / 100, others
// (position - 100) / 10 + 1; and back.
double SliderToRadius(int position);
int RadiusToSlider(double radius);
// The blur radius of an amount 0..100: (amount + 3) x (1 + amount / 100) / 10.
double BlurRadiusOfAmount(int amount);
// Half of the blur kernel for a radius (weights in 1/65536, index 0 the centre).
std::vector<int32_t> BlurKernel(double radius);

// Sharpen: each channel v of `src` over the rectangle becomes clamp(Trunc(v + (v - mean) x
// amount / 20)) in `dst`, the mean taken over the window (window div 2 each way, clipped to
// the whole picture) without its centre row and column (0 when that leaves nothing). Both
// 24-bit and of one size, else nothing happens.
void SharpenRect(const TPxBitmap &src, TPxBitmap &dst, int x1, int y1, int x2, int y2, int window, int amount,
                 const std::atomic<bool> *cancel = nullptr, const TPxProgress &progress = {});

// Gaussian blur of the rectangle in place with the imaging layer's kernel and passes; only
// pixels inside the rectangle are read; the alpha channel is left alone. 24-bit only.
void GaussianBlurRect(TPxBitmap &bmp, int x1, int y1, int x2, int y2, double radius,
                      const std::atomic<bool> *cancel = nullptr, const TPxProgress &progress = {});

// Oil painting over the rectangle in place: each pixel takes the mean colour of the most
// frequent luminance level (of `levels` + 1) in its window of offsets -(window div 2) ..
// +(window - window div 2); ties go to the lower level. 24-bit only.
void OilPaint(TPxBitmap &bmp, int x1, int y1, int x2, int y2, int window, int levels,
              const std::atomic<bool> *cancel = nullptr, const TPxProgress &progress = {});

// The sketch base of a working copy: grey, Sobel edges Trunc(sqrt(gx^2 + gy^2) / 4) capped at
// 255 with the border at 0 (the picture padded by one repeated pixel first when it is at
// least 2 x 2), then negative; 24-bit afterwards, a transparent alpha channel kept.
void MakeSketchBase(TPxBitmap &bmp);
// The gamma of a sketch amount 1..10: 0.50, 0.40, 0.30, 0.22, 0.19, 0.16, 0.13, 0.10, 0.07, 0.05.
double SketchGammaOfAmount(int amount);
// LUT[i] = clamp(Round(255 x (i / 255)^(1 / gamma))) on the channels of `mask` (1 red,
// 2 green, 4 blue) of the whole 24-bit picture.
void ApplyGammaToChannels(TPxBitmap &bmp, int mask, double gamma, const std::atomic<bool> *cancel = nullptr,
                          const TPxProgress &progress = {});
