#include "platform/view/PicUndoList.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace {

struct Band {
    size_t RawOffset = 0;
    size_t RawLen = 0;
    std::vector<uint8_t> Packed;
};

// Bands of at least 1 MiB each, one per core up to 8.
std::vector<Band> SplitBands(size_t rawLen)
{
    const size_t minBand = size_t(1) << 20;
    size_t n = std::max<size_t>(1, std::min<size_t>(std::thread::hardware_concurrency(), 8));
    n = std::max<size_t>(1, std::min(n, (rawLen + minBand - 1) / minBand));
    std::vector<Band> bands(n);
    const size_t each = rawLen / n;
    size_t off = 0;
    for (size_t i = 0; i < n; ++i) {
        bands[i].RawOffset = off;
        bands[i].RawLen = (i + 1 == n) ? rawLen - off : each;
        off += bands[i].RawLen;
    }
    return bands;
}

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

bool Pack(const uint8_t *raw, size_t rawLen, std::vector<Band> &out)
{
    out = SplitBands(rawLen);
    std::vector<char> ok(out.size(), 0);
    RunParallel(out.size(), [&](size_t i) {
        Band &b = out[i];
        try {
            uLongf len = compressBound(uLong(b.RawLen));
            b.Packed.resize(len);
            if (compress2(b.Packed.data(), &len, raw + b.RawOffset, uLong(b.RawLen), 1) == Z_OK) {
                b.Packed.resize(len);
                b.Packed.shrink_to_fit();
                ok[i] = 1;
            }
        } catch (const std::bad_alloc &) {
        }
    });
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

bool Unpack(const std::vector<Band> &bands, uint8_t *raw)
{
    std::vector<char> ok(bands.size(), 0);
    RunParallel(bands.size(), [&](size_t i) {
        const Band &b = bands[i];
        uLongf len = uLongf(b.RawLen);
        if (uncompress(raw + b.RawOffset, &len, b.Packed.data(), uLong(b.Packed.size())) == Z_OK &&
            len == b.RawLen)
            ok[i] = 1;
    });
    return std::all_of(ok.begin(), ok.end(), [](char c) { return c != 0; });
}

void XorInto(uint8_t *dst, const uint8_t *src, size_t n)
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

} // namespace

struct TPicUndoList::Step {
    std::string Caption;
    int Width = 0;
    int Height = 0;
    TPxPixelFormat Format = pxNone;
    std::vector<TRGB> Palette;
    bool HasAlpha = false;
    bool Diff = false; // bands hold the XOR with the next newer step
    std::vector<uint8_t> Plain; // the newest step is held unpacked, for fast pushes and undo
    size_t PixelBytes = 0;
    size_t AlphaBytes = 0;
    std::vector<Band> Bands;

    size_t RawLen() const { return PixelBytes + AlphaBytes; }
    bool SameShape(const Step &o) const
    {
        return Width == o.Width && Height == o.Height && Format == o.Format &&
               HasAlpha == o.HasAlpha;
    }
    size_t Bytes() const
    {
        size_t n = sizeof(Step) + Caption.size() + Palette.size() * sizeof(TRGB);
        for (const Band &b : Bands)
            n += b.Packed.capacity() + sizeof(Band);
        return n + Plain.capacity();
    }
};

TPicUndoList::TPicUndoList() = default;
TPicUndoList::~TPicUndoList() = default;

void TPicUndoList::SetLimit(int limit)
{
    Limit_ = std::max(0, limit);
    Trim();
}

std::string TPicUndoList::Caption(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return Steps_[size_t(index)]->Caption;
}

void TPicUndoList::Trim()
{
    while (int(Steps_.size()) > Limit_)
        Steps_.pop_back(); // the oldest: nothing depends on it
}

bool TPicUndoList::Raw(int index, std::vector<uint8_t> &raw) const
{
    if (index < 0 || index >= Count())
        return false;
    int full = index;
    while (full > 0 && Steps_[size_t(full)]->Diff)
        --full;
    const Step &base = *Steps_[size_t(full)];
    if (base.Diff)
        return false; // the newest is always whole; a broken chain is not restored
    try {
        if (full == 0 && !base.Plain.empty()) {
            raw = base.Plain;
        } else {
            raw.assign(base.RawLen(), 0);
            if (!Unpack(base.Bands, raw.data()))
                return false;
        }
        std::vector<uint8_t> diff;
        for (int k = full + 1; k <= index; ++k) {
            const Step &s = *Steps_[size_t(k)];
            diff.assign(s.RawLen(), 0);
            if (diff.size() != raw.size() || !Unpack(s.Bands, diff.data()))
                return false;
            XorInto(raw.data(), diff.data(), raw.size());
        }
    } catch (const std::bad_alloc &) {
        return false;
    }
    return true;
}

