#pragma once
// TIFF reading for the image I/O component: one page of a multi-page file, its parameters
// and metadata, or only the page count. The EXIF code reads the TIFF stream inside an
// EXIF block through the same reader (parameters-only, then the thumbnail page).

#include "formats/IOParams.h"
#include "formats/ProgressRec.h"
#include "platform/bitmap/PxBitmap.h"
#include "platform/bitmap/PxStream.h"

// Reads page `params->TIFFImageIndex` (all pages are only counted without parameters) into
// `bitmap` and returns the number of pages in the chain. Offsets count from the stream's
// position when `baseAtCurrent`, else from 0. `ignoreAlpha` leaves the extra sample out;
// `thumbnail` refuses pages larger than 400 pixels. Bad data sets the progress record's
// abort flag; a page index past the last page ends quietly with the bitmap untouched.
int ReadTIFFImage(TPxBitmap *bitmap, TPxStream &stream, TIOParams *params, TPxProgressRec &progress,
                  bool paramsOnly, bool baseAtCurrent = true, bool ignoreAlpha = false, bool thumbnail = false);

// The codec's read routine for the I/O component (base at the stream's position).
void TIFFReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                    TPxProgressRec &progress);

// Turns and flips a bitmap by an EXIF/TIFF orientation value (1..8; others do nothing).
void TIFFApplyOrientation(TPxBitmap &bitmap, int orientation);

// Registers the TIFF codec and fills the TIFF LZW hook slots; the I/O component's start-up
// calls it, so every parameter set made afterwards carries the LZW routines.
void RegisterTIFFCodec();
