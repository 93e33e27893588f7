#include "platform/bitmap/PxBitmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <cstdlib>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

int PxBitsPerPixel(TPxPixelFormat f)
{
    switch (f) {
    case px1bit: return 1;
    case px8pal:
    case px8gray: return 8;
    case px16gray: return 16;
    case px24bit: return 24;
    case px32f:
    case pxCMYK: return 32;
    case pxRGB48: return 48;
    case pxNone: break;
    }
    return 0;
}

size_t PxRowStride(int width, TPxPixelFormat f)
{
    const int bpp = PxBitsPerPixel(f);
    if (width <= 0 || bpp == 0)
        return 0;
    // int64 holds width * 48 for any int width.
    const int64_t bits = int64_t(width) * bpp;
    const uint64_t bytes = uint64_t((bits + 31) / 32) * 4;
    if (bytes > uint64_t(std::numeric_limits<size_t>::max()))
        return 0;
    return size_t(bytes);
}

// ---------------------------------------------------------------- TPxMask

TPxMask::TPxMask(int width, int height, uint8_t value)
{
    Allocate(width, height, value);
}

bool TPxMask::Allocate(int width, int height, uint8_t value)
{
    Free();
    if (width < 0 || height < 0)
        return false;
    if (width == 0 || height == 0)
        return true;
    if (int64_t(width) * height > kPxMaxPixels)
        return false;
    try {
        Data.assign(size_t(width) * size_t(height), value);
    } catch (const std::bad_alloc &) {
        Data.clear();
        return false;
    }
    Width = width;
    Height = height;
    Full = value == 255;
    return true;
}

void TPxMask::Free()
{
    std::vector<uint8_t>().swap(Data);
    Width = Height = 0;
    Full = true;
}

void TPxMask::Fill(uint8_t value)
{
    std::fill(Data.begin(), Data.end(), value);
    Full = value == 255;
}

bool TPxMask::SyncFull()
{
    Full = std::all_of(Data.begin(), Data.end(), [](uint8_t v) { return v == 255; });
    return Full;
}

// ---------------------------------------------------------------- TPxBitmap

TPxBitmap::TPxBitmap(int width, int height, TPxPixelFormat format)
{
    Allocate(width, height, format);
}

TPxBitmap::TPxBitmap(const TPxBitmap &other)
{
    *this = other;
}

TPxBitmap &TPxBitmap::operator=(const TPxBitmap &other)
{
    if (this == &other)
        return *this;
    TPixels pixels;
    if (other.Pixels_) {
        pixels = TPixels(new uint8_t[other.SizeInBytes()], TPixelFree{});
        std::memcpy(pixels.get(), other.Pixels_.get(), other.SizeInBytes());
    }
    std::unique_ptr<TPxMask> alpha;
    if (other.Alpha_)
        alpha = std::make_unique<TPxMask>(*other.Alpha_);
    Palette = other.Palette;
    Width_ = other.Width_;
    Height_ = other.Height_;
    Format_ = other.Format_;
    Stride_ = other.Stride_;
    Pixels_ = std::move(pixels);
    Alpha_ = std::move(alpha);
    return *this;
}

TPxBitmap::TPxBitmap(TPxBitmap &&other) noexcept
{
    *this = std::move(other);
}

TPxBitmap &TPxBitmap::operator=(TPxBitmap &&other) noexcept
{
    if (this == &other)
        return *this;
    Palette = std::move(other.Palette);
    Width_ = other.Width_;
    Height_ = other.Height_;
    Format_ = other.Format_;
    Stride_ = other.Stride_;
    Pixels_ = std::move(other.Pixels_);
    Alpha_ = std::move(other.Alpha_);
    other.Palette.clear();
    other.Width_ = other.Height_ = 0;
    other.Format_ = pxNone;
    other.Stride_ = 0;
    return *this;
}

TPxBitmap::~TPxBitmap() = default;

