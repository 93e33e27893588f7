#pragma once
// PNG images: read through libpng; written with our own row filtering and a zlib stream
// deflated in parallel bands, in ordinary PNG chunks.

#include <cstdint>

#include "formats/FileTypes.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

// Reads 8 bytes and steps back; true on the PNG signature's first four bytes.
bool IsPNGStream(TPxStream &stream);

// Transparency (alpha colour types and tRNS) goes into the bitmap's alpha channel.
void ReadPNGImage(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params,
                  TPxProgressRec &progress, bool paramsOnly);
// deflateThreads: 0 one band per processor, 1 one ordinary zlib stream.
void WritePNGImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                   TPxProgressRec &progress, int deflateThreads = 0);

void PNGReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress);
void PNGWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress);
