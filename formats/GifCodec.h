#pragma once
// GIF87a/GIF89a: one frame read at a time (the component composes animations), frames
// counted, single-frame files written with an optional transparent entry and comments.

#include <cstdint>
#include <string>

#include "formats/FileTypes.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

// Decodes frame GIFImageIndex (from 0) and counts every frame of the stream into
// frameCount (and GIFImageCount). Transparency goes into the bitmap's alpha channel unless
// ignoreAlpha.
void ReadGIFImage(TPxStream &stream, TPxBitmap &bitmap, int &frameCount, TIOParams &params,
                  TPxProgressRec &progress, bool paramsOnly, bool ignoreAlpha);
void WriteGIFImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                   TPxProgressRec &progress);
// Creates (empties) the file and writes the image into it; false when it failed.
bool WriteGIFFile(const std::string &fileName, const TPxBitmap &bitmap, TIOParams &params,
                  TPxProgressRec &progress);
// Image descriptors of a GIF file; 0 when it does not start with "GIF" or cannot be opened.
int CountGIFFramesInFile(const std::string &fileName);
int CountGIFFramesInStream(TPxStream &stream);

// The most pixels `bytes` of GIF data can stand for (plus a little for headers): a code of w
// bits gives at most 2^w indices (the table holds fewer strings than that, each one index
// longer than the one it grew from), so a byte gives at most 8 x 4096 / 12. Frames and
// screens beyond it are claims, not pictures.
double GIFMostPixelsOf(int64_t bytes);

// The codec's entries for the component.
void GIFReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                   TPxProgressRec &progress);
void GIFWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress);
