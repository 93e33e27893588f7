#pragma once
// LZW coding of TIFF compression 5: codes of 9 to 12 bits, most significant bit first,
// Clear 256, end of information 257, the width growing one code early. Both routines
// work a row at a time on one strip; the state lives for one strip.

#include "platform/bitmap/PxStream.h"

#include <cstdint>
#include <vector>

struct TIFFLZWDecodeState;
struct TIFFLZWEncodeState;

// Decoder hook: state null creates it and returns the first row; then each call returns
// the next row of the same strip (`data` is not read again); data null frees the state
// and returns null. Null is also the answer for corrupt data. The returned row holds
// exactly `rowLength` bytes; once the strip's codes run out the rest is zero.
using TTIFFLZWDecoder = const uint8_t *(*)(const uint8_t *data, int64_t stripLength, int64_t rowLength,
                                           TIFFLZWDecodeState *&state);
// Encoder hook: state null creates it (writing Clear) and codes the bytes; row null ends
// the strip (pending code, end of information, padding) and frees the state. A short
// write sets `aborting`.
using TTIFFLZWEncoder = void (*)(const uint8_t *row, int64_t length, TPxStream &stream,
                                 TIFFLZWEncodeState *&state, bool &aborting);

const uint8_t *TIFFLZWDecode(const uint8_t *data, int64_t stripLength, int64_t rowLength,
                             TIFFLZWDecodeState *&state);
void TIFFLZWEncode(const uint8_t *row, int64_t length, TPxStream &stream, TIFFLZWEncodeState *&state,
                   bool &aborting);

// Whole-buffer forms for callers that hold a strip in memory. Decode stops at the end of
// information, at `maxOut` bytes or at corrupt data (then `ok` is false).
std::vector<uint8_t> TIFFLZWDecodeBuffer(const uint8_t *data, int64_t length, int64_t maxOut, bool &ok);
std::vector<uint8_t> TIFFLZWEncodeBuffer(const uint8_t *data, int64_t length);

// The same in the shape of the I/O component's hook slots (whole strips).
bool TIFFLZWStripDecode(const uint8_t *in, size_t inSize, std::vector<uint8_t> &out, size_t expected);
bool TIFFLZWStripEncode(const uint8_t *in, size_t inSize, std::vector<uint8_t> &out);
