#pragma once
// JPEG reading and writing on libjpeg (the 6b interface of libjpeg-turbo), plus the stream
// utilities the TIFF and PDF code share: finding a JPEG start, measuring one, and the
// quantisation-table quality estimate.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/ProgressRec.h"

class TPxStream;
class TPxBitmap;
class TIOParams;

// Raised by the library's error exit, with its message text.
class EPxJpegException : public std::runtime_error {
public:
    explicit EPxJpegException(const std::string &msg) : std::runtime_error(msg) {}
};

// Decodes one JPEG image at the stream's position. `tables`, when given and not `stream`,
// is an abbreviated datastream holding only tables (read first). Never throws: every
// failure, a truncated or corrupt file included, sets the progress record's abort flag.
void ReadJPEGImage(TPxStream &stream, TPxStream *tables, TPxBitmap &bitmap, TIOParams &params,
                   TPxProgressRec &progress, bool paramsOnly, bool rawYCbCr, bool readMetadata,
                   bool invertCMYK, bool colorProfile);

// Encodes the bitmap as one JPEG image with the parameters' options and markers. A library
// error sets the abort flag and raises EPxJpegException; a short write sets the flag only.
void WriteJPEGImage(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                    TPxProgressRec &progress);

// Position of the first FF D8 FF among the 100 positions from the current one; -1 when
// none. The stream position is kept.
int64_t FindJPEGStart(TPxStream &stream);
// Bytes from the current position to just after the EOI marker (to the end when there is
// none). The stream position is kept.
int64_t GetJPEGStreamLength(TPxStream &stream);
// Qualities of the tables numbered 0 and 1 of every quantisation segment from the current
// position up to the end of the image (at most 15).
int EstimateDQTQualities(TPxStream &stream, std::vector<int> &qualities);

// The shapes the image I/O component calls (registered in Codecs.cpp).
void JPEGReadStream(TPxStream &stream, TPxBitmap &bitmap, TIOParams &params, bool paramsOnly,
                    TPxProgressRec &progress);
void JPEGWriteStream(TPxStream &stream, const TPxBitmap &bitmap, TIOParams &params,
                     TPxProgressRec &progress);
