#include "view/PackedBitmap.h"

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

// Runs ok = job(i) for every band in parallel; true when every band succeeded.
template <class F> bool AllBands(size_t n, F job)
{
    std::vector<char> ok(n, 0);
    RunParallel(n, [&](size_t i) {
        try {
            ok[i] = job(i) ? 1 : 0;
        } catch (const std::bad_alloc &) {
        }
    });
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

} // namespace

void PxXorBytes(uint8_t *dst, const uint8_t *src, size_t n)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, dst + i, 8);
        std::memcpy(&b, src + i, 8);
        a ^= b;
        std::memcpy(dst + i, &a, 8);
    }
    for (; i < n; ++i)
        dst[i] ^= src[i];
}

namespace {

bool DeflateBand(const uint8_t *raw, size_t len, std::vector<uint8_t> &out)
{
    uLongf packed = compressBound(uLong(len));
    out.resize(packed);
    if (compress2(out.data(), &packed, raw, uLong(len), 1) != Z_OK)
        return false;
    out.resize(packed);
    out.shrink_to_fit();
    return true;
}

bool InflateBand(const std::vector<uint8_t> &packed, uint8_t *raw, size_t len)
{
    uLongf got = uLongf(len);
    return uncompress(raw, &got, packed.data(), uLong(packed.size())) == Z_OK && got == len;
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
        if (!AllBands(n, [&](size_t i) {
                Band &b = bands[i];
                return DeflateBand(raw + b.RawOffset, b.RawLen, b.Packed);
            }))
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
    return AllBands(Bands_.size(), [&](size_t i) {
        const Band &b = Bands_[i];
        return InflateBand(b.Packed, raw + b.RawOffset, b.RawLen);
    });
}

bool TDeflatedBytes::PackXor(const uint8_t *raw, const TDeflatedBytes &base)
{
    Clear();
    if (base.RawLen_ == 0 || base.Bands_.empty())
        return false;
    try {
        std::vector<Band> bands(base.Bands_.size());
        if (!AllBands(bands.size(), [&](size_t i) {
                const Band &b = base.Bands_[i];
                std::vector<uint8_t> tmp(b.RawLen);
                if (!InflateBand(b.Packed, tmp.data(), b.RawLen))
                    return false;
                PxXorBytes(tmp.data(), raw + b.RawOffset, b.RawLen);
                bands[i].RawOffset = b.RawOffset;
                bands[i].RawLen = b.RawLen;
                return DeflateBand(tmp.data(), tmp.size(), bands[i].Packed);
            }))
            return false;
        Bands_ = std::move(bands);
        RawLen_ = base.RawLen_;
        return true;
    } catch (const std::bad_alloc &) {
        Clear();
        return false;
    }
}

bool TDeflatedBytes::UnpackXor(uint8_t *raw) const
{
    if (RawLen_ == 0)
        return true;
    if (Bands_.empty())
        return false;
    return AllBands(Bands_.size(), [&](size_t i) {
        const Band &b = Bands_[i];
        std::vector<uint8_t> tmp(b.RawLen);
        if (!InflateBand(b.Packed, tmp.data(), b.RawLen))
            return false;
        PxXorBytes(raw + b.RawOffset, tmp.data(), b.RawLen);
        return true;
    });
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

std::unique_ptr<TPackedBitmap> TPackedBitmap::FromNear(const TPxBitmap &bmp, const TPackedBitmap *near)
{
    try {
        TPxBitmapShape shape = TPxBitmapShape::Of(bmp);
        if (near && near->IsWhole() && near->Whole_ && near->Shape_.SameLayout(shape) &&
            near->Whole_->Size() == shape.RawLen() && shape.RawLen() > 0) {
            auto diff = std::make_unique<TDeflatedBytes>();
            bool packed;
            if (shape.AlphaBytes == 0) {
                packed = diff->PackXor(bmp.Bits(), *near->Whole_);
            } else {
                std::vector<uint8_t> raw(shape.RawLen());
                TPxBitmapShape::CopyRaw(bmp, raw.data());
                packed = diff->PackXor(raw.data(), *near->Whole_);
            }
            if (packed && diff->MemoryBytes() < near->Whole_->MemoryBytes()) {
                auto p = std::make_unique<TPackedBitmap>();
                p->Shape_ = std::move(shape);
                p->Whole_ = near->Whole_;
                p->Diff_ = std::move(diff);
                return p;
            }
        }
    } catch (const std::bad_alloc &) {
    }
    return From(bmp);
}

bool TPackedBitmap::Pack(const TPxBitmap &bmp)
{
    try {
        TPxBitmapShape shape = TPxBitmapShape::Of(bmp);
        auto bytes = std::make_shared<TDeflatedBytes>();
        // Pixels and alpha packed apart, so that no raw copy of the picture is made.
        if (shape.AlphaBytes == 0) {
            if (!bytes->Pack(bmp.Bits(), shape.PixelBytes))
                return false;
        } else {
            std::vector<uint8_t> raw(shape.RawLen());
            TPxBitmapShape::CopyRaw(bmp, raw.data());
            if (!bytes->Pack(raw.data(), raw.size()))
                return false;
        }
        Shape_ = std::move(shape);
        Whole_ = std::move(bytes);
        Diff_.reset();
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool TPackedBitmap::Unpack(TPxBitmap &out) const
{
    try {
        const TPxBitmapShape &s = Shape_;
        if (!Whole_ || Whole_->Size() != s.RawLen() || (Diff_ && Diff_->Size() != s.RawLen()))
            return false;
        if (s.AlphaBytes == 0) {
            // Straight into the new bitmap's pixels.
            TPxBitmap bmp;
            if (s.Width > 0 && s.Height > 0 && s.Format != pxNone) {
                if (!bmp.AllocateForWriting(s.Width, s.Height, s.Format) ||
                    bmp.SizeInBytes() != s.PixelBytes || !Whole_->Unpack(bmp.Bits()) ||
                    (Diff_ && !Diff_->UnpackXor(bmp.Bits())))
                    return false;
                bmp.Palette = s.Palette;
            }
            out = std::move(bmp);
            return true;
        }
        std::vector<uint8_t> raw(s.RawLen());
        if (!Whole_->Unpack(raw.data()) || (Diff_ && !Diff_->UnpackXor(raw.data())))
            return false;
        return s.Build(raw.data(), out);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

size_t TPackedBitmap::MemoryBytes() const
{
    size_t n = sizeof(*this) + Shape_.Palette.size() * sizeof(TRGB);
    if (Diff_)
        n += Diff_->MemoryBytes() + sizeof(TDeflatedBytes);
    else if (Whole_)
        n += Whole_->MemoryBytes() + sizeof(TDeflatedBytes);
    return n;
}
