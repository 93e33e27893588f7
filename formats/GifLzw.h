#pragma once
// GIF's variable-width LZW coding of pixel indices. The stream routines are the defaults of
// the hook slots (LzwHooks.h); the buffer routines do the work and serve tests and benches.

#include <cstddef>
#include <cstdint>
#include <vector>

class TPxStream;
struct TPxProgressRec;

// Reads the data sub-blocks at the stream's position (after the code size byte) up to the
// zero block and decodes exactly `count` indices. On success the stream stands after the
// zero block; on failure (bad code, too few pixels, code size outside 2..8) it is put back.
bool GIFLZWDecode(TPxStream &stream, int minCodeSize, uint8_t *pixels, size_t count,
                  TPxProgressRec &progress);
// Writes `count` indices as data sub-blocks of 254 bytes (the last shorter) and the zero
// block; the caller writes the code size byte before. False on a short write.
bool GIFLZWEncode(TPxStream &stream, int minCodeSize, const uint8_t *pixels, size_t count,
                  TPxProgressRec &progress);

// Decodes a bare code stream (sub-blocks already joined). True when `count` indices came
// out before the end code or the end of the data. A full table without a clear code is
// valid: codes keep referring to the existing strings.
bool GIFLZWDecodeBuffer(const uint8_t *data, size_t size, int minCodeSize, uint8_t *pixels,
                        size_t count);
// The bare code stream of `count` indices (clear code first, end code last).
std::vector<uint8_t> GIFLZWEncodeBuffer(const uint8_t *pixels, size_t count, int minCodeSize);
