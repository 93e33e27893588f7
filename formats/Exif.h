#pragma once
// EXIF blocks (the APP1 payload "Exif\0\0" + a small TIFF stream, written and read by the
// TIFF codec) and the turning of a picture by its EXIF orientation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class TIOParams;
class TPxBitmap;

// The EXIF block of the parameters; empty when it cannot be built.
std::vector<uint8_t> BuildEXIFBlock(TIOParams &params);
// True when the data begins with "Exif\0" and its TIFF stream was read into the
// parameters (EXIFPresent set, EXIFThumbnail filled when the block has one). Never throws.
bool ParseEXIFBlock(const uint8_t *data, size_t length, TIOParams &params);
// Copies the EXIF fields of a record filled from a TIFF directory into another record.
void CopyEXIFFields(const TIOParams &source, TIOParams &dest);
// Turns and flips the bitmap so that an image stored with `orientation` (1..8) shows
// upright; other values do nothing.
void ApplyEXIFOrientation(TPxBitmap &bitmap, int orientation);

// The whole EXIF APP1 segment of a JPEG file (0xFF 0xE1, length, "Exif\0\0" and its data)
// from the markers before the first scan; false when the file has none or is no JPEG.
bool ReadJPEGFileEXIFSegment(const std::string &fileName, std::vector<uint8_t> &segment);
// Inserts a whole segment right after the stream's start-of-image marker; false (stream
// unchanged) when the stream does not begin with one.
bool InsertSegmentAfterSOI(std::vector<uint8_t> &jpeg, const std::vector<uint8_t> &segment);
