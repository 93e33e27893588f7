#pragma once
// Small routines the codecs share: colour-layout conversion, Lab, alpha, two-colour
// detection, palette matching, byte swaps and the checked stream write.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/bitmap/PxBitmap.h"

class TPxStream;
class TIOParams;

// Colour layouts of the conversion hook.
enum : uint8_t {
    pxlRGB = 0,        // red, green, blue
    pxlBGR = 1,        // blue, green, red (the image layout)
    pxlInvCMYK = 2,    // 255 - C, M, Y, K
    pxlLab = 4,        // L 0..255, a and b signed bytes
    pxlGray = 5,
    pxlRGB48LE = 6,
    pxlRGB48BE = 7,
};

using TPxColorConvertFunc = void (*)(const uint8_t *src, uint8_t srcLayout, uint8_t *dst,
                                     const TIOParams *params, int count, uint8_t dstLayout);
// The process-wide hook the codecs call; pairs not handled leave dst untouched.
extern TPxColorConvertFunc PxConvertColors;
void PxDefaultConvertColors(const uint8_t *src, uint8_t srcLayout, uint8_t *dst,
                            const TIOParams *params, int count, uint8_t dstLayout);
// Colour management is never switched on; the switch is kept for the hook's first step.
extern bool PxColorManagementOn;

void RGBToLab(uint8_t lab[3], TRGB c);
TRGB LabToRGB(const uint8_t lab[3]);

// True when a 24-bit bitmap's alpha holds a value below 255 in one of rows 0, 3, 6 ...
bool HasTransparentPixels(const TPxBitmap &bitmap);
// Flattens the alpha channel onto `background` in the first `rows` rows (all when <= 0),
// then removes the alpha channel.
void BlendAlphaOntoColor(TPxBitmap &bitmap, TRGB background, int rows = 0);
// A 1-bit copy of a picture of exactly two colours (colour0, bit 0, the darker); null
// otherwise.
std::unique_ptr<TPxBitmap> TwoColorTo1BitBitmap(const TPxBitmap &bitmap, TRGB &colour0,
                                                TRGB &colour1);
int NearestPaletteIndex(const TRGB *palette, int count, TRGB c);
void Invert1BitBitmap(TPxBitmap &bitmap);
void CopySwapRedBlue(uint8_t *dst, const uint8_t *src, size_t count);
void SwapRedBlue(uint8_t *pixels, size_t count);
void SwapPaletteRedBlue(TRGB *palette, size_t count);

inline uint16_t ByteSwap16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }
inline uint32_t ByteSwap32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
inline uint16_t SwapBytes16If(uint16_t v, bool swap) { return swap ? ByteSwap16(v) : v; }
inline uint32_t SwapBytes32If(uint32_t v, bool swap) { return swap ? ByteSwap32(v) : v; }

// Writes count bytes; a short write (or a stream error) sets `aborting` and returns false.
// Never raises.
bool StreamWriteChecked(TPxStream &stream, bool &aborting, const void *buffer, int64_t count);
struct TPxProgressRec;
// The same, raising the record's abort flag.
bool StreamWriteChecked(TPxStream &stream, const TPxProgressRec &progress, const void *buffer,
                        int64_t count);
