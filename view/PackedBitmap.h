#pragma once
// Picture copies held deflated in memory: the bytes in bands packed at zlib's fast level,
// the bands in parallel; and the shape that turns a bitmap into raw bytes (pixels, then
// the alpha mask) and back. The view's undo list and the drawing board's steps keep
// their pictures this way. No Qt here.

#include "platform/bitmap/PxBitmap.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// dst[i] ^= src[i] for n bytes.
void PxXorBytes(uint8_t *dst, const uint8_t *src, size_t n);

// Raw bytes deflated in bands of at least 1 MiB, one per core up to 8.
class TDeflatedBytes {
public:
    // False when memory ran out (left empty then).
    bool Pack(const uint8_t *raw, size_t len);
    // `raw` must hold Size() bytes; false when the data does not inflate to them.
    bool Unpack(uint8_t *raw) const;
    // The XOR of `raw` (base.Size() bytes) with what `base` holds, packed band by band
    // in base's bands, so that neither is ever held raw whole.
    bool PackXor(const uint8_t *raw, const TDeflatedBytes &base);
    // XORs what it holds into `raw` (Size() bytes), band by band.
    bool UnpackXor(uint8_t *raw) const;
    size_t Size() const { return RawLen_; }
    size_t MemoryBytes() const;
    void Clear();

private:
    struct Band {
        size_t RawOffset = 0;
        size_t RawLen = 0;
        std::vector<uint8_t> Packed;
    };
    std::vector<Band> Bands_;
    size_t RawLen_ = 0;
};

// Size, format, palette and alpha of a bitmap, and its raw bytes.
struct TPxBitmapShape {
    int Width = 0;
    int Height = 0;
    TPxPixelFormat Format = pxNone;
    std::vector<TRGB> Palette;
    bool HasAlpha = false;
    size_t PixelBytes = 0;
    size_t AlphaBytes = 0;

    static TPxBitmapShape Of(const TPxBitmap &bmp);
    size_t RawLen() const { return PixelBytes + AlphaBytes; }
    // Same size, format and alpha: the raw bytes of the two line up.
    bool SameLayout(const TPxBitmapShape &o) const
    {
        return Width == o.Width && Height == o.Height && Format == o.Format && HasAlpha == o.HasAlpha;
    }
    // The bitmap's pixels then its alpha into `raw` (RawLen() bytes).
    static void CopyRaw(const TPxBitmap &bmp, uint8_t *raw);
    // A bitmap of this shape from raw bytes; false (out untouched) when it cannot be made.
    bool Build(const uint8_t *raw, TPxBitmap &out) const;
};

// One deflated picture copy: whole, or as its difference (XOR) to a whole copy of the
// same layout whose bytes it shares, which costs little for a small change of a large
// picture.
class TPackedBitmap {
public:
    // Null when memory ran out.
    static std::unique_ptr<TPackedBitmap> From(const TPxBitmap &bmp);
    // As its difference to `near` when `near` is a whole copy of the same layout and the
    // difference packs smaller than `near` does; otherwise whole. Null when memory ran out.
    static std::unique_ptr<TPackedBitmap> FromNear(const TPxBitmap &bmp, const TPackedBitmap *near);
    bool Pack(const TPxBitmap &bmp);
    // False, leaving `out` as it was, when the copy cannot be rebuilt.
    bool Unpack(TPxBitmap &out) const;
    const TPxBitmapShape &Shape() const { return Shape_; }
    bool IsWhole() const { return !Diff_; }
    // Bytes of its own (a difference's shared whole copy not counted).
    size_t MemoryBytes() const;
    // The whole bytes it uses (its own, or those it shares), for counting shared ones once.
    const TDeflatedBytes *WholeBytes() const { return Whole_.get(); }

private:
    TPxBitmapShape Shape_;
    std::shared_ptr<const TDeflatedBytes> Whole_;
    std::unique_ptr<TDeflatedBytes> Diff_; // set: the picture is Whole_ XOR Diff_
};
