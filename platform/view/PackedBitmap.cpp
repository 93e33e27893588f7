#include "platform/view/PackedBitmap.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace {

// Runs job(i) for every i in [0, n), on threads when there is more than one.
template <class F> void RunParallel(size_t n, F job)
{
    if (n <= 1) {
        for (size_t i = 0; i < n; ++i)
            job(i);
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(n - 1);
    for (size_t i = 1; i < n; ++i)
        threads.emplace_back(job, i);
    job(0);
    for (auto &t : threads)
        t.join();
}

} // namespace

bool TDeflatedBytes::Pack(const uint8_t *raw, size_t len)
{
    Clear();
    try {
        const size_t minBand = size_t(1) << 20;
        size_t n = std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), 8));
        n = std::max<size_t>(1, std::min(n, (len + minBand - 1) / minBand));
        std::vector<Band> bands(n);
        const size_t each = len / n;
        size_t off = 0;
        for (size_t i = 0; i < n; ++i) {
            bands[i].RawOffset = off;
            bands[i].RawLen = (i + 1 == n) ? len - off : each;
            off += bands[i].RawLen;
        }
        std::vector<char> ok(n, 0);
        RunParallel(n, [&](size_t i) {
            Band &b = bands[i];
            try {
                uLongf packed = compressBound(uLong(b.RawLen));
                b.Packed.resize(packed);
                if (compress2(b.Packed.data(), &packed, raw + b.RawOffset, uLong(b.RawLen), 1) == Z_OK) {
                    b.Packed.resize(packed);
                    b.Packed.shrink_to_fit();
                    ok[i] = 1;
                }
            } catch (const std::bad_alloc &) {
            }
        });
        if (!std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; }))
            return false;
        Bands_ = std::move(bands);
        RawLen_ = len;
        return true;
    } catch (const std::bad_alloc &) {
        Clear();
        return false;
    }
}

bool TDeflatedBytes::Unpack(uint8_t *raw) const
{
    if (RawLen_ == 0)
        return true;
    if (Bands_.empty())
        return false;
    std::vector<char> ok(Bands_.size(), 0);
    RunParallel(Bands_.size(), [&](size_t i) {
        const Band &b = Bands_[i];
        uLongf len = uLongf(b.RawLen);
        if (uncompress(raw + b.RawOffset, &len, b.Packed.data(), uLong(b.Packed.size())) == Z_OK &&
            len == b.RawLen)
            ok[i] = 1;
    });
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

size_t TDeflatedBytes::MemoryBytes() const
{
    size_t n = 0;
    for (const Band &b : Bands_)
        n += b.Packed.capacity() + sizeof(Band);
    return n;
}

void TDeflatedBytes::Clear()
{
    Bands_.clear();
    RawLen_ = 0;
}

TPxBitmapShape TPxBitmapShape::Of(const TPxBitmap &bmp)
{
    TPxBitmapShape s;
    s.Width = bmp.Width();
    s.Height = bmp.Height();
    s.Format = bmp.PixelFormat();
    s.Palette = bmp.Palette;
    const TPxMask *alpha = bmp.AlphaChannelPtr();
    s.HasAlpha = alpha != nullptr && !alpha->Data.empty();
    s.PixelBytes = bmp.Bits() ? bmp.SizeInBytes() : 0;
    s.AlphaBytes = s.HasAlpha ? alpha->Data.size() : 0;
    return s;
}

void TPxBitmapShape::CopyRaw(const TPxBitmap &bmp, uint8_t *raw)
{
    const TPxBitmapShape s = Of(bmp);
    if (s.PixelBytes)
        std::memcpy(raw, bmp.Bits(), s.PixelBytes);
    if (s.AlphaBytes)
        std::memcpy(raw + s.PixelBytes, bmp.AlphaChannelPtr()->Data.data(), s.AlphaBytes);
}

bool TPxBitmapShape::Build(const uint8_t *raw, TPxBitmap &out) const
{
    TPxBitmap bmp;
    if (Width > 0 && Height > 0 && Format != pxNone) {
        if (!bmp.Allocate(Width, Height, Format) || bmp.SizeInBytes() != PixelBytes)
            return false;
        std::memcpy(bmp.Bits(), raw, PixelBytes);
        bmp.Palette = Palette;
        if (HasAlpha) {
            TPxMask &a = bmp.AlphaChannel();
            if (a.Data.size() != AlphaBytes)
                return false;
            std::memcpy(a.Data.data(), raw + PixelBytes, AlphaBytes);
            a.SyncFull();
        }
    }
    out = std::move(bmp);
    return true;
}

std::unique_ptr<TPackedBitmap> TPackedBitmap::From(const TPxBitmap &bmp)
{
    try {
        auto p = std::make_unique<TPackedBitmap>();
        if (!p->Pack(bmp))
            return nullptr;
        return p;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

bool TPackedBitmap::Pack(const TPxBitmap &bmp)
{
    try {
        TPxBitmapShape shape = TPxBitmapShape::Of(bmp);
        // Pixels and alpha packed apart, so that no raw copy of the picture is made.
        if (shape.AlphaBytes == 0) {
            if (!Bytes_.Pack(bmp.Bits(), shape.PixelBytes))
                return false;
        } else {
            std::vector<uint8_t> raw(shape.RawLen());
            TPxBitmapShape::CopyRaw(bmp, raw.data());
            if (!Bytes_.Pack(raw.data(), raw.size()))
                return false;
        }
        Shape_ = std::move(shape);
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool TPackedBitmap::Unpack(TPxBitmap &out) const
{
    try {
        const TPxBitmapShape &s = Shape_;
        if (s.AlphaBytes == 0) {
            // Straight into the new bitmap's pixels.
            TPxBitmap bmp;
            if (s.Width > 0 && s.Height > 0 && s.Format != pxNone) {
                if (!bmp.AllocateForWriting(s.Width, s.Height, s.Format) ||
                    bmp.SizeInBytes() != s.PixelBytes || Bytes_.Size() != s.PixelBytes ||
                    !Bytes_.Unpack(bmp.Bits()))
                    return false;
                bmp.Palette = s.Palette;
            }
            out = std::move(bmp);
            return true;
        }
        std::vector<uint8_t> raw(s.RawLen());
        if (Bytes_.Size() != raw.size() || !Bytes_.Unpack(raw.data()))
            return false;
        return s.Build(raw.data(), out);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

size_t TPackedBitmap::MemoryBytes() const
{
    return sizeof(*this) + Shape_.Palette.size() * sizeof(TRGB) + Bytes_.MemoryBytes();
}