bool TPicUndoList::Push(const TPxBitmap &bmp, const std::string &caption)
{
    if (Limit_ <= 0)
        return false;
    try {
        auto step = std::make_unique<Step>();
        step->Caption = caption;
        step->Width = bmp.Width();
        step->Height = bmp.Height();
        step->Format = bmp.PixelFormat();
        step->Palette = bmp.Palette;
        const TPxMask *alpha = bmp.AlphaChannelPtr();
        step->HasAlpha = alpha != nullptr && !alpha->Data.empty();
        step->PixelBytes = bmp.Bits() ? bmp.SizeInBytes() : 0;
        step->AlphaBytes = step->HasAlpha ? alpha->Data.size() : 0;

        std::vector<uint8_t> raw(step->RawLen());
        if (step->PixelBytes)
            std::memcpy(raw.data(), bmp.Bits(), step->PixelBytes);
        if (step->AlphaBytes)
            std::memcpy(raw.data() + step->PixelBytes, alpha->Data.data(), step->AlphaBytes);

        // The previous newest gets packed: as its difference to this one when the shapes
        // match, else whole.
        if (!Steps_.empty() && Limit_ > 1) {
            Step &prev = *Steps_.front();
            std::vector<Band> bands;
            if (prev.SameShape(*step) && prev.Plain.size() == raw.size()) {
                XorInto(prev.Plain.data(), raw.data(), raw.size());
                if (!Pack(prev.Plain.data(), prev.Plain.size(), bands)) {
                    XorInto(prev.Plain.data(), raw.data(), raw.size()); // back as it was
                    return false;
                }
                prev.Diff = true;
            } else if (!Pack(prev.Plain.data(), prev.Plain.size(), bands)) {
                return false;
            }
            prev.Bands = std::move(bands);
            std::vector<uint8_t>().swap(prev.Plain);
        }
        step->Plain = std::move(raw);
        Steps_.push_front(std::move(step));
        Trim();
        return true;
    } catch (const std::bad_alloc &) {
        return false;
    }
}

bool TPicUndoList::Get(int index, TPxBitmap &out) const
{
    if (index < 0 || index >= Count())
        return false;
    const Step &s = *Steps_[size_t(index)];
    std::vector<uint8_t> raw;
    if (!Raw(index, raw))
        return false;
    TPxBitmap bmp;
    if (s.Width > 0 && s.Height > 0 && s.Format != pxNone) {
        if (!bmp.Allocate(s.Width, s.Height, s.Format) || bmp.SizeInBytes() != s.PixelBytes)
            return false;
        std::memcpy(bmp.Bits(), raw.data(), s.PixelBytes);
        bmp.Palette = s.Palette;
        if (s.HasAlpha) {
            TPxMask &a = bmp.AlphaChannel();
            if (a.Data.size() != s.AlphaBytes)
                return false;
            std::memcpy(a.Data.data(), raw.data() + s.PixelBytes, s.AlphaBytes);
            a.SyncFull();
        }
    }
    out = std::move(bmp);
    return true;
}

bool TPicUndoList::Pop(TPxBitmap &out, std::string *caption)
{
    if (Steps_.empty())
        return false;
    if (!Get(0, out))
        return false;
    if (caption)
        *caption = Steps_.front()->Caption;
    DropNewest();
    return true;
}

void TPicUndoList::DropNewest()
{
    if (Steps_.empty())
        return;
    if (Steps_.size() > 1) {
        // The next step becomes the newest, so it is held unpacked.
        Step &next = *Steps_[1];
        std::vector<uint8_t> raw;
        if (Raw(1, raw)) {
            next.Plain = std::move(raw);
            next.Bands.clear();
            next.Diff = false;
        } else {
            // Without memory to rebuild it, the older steps cannot be restored: drop them.
            Steps_.erase(Steps_.begin() + 1, Steps_.end());
        }
    }
    Steps_.pop_front();
}

void TPicUndoList::Clear() { Steps_.clear(); }

size_t TPicUndoList::MemoryBytes() const
{
    size_t n = 0;
    for (const auto &s : Steps_)
        n += s->Bytes();
    return n;
}