namespace {
// A screen-sized picture is touched page by page right after allocation; asking for huge
// pages first saves thousands of page faults (a quarter of the time of reading a file).
void AdviseHugePages(uint8_t *p, size_t bytes)
{
    constexpr uintptr_t kHuge = uintptr_t(2) << 20;
    if (bytes < 2 * kHuge)
        return;
    uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kHuge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE); // a hint: failure is harmless
}
// Every page of a new picture is written next (cleared, or filled by its reader): one call
// maps them all in instead of a fault a page. A hint: an older kernel refuses it and the
// pages fault in as before.
void PopulatePages(uint8_t *p, size_t bytes)
{
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
    constexpr uintptr_t kPage = 4096;
    if (bytes < (size_t(1) << 20))
        return;
    const uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(p) + bytes) & ~(kPage - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
}
} // namespace

bool TPxBitmap::Allocate(int width, int height, TPxPixelFormat format)
{
    return AllocateRows(width, height, format, true);
}

bool TPxBitmap::AllocateForWriting(int width, int height, TPxPixelFormat format)
{
    return AllocateRows(width, height, format, false);
}

bool TPxBitmap::AllocateFileBacked(int width, int height, TPxPixelFormat format, size_t threshold)
{
    return AllocateRows(width, height, format, true, threshold == 0 ? 1 : threshold);
}

void TPxPixelFree::operator()(uint8_t *p) const
{
    if (MappedBytes)
        munmap(p, MappedBytes);
    else
        delete[] p;
}

namespace {
// Zeroed pixels in an unlinked file of the temporary folder, mapped shared so that the
// kernel writes them back to the file instead of to swap; null when that fails.
uint8_t *MapTemporaryFile(size_t bytes)
{
    const char *dir = std::getenv("TMPDIR");
    std::string templ = std::string(dir && *dir ? dir : "/tmp") + "/blc-page-XXXXXX";
    const int fd = mkstemp(templ.data());
    if (fd < 0)
        return nullptr;
    unlink(templ.c_str());
    void *p = MAP_FAILED;
    if (ftruncate(fd, off_t(bytes)) == 0)
        p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd); // the mapping keeps the file
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t *>(p);
}
} // namespace

bool TPxBitmap::AllocateRows(int width, int height, TPxPixelFormat format, bool clear, size_t fileThreshold)
{
    // The palette is the caller's: readers may set it before or after allocating.
    if (!clear && !fileThreshold && Pixels_ && !FileBacked() && width == Width_ && height == Height_ &&
        format == Format_ && width > 0 && height > 0) {
        Alpha_.reset();
        const size_t used = (size_t(width) * size_t(PxBitsPerPixel(format)) + 7) / 8;
        if (used < Stride_)
            for (int y = 0; y < height; ++y)
                std::memset(Pixels_.get() + size_t(y) * Stride_ + used, 0, Stride_ - used);
        return true;
    }
    Pixels_.reset();
    Alpha_.reset();
    Width_ = Height_ = 0;
    Format_ = pxNone;
    Stride_ = 0;
    if (width < 0 || height < 0 || int(format) < int(pxNone) || int(format) > int(pxRGB48))
        return false;
    if (width == 0 || height == 0 || format == pxNone)
        return true;
    if (int64_t(width) * height > kPxMaxPixels)
        return false;
    const size_t stride = PxRowStride(width, format);
    if (stride == 0 || stride > std::numeric_limits<size_t>::max() / size_t(height))
        return false;
    const size_t bytes = stride * size_t(height);
    if (fileThreshold && bytes >= fileThreshold) {
        // A fresh file reads as zeros: nothing to clear.
        if (uint8_t *m = MapTemporaryFile(bytes)) {
            Pixels_ = TPixels(m, TPixelFree{bytes});
            Width_ = width;
            Height_ = height;
            Format_ = format;
            Stride_ = stride;
            return true;
        }
    }
    uint8_t *p = new (std::nothrow) uint8_t[bytes];
    if (!p)
        return false;
    AdviseHugePages(p, bytes);
    PopulatePages(p, bytes);
    if (clear) {
        std::memset(p, 0, bytes);
    } else {
        // Padding no decoder writes stays defined: writers and comparisons see whole rows.
        const size_t used = (size_t(width) * size_t(PxBitsPerPixel(format)) + 7) / 8;
        if (used < stride)
            for (int y = 0; y < height; ++y)
                std::memset(p + size_t(y) * stride + used, 0, stride - used);
    }
    Pixels_ = TPixels(p, TPixelFree{});
    Width_ = width;
    Height_ = height;
    Format_ = format;
    Stride_ = stride;
    return true;
}

