#pragma once
// EXIF blocks (the APP1 payload "Exif\0\0" + a small TIFF stream) and the turning of a
// picture by its EXIF orientation. The TIFF codec shares the tag-level half: the EXIF
// tags of a directory being written, and the EXIF fields of a directory read.

#include <cstddef>
#include <cstdint>
#include <vector>

class TIOParams;
class TPxBitmap;
class TTIFFTagList;
class TIFFTagDirectory;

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

// Adds the image-level EXIF tags to `mainList`, writes the EXIF directory (camera fields)
// at once and adds its pointer (34665).
void WriteTIFFEXIFTags(TTIFFTagList &mainList, TIOParams &params);
// Fills the EXIF fields from a main directory and the EXIF directory it points to
// (EXIFPresent when there is one). Orientation and resolution go through their setters.
void ReadTIFFEXIFFields(const TIFFTagDirectory &mainDir, TIOParams &params);
