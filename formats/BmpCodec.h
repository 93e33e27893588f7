#pragma once
// Windows and OS/2 bitmap files: 1, 4, 8, 16, 24 and 32 bits, RLE4 and RLE8 both ways,
// 12-, 40-, 64-byte and the longer (v4, v5) info headers, bottom-up and top-down rows.

#include <cstdint>
#include <vector>

#include "formats/FileTypes.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

// Reads one bitmap at the stream position. dataSize 0: the file header's size is taken.
// noFileHeader: a bare DIB (info header first, as on the clipboard). ignoreAlpha: the fourth
// byte of 32-bit pixels is not kept.
void ReadBMPImage(TPxStream &stream, TPxBitmap &bitmap, int64_t dataSize, TIOParams &params,
                  TPxProgressRec &progress, bool paramsOnly, bool noFileHeader, bool ignoreAlpha);
void WriteBMPImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                   TPxProgressRec &progress);

// The codec's entries for the component.
void BMPReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress);
void BMPWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress);

// Icon-directory signature; the position is restored.
bool IsICOStream(TPxStream &stream);

// One row of indices (one a byte) run-length coded; the row ends with 0, 0.
std::vector<uint8_t> EncodeRLE8Row(const uint8_t *indices, int count);
std::vector<uint8_t> EncodeRLE4Row(const uint8_t *indices, int count);
