#pragma once
// The byte layout of object records shared by the object store and the clipboard block:
// a little-endian writer, a bounded reader that throws on any cut, the record codec for
// every version, and the embedded images. No Qt here.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "drawboard/vector/PxVObject.h"
#include "platform/bitmap/PxBitmap.h"

// Raised by TVectBytesIn on a cut or a value it cannot accept.
class EVectRead : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TVectBytesOut {
public:
    std::vector<uint8_t> Bytes;
    void U8(uint8_t v) { Bytes.push_back(v); }
    void I32(int32_t v);
    void F64(double v);
    void Raw(const void *p, size_t n);
    void Str(const std::string &s); // int32 length and the bytes
};

class TVectBytesIn {
public:
    TVectBytesIn(const uint8_t *data, size_t size) : P_(data), End_(data + size) {}
    size_t Left() const { return size_t(End_ - P_); }
    const uint8_t *Pos() const { return P_; }
    uint8_t U8();
    bool Bool() { return U8() != 0; }
    int32_t I32();
    double F64(); // finite values only
    void Raw(void *out, size_t n);
    void Skip(size_t n);
    // A count of items of `itemSize` bytes each that must still fit in the bytes left.
    int32_t Count(size_t itemSize);
    std::string Str();

private:
    const uint8_t *P_;
    const uint8_t *End_;
};

inline constexpr uint8_t kPxvVersionFirst = '1';
inline constexpr uint8_t kPxvVersionLast = 'B';
// Groups deeper than this are refused: no real store nests at all.
inline constexpr int kPxvMaxGroupDepth = 16;

void WriteVectRecord(TVectBytesOut &out, const TPxVObject &o, int slot);

// A picture inside a block or store, found but not decoded yet: its bytes stay where they
// are. `Alpha` is the zlib alpha plane that old stores keep after the image (empty without).
struct TVectImageSpan {
    const uint8_t *Data = nullptr;
    size_t Size = 0;
    bool Bmp = false;
    const uint8_t *Alpha = nullptr;
    size_t AlphaSize = 0;
};

// One record and, for a group header, its members, appended to `out` in order.
// `defaultFont` is what an old ruler without a font gets. With `images` (the clipboard
// block) the PNG that may follow a bitmap record is located too, not decoded, and the
// record's BitmapIndex becomes its place in `images` (-1 without one). Throws EVectRead.
void ReadVectRecords(TVectBytesIn &in, uint8_t version, const TLogFont &defaultFont,
                     std::vector<TPxVObject> &out, std::vector<TVectImageSpan> *images = nullptr,
                     int depth = 0);

// Length of the PNG image that starts at `p` (signature to IEND), 0 when it is not whole.
size_t PngImageLength(const uint8_t *p, size_t size);
// Whether the pictures of one block or store may be decoded, judged from their headers
// alone: every header readable, their pixels together within `maxPixels`, and together no
// more decoded data than their bytes can expand to (as the image readers judge one file).
bool EmbeddedImagesFit(const std::vector<TVectImageSpan> &images, int64_t maxPixels);
// Decodes a whole PNG (or, with `bmp`, a BMP); false when it fails or is larger than
// `maxPixels`.
bool DecodeEmbeddedImage(const uint8_t *p, size_t size, bool bmp, int64_t maxPixels, TPxBitmap &out);
// The PNG of a bitmap; empty on failure.
std::vector<uint8_t> EncodePng(const TPxBitmap &bmp);
