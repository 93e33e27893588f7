#pragma once
// Per-pixel colour operations. Each works in place on the whole bitmap or on `rect`
// (clipped), leaves the alpha channel alone unless it says so, and reads other formats
// as colour: 24-bit and 8-bit grey are worked on directly, a palette by its entries.

#include "platform/bitmap/PxBitmap.h"
#include "platform/imaging/ImagingTypes.h"

#include <cstdint>
#include <vector>

// Every channel becomes the luminance (21 R + 71 G + 8 B) / 100; the format is kept.
void PxConvertToGray(TPxBitmap &bmp);
void PxConvertToGray(TPxBitmap &bmp, TPxRect rect);

// Every channel c becomes 255 - c (1-bit: every bit inverted).
void PxNegative(TPxBitmap &bmp);
void PxNegative(TPxBitmap &bmp, TPxRect rect);

// Contrast about the middle grey: c' = 128 + (c - 128) x (100 + amount) / 100, clamped;
// amount -100 gives flat grey, 0 nothing, 100 doubles the contrast. 24-bit and grey only.
void PxContrast(TPxBitmap &bmp, int amount);

// Number of distinct colours (as 24-bit colours; alpha ignored). 0 for an empty bitmap.
int64_t PxCountColors(const TPxBitmap &bmp);

// Per-channel mean as callers measure it: each row's integer mean, then the integer mean
// of those row means. Zeros for an empty bitmap.
TRGB PxChannelMeans(const TPxBitmap &bmp);

// Gives alpha `alpha` to every pixel whose three channels each lie within lo..hi
// (inclusive); an alpha channel is created (opaque) when there is none.
void SetTransparentColors(TPxBitmap &bmp, TRGB lo, TRGB hi, uint8_t alpha = 0);

// Fills the selection with `color`: the rectangle, or through `mask` (the rectangle's
// size, 255 filled, 0 kept, values between blend). Alpha is left alone.
void ClearSel(TPxBitmap &bmp, TPxRect rect, const TPxMask *mask, TRGB color);

// Gamma correction of 24-bit and grey pixels: c' = 255 x (c / 255)^(1 / gamma).
void PxGamma(TPxBitmap &bmp, double gamma);

// The black-and-white threshold that best splits the luminance histogram in two
// (between-class variance); the automatic threshold of the two-colour conversion.
int PxAutoThreshold(const TPxBitmap &bmp);

// An 8-bit palette picture of the source's colours mapped to the nearest palette entry
// (looked up at 5 bits a channel), with Floyd-Steinberg error diffusion when `dither` is
// set; the alpha channel is kept. Empty when the palette is empty or above 256 entries.
TPxBitmap PxMapToPalette(const TPxBitmap &src, const std::vector<TRGB> &palette, bool dither);
