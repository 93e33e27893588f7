#pragma once
// Truevision Targa: colour-mapped, true-colour and grey images, raw or run-length coded,
// either row order and direction, with the version 2 extension area and footer.

#include "formats/FileTypes.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

// Header test: image type, depth, map type and size are plausible; the position is kept.
bool IsTGAStream(TPxStream &stream);
// Reads the image at the stream position; the footer is looked for at the stream's end.
// Alpha (32-bit pixels with 8 alpha bits, 32-bit map entries) goes into the bitmap's alpha
// channel unless ignoreAlpha.
void ReadTGAImage(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params,
                  TPxProgressRec &progress, bool paramsOnly, bool ignoreAlpha);
// Writes 1-, 4-, 8-, 24- or 32-bit images from a 24-bit or 1-bit bitmap; the bitmap's alpha
// channel, when it has transparent values, gives 32-bit pixels.
void WriteTGAImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                   TPxProgressRec &progress);

void TGAReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress);
void TGAWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress);
