#pragma once
// Hook slots for the GIF and TIFF LZW coders. Windows that load or save such files install
// the routines into the Default* slots; TIOParams::SetDefaultParams copies them into the
// parameters, and the codecs call the copies. An empty routine means LZW data can be neither
// read nor written (the codec aborts).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TPxStream;
struct TPxProgressRec;

// GIF: decodes the sub-blocks that follow the code size byte at the stream's position into
// `pixels` (count indices, rows in stored order); false on bad data, the stream put back.
// Encodes count indices as sub-blocks and the terminator; the caller writes the code size.
using TPxGIFLZWDecoder = std::function<bool(TPxStream &stream, int minCodeSize, uint8_t *pixels,
                                            size_t count, TPxProgressRec &progress)>;
using TPxGIFLZWEncoder = std::function<bool(TPxStream &stream, int minCodeSize,
                                            const uint8_t *pixels, size_t count,
                                            TPxProgressRec &progress)>;
// TIFF: one strip at a time; the decoder stops at `expected` bytes.
using TPxTIFFLZWDecoder = std::function<bool(const uint8_t *in, size_t inSize,
                                             std::vector<uint8_t> &out, size_t expected)>;
using TPxTIFFLZWEncoder = std::function<bool(const uint8_t *in, size_t inSize,
                                             std::vector<uint8_t> &out)>;

TPxGIFLZWDecoder &DefaultGIFLZWDecoder();
TPxGIFLZWEncoder &DefaultGIFLZWEncoder();
TPxTIFFLZWDecoder &DefaultTIFFLZWDecoder();
TPxTIFFLZWEncoder &DefaultTIFFLZWEncoder();
