#pragma once
// The picture a scrolling capture stitches: 24-bit rows kept in blocks of rows, so that
// growing by a band never moves what is already there and the spare room stays below
// one block.

#include "platform/bitmap/PxBitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

class TStitchCanvas {
public:
    static constexpr int kBlockRows = 128;

    int Width() const { return Width_; }
    int Height() const { return Height_; }
    // New rows and columns are black. False (unchanged) when memory runs out or the
    // size is not allowed.
    bool Resize(int width, int height);
    void Clear();

    TRGB *Row(int y) { return reinterpret_cast<TRGB *>(Blocks_[size_t(y / kBlockRows)].get()) + size_t(y % kBlockRows) * size_t(Width_); }
    const TRGB *Row(int y) const { return reinterpret_cast<const TRGB *>(Blocks_[size_t(y / kBlockRows)].get()) + size_t(y % kBlockRows) * size_t(Width_); }

    // Copies w x h pixels of `src` from (sx, sy) to (dx, dy), clipped to both.
    void CopyFrom(const TPxBitmap &src, int sx, int sy, int w, int h, int dx, int dy);
    // Removes the top n rows; the rest moves up.
    void DropTop(int n);

    // Bytes held for pixels.
    size_t BytesHeld() const;
    // Moves the picture into a bitmap, freeing blocks as they are copied. False (the
    // canvas kept) when the bitmap cannot be allocated.
    bool TakeBitmap(TPxBitmap &out);

private:
    int Width_ = 0;
    int Height_ = 0;
    std::vector<std::unique_ptr<uint8_t[]>> Blocks_;
};