void TPxBitmap::Free()
{
    Allocate(0, 0, pxNone);
    Palette.clear();
}

namespace {

uint8_t Grey16To8(uint16_t v) { return Px16To8(v); }

TRGB Grey(uint8_t v) { return TRGB{v, v, v}; }

uint8_t FloatTo8(float v)
{
    if (!(v > 0.f)) // also NaN
        return 0;
    if (v >= 1.f)
        return 255;
    return uint8_t(std::lround(v * 255.f));
}

int ColourDistance(TRGB a, TRGB b)
{
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

int NearestIndex(const std::vector<TRGB> &pal, TRGB c)
{
    int best = 0, bestDist = std::numeric_limits<int>::max();
    for (size_t i = 0; i < pal.size(); ++i) {
        const int d = ColourDistance(pal[i], c);
        if (d < bestDist) {
            bestDist = d;
            best = int(i);
            if (d == 0)
                break;
        }
    }
    return best;
}

bool GetBit(const uint8_t *row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

void PutBit(uint8_t *row, int x, bool on)
{
    const uint8_t m = uint8_t(0x80 >> (x & 7));
    if (on)
        row[x >> 3] |= m;
    else
        row[x >> 3] &= uint8_t(~m);
}

} // namespace

TRGB TPxBitmap::GetPixel(int x, int y) const
{
    const uint8_t *row = Scanline(y);
    switch (Format_) {
    case px1bit: {
        const bool bit = GetBit(row, x);
        if (Palette.size() == 2)
            return Palette[bit ? 1 : 0];
        return bit ? Grey(255) : Grey(0);
    }
    case px8pal: {
        const uint8_t i = row[x];
        // An index past a short palette reads as grey rather than out of bounds.
        return i < Palette.size() ? Palette[i] : Grey(i);
    }
    case px8gray: return Grey(row[x]);
    case px16gray: {
        uint16_t v;
        std::memcpy(&v, row + size_t(x) * 2, 2);
        return Grey(Grey16To8(v));
    }
    case px24bit: return reinterpret_cast<const TRGB *>(row)[x];
    case px32f: {
        float v;
        std::memcpy(&v, row + size_t(x) * 4, 4);
        return Grey(FloatTo8(v));
    }
    case pxCMYK: {
        const uint8_t *p = row + size_t(x) * 4;
        return PxCMYKToRGB(p[0], p[1], p[2], p[3]);
    }
    case pxRGB48: {
        TRGB48 v;
        std::memcpy(&v, row + size_t(x) * 6, 6);
        return PxRGB(Grey16To8(v.r), Grey16To8(v.g), Grey16To8(v.b));
    }
    case pxNone: break;
    }
    return TRGB{};
}

void TPxBitmap::SetPixel(int x, int y, TRGB c)
{
    uint8_t *row = Scanline(y);
    switch (Format_) {
    case px1bit:
        if (Palette.size() == 2)
            PutBit(row, x, NearestIndex(Palette, c) == 1);
        else
            PutBit(row, x, PxLuminance(c) >= 128);
        return;
    case px8pal:
        row[x] = Palette.empty() ? PxLuminance(c) : uint8_t(NearestIndex(Palette, c));
        return;
    case px8gray: row[x] = PxLuminance(c); return;
    case px16gray: {
        const uint16_t v = uint16_t(PxLuminance(c) * 257);
        std::memcpy(row + size_t(x) * 2, &v, 2);
        return;
    }
    case px24bit: reinterpret_cast<TRGB *>(row)[x] = c; return;
    case px32f: {
        const float v = float(PxLuminance(c)) / 255.f;
        std::memcpy(row + size_t(x) * 4, &v, 4);
        return;
    }
    case pxCMYK: {
        const TCMYK v = PxRGBToCMYK(c);
        std::memcpy(row + size_t(x) * 4, &v, 4);
        return;
    }
    case pxRGB48: {
        const TRGB48 v{uint16_t(c.r * 257), uint16_t(c.g * 257), uint16_t(c.b * 257)};
        std::memcpy(row + size_t(x) * 6, &v, 6);
        return;
    }
    case pxNone: return;
    }
}

void TPxBitmap::Fill(TRGB c)
{
    if (Empty())
        return;
    SetPixel(0, 0, c);
    if (Format_ == px1bit) {
        const uint8_t v = GetBit(Scanline(0), 0) ? 0xFF : 0x00;
        std::memset(Bits(), v, SizeInBytes());
        return;
    }
    const size_t bpp = size_t(BitCount() / 8);
    uint8_t pixel[8];
    std::memcpy(pixel, Scanline(0), bpp);
    uint8_t *row0 = Scanline(0);
    for (int x = 1; x < Width_; ++x)
        std::memcpy(row0 + size_t(x) * bpp, pixel, bpp);
    for (int y = 1; y < Height_; ++y)
        std::memcpy(Scanline(y), row0, Stride_);
}

bool TPxBitmap::ConvertTo24Bit()
{
    if (Empty())
        return false;
    if (Format_ == px24bit)
        return true;
    TPxBitmap out;
    if (!out.Allocate(Width_, Height_, px24bit))
        return false;
    // Per-row loops for the formats readers hand over most; the rest go pixel by pixel.
    for (int y = 0; y < Height_; ++y) {
        TRGB *d = out.Row24(y);
        const uint8_t *s = Scanline(y);
        switch (Format_) {
        case px1bit: {
            const TRGB c0 = Palette.size() == 2 ? Palette[0] : Grey(0);
            const TRGB c1 = Palette.size() == 2 ? Palette[1] : Grey(255);
            for (int x = 0; x < Width_; ++x)
                d[x] = GetBit(s, x) ? c1 : c0;
            break;
        }
        case px8gray:
            for (int x = 0; x < Width_; ++x)
                d[x] = Grey(s[x]);
            break;
        case pxCMYK:
            for (int x = 0; x < Width_; ++x, s += 4)
                d[x] = PxCMYKToRGB(s[0], s[1], s[2], s[3]);
            break;
        default:
            for (int x = 0; x < Width_; ++x)
                d[x] = GetPixel(x, y);
            break;
        }
    }
    out.Alpha_ = std::move(Alpha_);
    *this = std::move(out);
    return true;
}

bool TPxBitmap::ConvertTo1Bit(int threshold)
{
    if (Empty())
        return false;
    TPxBitmap out;
    if (!out.Allocate(Width_, Height_, px1bit))
        return false;
    for (int y = 0; y < Height_; ++y) {
        uint8_t *d = out.Scanline(y);
        for (int x = 0; x < Width_; ++x)
            PutBit(d, x, PxLuminance(GetPixel(x, y)) >= threshold);
    }
    out.Alpha_ = std::move(Alpha_);
    *this = std::move(out);
    return true;
}

bool TPxBitmap::ConvertTo(TPxPixelFormat target)
{
    if (Empty())
        return false;
    switch (target) {
    case px24bit: return ConvertTo24Bit();
    case px1bit: return ConvertTo1Bit();
    case pxNone:
    case px8pal: return false; // needs a palette chosen by the caller
    default: break;
    }
    if (Format_ == target)
        return true;
    TPxBitmap out;
    if (!out.Allocate(Width_, Height_, target))
        return false;
    for (int y = 0; y < Height_; ++y)
        for (int x = 0; x < Width_; ++x)
            out.SetPixel(x, y, GetPixel(x, y));
    out.Alpha_ = std::move(Alpha_);
    *this = std::move(out);
    return true;
}

TPxMask &TPxBitmap::AlphaChannel(uint8_t value)
{
    if (!Alpha_) {
        Alpha_ = std::make_unique<TPxMask>();
        if (!Alpha_->Allocate(Width_, Height_, value))
            throw std::bad_alloc();
    }
    return *Alpha_;
}

void TPxBitmap::RemoveAlphaChannel()
{
    Alpha_.reset();
}

bool TPxBitmap::CopyAlphaFrom(const TPxMask &mask)
{
    if (mask.Width != Width_ || mask.Height != Height_)
        return false;
    if (Alpha_)
        *Alpha_ = mask;
    else
        Alpha_ = std::make_unique<TPxMask>(mask);
    return true;
}

bool TPxBitmap::CopyAlphaFrom(TPxMask &&mask)
{
    if (mask.Width != Width_ || mask.Height != Height_)
        return false;
    Alpha_ = std::make_unique<TPxMask>(std::move(mask));
    return true;
}

bool TPxBitmap::IsAlphaFull() const
{
    if (!Alpha_)
        return true;
    return std::all_of(Alpha_->Data.begin(), Alpha_->Data.end(), [](uint8_t v) { return v == 255; });
}

// ---------------------------------------------------------------- flips and turns

namespace {

// Reversed from a copy of the row: forward reads and backward writes of whole
// pixels, which compilers turn into plain moves (std::reverse on 3-byte structs is
// several times slower).
template <size_t N> void ReverseRow(uint8_t *row, int width, std::vector<uint8_t> &tmp)
{
    const size_t bytes = size_t(width) * N;
    tmp.resize(bytes);
    std::memcpy(tmp.data(), row, bytes);
    const uint8_t *s = tmp.data();
    uint8_t *d = row + bytes - N;
    for (int x = 0; x < width; ++x, s += N, d -= N)
        std::memcpy(d, s, N);
}

// Whole bytes reversed by table, then shifted so the row starts at bit 0 again;
// padding bits come out zero.
void ReverseBits(uint8_t *row, int width, std::vector<uint8_t> &tmp)
{
    static const auto kRev = [] {
        std::array<uint8_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int b = 0; b < 8; ++b)
                if (i & (1 << b))
                    r |= 0x80 >> b;
            t[size_t(i)] = uint8_t(r);
        }
        return t;
    }();
    const size_t bytes = size_t((width + 7) / 8);
    const int pad = int(bytes * 8 - size_t(width));
    tmp.resize(bytes);
    for (size_t i = 0; i < bytes; ++i)
        tmp[i] = kRev[row[bytes - 1 - i]];
    if (pad == 0) {
        std::memcpy(row, tmp.data(), bytes);
        return;
    }
    for (size_t i = 0; i + 1 < bytes; ++i)
        row[i] = uint8_t((tmp[i] << pad) | (tmp[i + 1] >> (8 - pad)));
    row[bytes - 1] = uint8_t(tmp[bytes - 1] << pad);
}

void ReverseRows(uint8_t *data, size_t stride, int height)
{
    std::vector<uint8_t> tmp(stride);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t *a = data + size_t(top) * stride;
        uint8_t *b = data + size_t(bottom) * stride;
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

void FlipRowsHorizontal(uint8_t *data, size_t stride, int width, int height, int bits)
{
    std::vector<uint8_t> tmp;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = data + size_t(y) * stride;
        switch (bits) {
        case 1: ReverseBits(row, width, tmp); break;
        case 8: std::reverse(row, row + width); break;
        case 16: ReverseRow<2>(row, width, tmp); break;
        case 24: ReverseRow<3>(row, width, tmp); break;
        case 32: ReverseRow<4>(row, width, tmp); break;
        case 48: ReverseRow<6>(row, width, tmp); break;
        default: break;
        }
    }
}

// Quarter turn of a w x h picture into an h x w one, in square tiles so both the
// source rows and the destination rows of a tile stay in cache.
template <size_t N>
void TurnBlocked(const uint8_t *src, size_t sstride, int w, int h, uint8_t *dst, size_t dstride, bool clockwise)
{
    constexpr int kTile = 64;
    for (int by = 0; by < h; by += kTile) {
        const int ey = std::min(h, by + kTile);
        for (int bx = 0; bx < w; bx += kTile) {
            const int ex = std::min(w, bx + kTile);
            for (int y = by; y < ey; ++y) {
                const uint8_t *s = src + size_t(y) * sstride;
                if (clockwise) {
                    // (x, y) -> (h - 1 - y, x)
                    uint8_t *d = dst + size_t(h - 1 - y) * N;
                    for (int x = bx; x < ex; ++x)
                        std::memcpy(d + size_t(x) * dstride, s + size_t(x) * N, N);
                } else {
                    // (x, y) -> (y, w - 1 - x)
                    uint8_t *d = dst + size_t(y) * N;
                    for (int x = bx; x < ex; ++x)
                        std::memcpy(d + size_t(w - 1 - x) * dstride, s + size_t(x) * N, N);
                }
            }
        }
    }
}

void TurnBits(const uint8_t *src, size_t sstride, int w, int h, uint8_t *dst, size_t dstride, bool clockwise)
{
    for (int y = 0; y < h; ++y) {
        const uint8_t *s = src + size_t(y) * sstride;
        for (int x = 0; x < w; ++x) {
            if (!GetBit(s, x))
                continue;
            if (clockwise)
                PutBit(dst + size_t(x) * dstride, h - 1 - y, true);
            else
                PutBit(dst + size_t(w - 1 - x) * dstride, y, true);
        }
    }
}

void Turn(const uint8_t *src, size_t sstride, int w, int h, uint8_t *dst, size_t dstride, int bits, bool clockwise)
{
    switch (bits) {
    case 1: TurnBits(src, sstride, w, h, dst, dstride, clockwise); break;
    case 8: TurnBlocked<1>(src, sstride, w, h, dst, dstride, clockwise); break;
    case 16: TurnBlocked<2>(src, sstride, w, h, dst, dstride, clockwise); break;
    case 24: TurnBlocked<3>(src, sstride, w, h, dst, dstride, clockwise); break;
    case 32: TurnBlocked<4>(src, sstride, w, h, dst, dstride, clockwise); break;
    case 48: TurnBlocked<6>(src, sstride, w, h, dst, dstride, clockwise); break;
    default: break;
    }
}

} // namespace

