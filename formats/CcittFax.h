#pragma once
// Fax run-length coding of black-and-white rows: modified Huffman (one-dimensional),
// Group 3 two-dimensional and Group 4. Rows are packed most significant bit first.
// Decoders produce 1 = white (the 1-bit bitmap's polarity); encoders take 1 = black.
// Nothing is kept between calls: callers carry bit positions, the partial output byte
// and the reference row.

#include "platform/bitmap/PxStream.h"

#include <cstdint>
#include <vector>

// Fill order: decoders read least significant bit first for any value but 1; encoders
// write least significant bit first only for 2.

// The next 32 bits at a bit position, most significant first; bytes past the end are zero.
uint32_t ReadCCITTWord(const uint8_t *data, int64_t length, int64_t bitPos, int fillOrder);

// One modified Huffman row from `startBit`; returns the bit position after it.
int64_t DecodeMHRow(uint8_t *row, const uint8_t *data, int64_t length, int fillOrder, int64_t startBit,
                    int width);
// A row that starts on a byte boundary at `data` (TIFF compression 2); returns the bytes used.
int64_t DecodeMHRowAligned(uint8_t *row, const uint8_t *data, int64_t length, int fillOrder, int width);
// One two-dimensional row against `refRow` (decoder polarity, ceil(width/8) bytes), which
// takes a copy of the result. With `eolMode` (Group 3) a row may start with an end of line
// and a tag bit choosing one-dimensional coding.
int64_t DecodeCCITT2DRow(uint8_t *row, const uint8_t *data, int64_t length, bool eolMode, int fillOrder,
                         int64_t startBit, uint8_t *refRow, int width);

// First position >= from whose bit equals `bit`; a position below 0 reads as 1; width when none.
int FindNextColorChange(const uint8_t *row, int from, int width, int bit);
// Clears `count` bits from `from`, never past width.
void SetRowBitsBlack(uint8_t *row, int from, int count, int width);

// What an encoder carries from call to call within one strip.
struct TCCITTCarry {
    int Bits = 0;                 // bits of the partly written byte (0..7)
    uint8_t Byte = 0;             // that byte, filled from the top
    std::vector<uint8_t> Ref;     // reference row (encoder polarity), empty before the first row
    void Reset() { Bits = 0; Byte = 0; Ref.clear(); }
};

// One modified Huffman row padded to a byte boundary (TIFF compression 2).
void EncodeMHRow(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting);
// The runs of one row, continuing the carry's partial byte.
void EncodeCCITT1DRow(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting,
                      TCCITTCarry &carry);
// Group 3 with end-of-line codes and two-dimensional rows after the first; null ends the strip.
void EncodeCCITTG3(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting,
                   TCCITTCarry &carry);
// Group 4; null ends the strip with the end-of-block code and padding.
void EncodeCCITTG4(const uint8_t *row, int width, TPxStream &stream, int fillOrder, bool &aborting,
                   TCCITTCarry &carry);

// Whole strips in memory, for callers that hold one: `compression` is the TIFF code 2, 3
// or 4; `t4Options` the T4/T6 options (bit 0 two-dimensional Group 3, bit 2 end-of-line
// mode for Group 4). The result holds `rows` rows of ceil(width/8) bytes, 1 = white.
std::vector<uint8_t> DecodeCCITTStrip(const uint8_t *data, int64_t length, int compression, uint32_t t4Options,
                                      int fillOrder, int width, int rows);
// Rows of ceil(width/8) bytes, 1 = black.
std::vector<uint8_t> EncodeCCITTStrip(const uint8_t *rows, int width, int height, int compression,
                                      int fillOrder);

// True when the built-in code tables form prefix-free sets (checked by the tests).
bool CCITTTablesConsistent();
