#pragma once
// The picture container every engine works on: rows top-down, each row padded to a
// 4-byte boundary, an optional separate 8-bit alpha mask (255 opaque). No Qt here.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

enum TPxPixelFormat : int {
    pxNone = 0,
    px1bit = 1,   // rows packed most significant bit first, 1 = white
    px8pal = 2,   // one byte an index into Palette
    px8gray = 3,
    px16gray = 4, // host-order 16-bit values
    px24bit = 5,  // blue, green, red bytes
    px32f = 6,    // one host-order float a pixel (0..1)
    pxCMYK = 7,   // cyan, magenta, yellow, black bytes
    pxRGB48 = 8,  // three host-order 16-bit values: red, green, blue
};

#pragma pack(push, 1)
struct TRGB {
    uint8_t b = 0, g = 0, r = 0;
    friend bool operator==(const TRGB &, const TRGB &) = default;
};
struct TCMYK {
    uint8_t c = 0, m = 0, y = 0, k = 0;
    friend bool operator==(const TCMYK &, const TCMYK &) = default;
};
struct TRGB48 {
    uint16_t r = 0, g = 0, b = 0;
    friend bool operator==(const TRGB48 &, const TRGB48 &) = default;
};
#pragma pack(pop)
static_assert(sizeof(TRGB) == 3 && sizeof(TCMYK) == 4 && sizeof(TRGB48) == 6);

inline constexpr TRGB PxRGB(uint8_t r, uint8_t g, uint8_t b) { return TRGB{b, g, r}; }

// A 16-bit sample to 8 bits, rounded to the nearest (v * 255 / 65535), as other tools reduce it;
// dropping the low byte makes a quarter of the values one too dark.
inline constexpr uint8_t Px16To8(uint16_t v) { return uint8_t((uint32_t(v) * 255u + 32767u) / 65535u); }

// The one device conversion between CMYK (0 = no ink) and RGB without a colour profile,
// used by the bitmap and every reader and writer: r = (255 - c)(255 - k) / 255, rounded.
inline constexpr TRGB PxCMYKToRGB(int c, int m, int y, int k)
{
    const int ik = 255 - k;
    return PxRGB(uint8_t(((255 - c) * ik + 127) / 255), uint8_t(((255 - m) * ik + 127) / 255),
                 uint8_t(((255 - y) * ik + 127) / 255));
}
// Its inverse: as much black as the brightest channel allows, the rest in colour ink.
inline constexpr TCMYK PxRGBToCMYK(TRGB v)
{
    const int mx = v.r > v.g ? (v.r > v.b ? v.r : v.b) : (v.g > v.b ? v.g : v.b);
    if (mx == 0)
        return TCMYK{0, 0, 0, 255};
    auto ink = [mx](int ch) { return uint8_t(255 - (ch * 255 + mx / 2) / mx); };
    return TCMYK{ink(v.r), ink(v.g), ink(v.b), uint8_t(255 - mx)};
}

// Bits one pixel of the format takes (0 for pxNone).
int PxBitsPerPixel(TPxPixelFormat f);
// Bytes of one row of `width` pixels, padded to 4 bytes; 0 when it would overflow.
size_t PxRowStride(int width, TPxPixelFormat f);

// Largest picture we allocate at all; readers cap lower (see formats).
inline constexpr int64_t kPxMaxPixels = int64_t(1) << 31;

// An 8-bit mask the size of its bitmap. `Full` is a hint kept by the operations
// that fill the whole mask: true means every value is 255.
class TPxMask {
public:
    TPxMask() = default;
    TPxMask(int width, int height, uint8_t value = 255);

    bool Allocate(int width, int height, uint8_t value = 255);
    void Free();
    bool Empty() const { return Width == 0 || Height == 0; }

    uint8_t *Row(int y) { return Data.data() + size_t(y) * size_t(Width); }
    const uint8_t *Row(int y) const { return Data.data() + size_t(y) * size_t(Width); }
    uint8_t &At(int x, int y) { return Row(y)[x]; }
    uint8_t At(int x, int y) const { return Row(y)[x]; }

    void Fill(uint8_t value);
    // Recomputes `Full` from the values; returns it.
    bool SyncFull();

    int Width = 0;
    int Height = 0;
    bool Full = true;
    std::vector<uint8_t> Data; // Width * Height bytes, no padding
};

// Frees a bitmap's heap pixels with delete[], its mapped ones with munmap.
struct TPxPixelFree {
    size_t MappedBytes = 0;
    void operator()(uint8_t *p) const;
};

class TPxBitmap {
public:
    TPxBitmap() = default;
    TPxBitmap(int width, int height, TPxPixelFormat format = px24bit);
    TPxBitmap(const TPxBitmap &other);
    TPxBitmap &operator=(const TPxBitmap &other);
    TPxBitmap(TPxBitmap &&other) noexcept;
    TPxBitmap &operator=(TPxBitmap &&other) noexcept;
    ~TPxBitmap();