void TPxBitmap::FlipHorizontal()
{
    if (Empty())
        return;
    FlipRowsHorizontal(Bits(), Stride_, Width_, Height_, BitCount());
    if (Alpha_ && !Alpha_->Empty())
        FlipRowsHorizontal(Alpha_->Data.data(), size_t(Alpha_->Width), Alpha_->Width, Alpha_->Height, 8);
}

void TPxBitmap::FlipVertical()
{
    if (Empty())
        return;
    ReverseRows(Bits(), Stride_, Height_);
    if (Alpha_ && !Alpha_->Empty())
        ReverseRows(Alpha_->Data.data(), size_t(Alpha_->Width), Alpha_->Height);
}

void TPxBitmap::RotateQuarters(int quarters)
{
    const int q = ((quarters % 4) + 4) % 4;
    if (Empty() || q == 0)
        return;
    if (q == 2) {
        FlipVertical();
        FlipHorizontal();
        return;
    }
    const bool clockwise = q == 1;
    TPxBitmap out;
    if (!out.Allocate(Height_, Width_, Format_))
        throw std::bad_alloc();
    Turn(Bits(), Stride_, Width_, Height_, out.Bits(), out.Stride_, BitCount(), clockwise);
    if (Alpha_ && !Alpha_->Empty()) {
        TPxMask &m = out.AlphaChannel(0);
        Turn(Alpha_->Data.data(), size_t(Alpha_->Width), Alpha_->Width, Alpha_->Height, m.Data.data(),
             size_t(m.Width), 8, clockwise);
        m.Full = Alpha_->Full;
    }
    out.Palette = std::move(Palette);
    *this = std::move(out);
}
