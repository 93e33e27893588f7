#pragma once
// Turning the strips or tiles of one TIFF page into bitmap rows: decompression (none, fax,
// LZW, PackBits, Deflate, JPEG), sample unpacking, the horizontal predictor, and the
// conversion of each row by photometric interpretation, samples and bits.

#include "formats/LzwHooks.h"
#include "formats/ProgressRec.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

#include <cstdint>
#include <string>
#include <vector>

class TIOParams;

// What the reader learnt about one page.
struct TTIFFVars {
    uint32_t Width = 0, Height = 0, Samples = 1, Bits = 1, RowsPerStrip = 0;
    uint32_t TileWidth = 0, TileLength = 0; // 0: not tiled
    uint16_t Photometric = 2, Planar = 1, Orientation = 1, Compression = 1;
    std::vector<uint32_t> StripOffsets, StripByteCounts, TileOffsets, TileByteCounts;
    std::vector<TRGB> Palette;
    uint32_t Predictor = 1;
    std::vector<uint8_t> JPEGTables;
    uint32_t T4Options = 0, FillOrder = 1;
    std::string Software;
    uint32_t JPEGProc = 0, JPEGIFOffset = 0;
    uint32_t ExtraSamples = 0;
    bool Intel = true;
    bool IgnoreAlpha = false;
    bool WantAlpha = false; // the page's extra sample goes into the bitmap's alpha channel
    TIOParams *Params = nullptr;
    TPxStream *Stream = nullptr;
    int64_t Base = 0;
    TPxTIFFLZWDecoder LZW;
    int64_t RowsDone = 0; // progress counter
};

// True when a decoder exists for the page's compression.
bool TIFFCompressionSupported(uint16_t compression);
// True when rows of the page's layout can be converted into `format`.
bool TIFFLayoutSupported(const TTIFFVars &v, TPxPixelFormat format);

// Each decodes into the bitmap allocated at the page size (and its alpha channel when
// v.WantAlpha); failures set the progress record's abort flag and keep the rows done.
void DecodeTIFFStrips(TTIFFVars &v, TPxBitmap &bitmap, TPxProgressRec &progress);
void DecodeTIFFTiles(TTIFFVars &v, TPxBitmap &bitmap, TPxProgressRec &progress);
// The page's one JPEG stream (`length` from the file, 0 when not given) becomes the bitmap.
void DecodeTIFFOldJPEG(TTIFFVars &v, TPxBitmap &bitmap, TPxProgressRec &progress, uint32_t length);

// PackBits decoding of one row: stops at `want` bytes or the end of the input; returns the
// input bytes used. Missing output stays as it was; `filled`, when given, gets the bytes made.
int64_t DecodePackBits(const uint8_t *in, int64_t inLen, uint8_t *out, int64_t want, int64_t *filled = nullptr);