    // Allocates zeroed pixels (black, or index 0); drops the alpha channel. A size of
    // 0 x 0 or pxNone frees. False, leaving the bitmap empty, when the size is negative
    // or too large to allocate.
    bool Allocate(int width, int height, TPxPixelFormat format = px24bit);
    // Allocate without clearing the pixels (only each row's padding): for a decoder that
    // writes every row before any is read, and frees the bitmap when it cannot. A bitmap
    // in memory that has that size and format already keeps its pixels' memory (the old
    // pixels until they are written): no fresh pages to map in.
    bool AllocateForWriting(int width, int height, TPxPixelFormat format = px24bit);
    // Allocate whose pixels, when they take `threshold` bytes or more, live in an unlinked
    // temporary file mapped into memory (scanned pages: many large pages must not fill the
    // memory). Smaller pictures, or a folder that cannot take the file, stay in memory.
    bool AllocateFileBacked(int width, int height, TPxPixelFormat format, size_t threshold);
    // The pixels live in a mapped file.
    bool FileBacked() const { return Pixels_.get_deleter().MappedBytes != 0; }
    void Free();
    bool Empty() const { return Width_ == 0 || Height_ == 0 || Format_ == pxNone; }
    // Deep copy of pixels, palette and alpha.
    void Assign(const TPxBitmap &other) { *this = other; }

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    TPxPixelFormat PixelFormat() const { return Format_; }
    int BitCount() const { return PxBitsPerPixel(Format_); }
    size_t RowLen() const { return Stride_; }
    size_t SizeInBytes() const { return Stride_ * size_t(Height_); }

    uint8_t *Bits() { return Pixels_.get(); }
    const uint8_t *Bits() const { return Pixels_.get(); }
    uint8_t *Scanline(int y) { return Pixels_.get() + size_t(y) * Stride_; }
    const uint8_t *Scanline(int y) const { return Pixels_.get() + size_t(y) * Stride_; }
    TRGB *Row24(int y) { return reinterpret_cast<TRGB *>(Scanline(y)); }
    const TRGB *Row24(int y) const { return reinterpret_cast<const TRGB *>(Scanline(y)); }

    // Any format read as colour (palette looked up, grey spread, CMYK and 48-bit reduced).
    TRGB GetPixel(int x, int y) const;
    // Any format written from a colour (grey by luminance, 1-bit white at luminance >= 128,
    // palette by the nearest entry).
    void SetPixel(int x, int y, TRGB c);

    // Palette of px8pal (and of px1bit when a file gave one; empty means black/white).
    std::vector<TRGB> Palette;

    // Every pixel set to the colour, converted as SetPixel does.
    void Fill(TRGB c);

    // In place; false (unchanged) when empty or out of memory.
    bool ConvertTo24Bit();
    // Threshold on luminance (0.21 R + 0.71 G + 0.08 B); white at >= threshold.
    bool ConvertTo1Bit(int threshold = 128);
    // 24-bit from any format, to 1-bit, 8-bit grey (by luminance) or back to 24-bit.
    bool ConvertTo(TPxPixelFormat target);

    bool HasAlphaChannel() const { return Alpha_ != nullptr; }
    // The alpha mask, created filled with `value` when there is none.
    TPxMask &AlphaChannel(uint8_t value = 255);
    const TPxMask *AlphaChannelPtr() const { return Alpha_.get(); }
    TPxMask *AlphaChannelPtr() { return Alpha_.get(); }
    void RemoveAlphaChannel();
    // Copies a mask of the same size into the alpha channel; false on a size mismatch.
    bool CopyAlphaFrom(const TPxMask &mask);
    // The same, taking the mask's memory instead of a copy.
    bool CopyAlphaFrom(TPxMask &&mask);
    // True when there is no alpha channel or every value is 255.
    bool IsAlphaFull() const;

    void FlipHorizontal();
    void FlipVertical();
    // Quarter turns clockwise (negative: anticlockwise); the alpha channel turns along.
    void RotateQuarters(int quarters);

private:
    int Width_ = 0;
    int Height_ = 0;
    TPxPixelFormat Format_ = pxNone;
    size_t Stride_ = 0;
    bool AllocateRows(int width, int height, TPxPixelFormat format, bool clear, size_t fileThreshold = 0);
    using TPixelFree = TPxPixelFree;
    using TPixels = std::unique_ptr<uint8_t[], TPxPixelFree>;
    TPixels Pixels_;
    std::unique_ptr<TPxMask> Alpha_;
};

// Luminance with the weights the program uses everywhere (21/71/8 of 100).
inline uint8_t PxLuminance(TRGB c)
{
    return uint8_t((c.r * 21 + c.g * 71 + c.b * 8) / 100);
}
