#pragma once
// TIFF writing for the image I/O component: a new one-page file or stream, a page
// inserted into an existing Intel-order file, or (without a bitmap) the small TIFF stream
// of an EXIF block. Always Intel byte order; offsets count from the TIFF header.

#include "formats/IOParams.h"
#include "formats/ProgressRec.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

#include <cstdint>
#include <vector>

// Returns the page count of the result: 1 for a new file, the new count after an
// insertion, 0 when refused or failed (abort flag set). BitsPerSample, SamplesPerPixel
// and TIFFCompression of `params` are restored afterwards.
int WriteTIFFImage(TPxStream &stream, bool insert, const TPxBitmap *bitmap, TIOParams &params,
                   TPxProgressRec &progress);

// The codec's routines for the I/O component.
void TIFFWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress);
// Inserts at params.TIFFImageIndex (past the last page: appended). The new page and its
// directory are written first and the chain pointer last, so a failure leaves the old
// chain whole. Big-endian files are refused untouched.
int TIFFInsertPage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params, TPxProgressRec &progress);

// PackBits coding of one row appended to `out`.
void EncodePackBits(const uint8_t *row, int64_t length, std::vector<uint8_t> &out);

// The TIFF stream of an EXIF block (no image), for the JPEG writer.
std::vector<uint8_t> BuildTIFFEXIFStream(TIOParams &params);
