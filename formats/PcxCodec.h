#pragma once
// ZSoft PCX images (1, 4, 8 and 24 bits, 16-colour EGA planes, run-length coded or raw) and
// the DCX container of PCX pages.

#include <cstddef>
#include <cstdint>

#include "formats/FileTypes.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

// Reads the image at the stream position; dataSize (header included) locates the 256-colour
// palette at its end.
void ReadPCXImage(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                  TPxProgressRec &progress, int64_t dataSize);
void WritePCXImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                   TPxProgressRec &progress);
// Run-length codes count bytes taken every step-th from src; dst holds 2 * count + 1.
// Returns the bytes written; an odd count gets a 0 byte appended first.
size_t EncodePCXLine(uint8_t *dst, const uint8_t *src, int count, int step);

// Signature and a table whose offsets all lie inside the stream; the position is kept.
bool IsDCXStream(TPxStream &stream);
// Entries of the table before its 0 offset (at most 1024); the position is kept.
int CountDCXPages(TPxStream &stream);
// Reads page DCXImageIndex (clamped to the pages there are).
void ReadDCXPage(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                 TPxProgressRec &progress);
// Rebuilds the DCX stream with the bitmap as a new page before old page DCXImageIndex
// (appended when the index is at or past the old page count).
void WriteDCXPage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                  TPxProgressRec &progress);

void PCXReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress);
void PCXWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress);
void DCXReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress);
void DCXWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress);
