#include "capture/StitchCanvas.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

std::unique_ptr<uint8_t[]> NewBlock(int width)
{
    const size_t bytes = size_t(width) * 3 * size_t(TStitchCanvas::kBlockRows);
    uint8_t *p = new (std::nothrow) uint8_t[bytes];
    if (p)
        std::memset(p, 0, bytes);
    return std::unique_ptr<uint8_t[]>(p);
}

} // namespace

void TStitchCanvas::Clear()
{
    Blocks_.clear();
    Width_ = Height_ = 0;
}

bool TStitchCanvas::Resize(int width, int height)
{
    if (width <= 0 || height <= 0) {
        if (width < 0 || height < 0)
            return false;
        Clear();
        return true;
    }
    if (int64_t(width) * height > kPxMaxPixels)
        return false;
    const size_t blocks = size_t((height + kBlockRows - 1) / kBlockRows);
    if (width != Width_) {
        // A new column layout: block by block, so at most one extra block is held.
        std::vector<std::unique_ptr<uint8_t[]>> wider;
        wider.reserve(blocks);
        const int keepW = std::min(width, Width_);
        const size_t keep = std::min(blocks, Blocks_.size());
        for (size_t b = 0; b < blocks; ++b) {
            auto nb = NewBlock(width);
            if (!nb)
                return false;
            wider.push_back(std::move(nb));
        }
        for (size_t b = 0; b < keep; ++b) {
            for (int r = 0; r < kBlockRows; ++r)
                std::memcpy(wider[b].get() + size_t(r) * size_t(width) * 3,
                            Blocks_[b].get() + size_t(r) * size_t(Width_) * 3, size_t(keepW) * 3);
            Blocks_[b].reset();
        }
        Blocks_ = std::move(wider);
        Width_ = width;
    } else if (blocks > Blocks_.size()) {
        const size_t old = Blocks_.size();
        try {
            Blocks_.reserve(std::max(blocks, old + old / 4));
        } catch (...) {
            return false;
        }
        for (size_t b = old; b < blocks; ++b) {
            auto nb = NewBlock(width);
            if (!nb) {
                Blocks_.resize(old);
                return false;
            }
            Blocks_.push_back(std::move(nb));
        }
    } else {
        // Shrinking: rows left in the last block go black, so that a later growth
        // shows no stale pixels.
        for (int y = height; y < std::min(Height_, int(blocks) * kBlockRows); ++y)
            std::memset(static_cast<void *>(Row(y)), 0, size_t(Width_) * 3);
        Blocks_.resize(blocks);
    }
    Height_ = height;
    return true;
}

void TStitchCanvas::CopyFrom(const TPxBitmap &src, int sx, int sy, int w, int h, int dx, int dy)
{
    if (src.PixelFormat() != px24bit)
        return;
    // Clip to the source.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    w = std::min(w, src.Width() - sx);
    h = std::min(h, src.Height() - sy);
    // And to the canvas.
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    w = std::min(w, Width_ - dx);
    h = std::min(h, Height_ - dy);
    if (w <= 0 || h <= 0)
        return;
    for (int y = 0; y < h; ++y)
        std::memcpy(static_cast<void *>(Row(dy + y) + dx), src.Row24(sy + y) + sx, size_t(w) * 3);
}

void TStitchCanvas::DropTop(int n)
{
    if (n <= 0)
        return;
    if (n >= Height_) {
        Clear();
        return;
    }
    for (int y = n; y < Height_; ++y)
        std::memcpy(static_cast<void *>(Row(y - n)), Row(y), size_t(Width_) * 3);
    Resize(Width_, Height_ - n);
}

size_t TStitchCanvas::BytesHeld() const { return Blocks_.size() * size_t(Width_) * 3 * kBlockRows; }

bool TStitchCanvas::TakeBitmap(TPxBitmap &out)
{
    if (!out.Allocate(Width_, Height_, px24bit))
        return false;
    for (int y = 0; y < Height_; ++y) {
        std::memcpy(out.Scanline(y), Row(y), size_t(Width_) * 3);
        if ((y + 1) % kBlockRows == 0)
            Blocks_[size_t(y / kBlockRows)].reset();
    }
    Clear();
    return true;
}
