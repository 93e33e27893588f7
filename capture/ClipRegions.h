#pragma once
// The outline of the newest shaped capture, kept so that effects drawn over the whole
// picture can be drawn back through it from an untouched copy.

#include "capture/PxRegion.h"

#include <vector>

class TClipRegions {
public:
    static constexpr int kMaxRegions = 500;

    void Clear() { Regions_.clear(); }
    // Adds a region (image coordinates). Refused when the stack is full or the region is
    // empty, as a canvas without a clip region gives none.
    bool Push(const TPxRegion &region);
    int Count() const { return int(Regions_.size()); }
    const std::vector<TPxRegion> &Regions() const { return Regions_; }

    // Size of the image the regions were made for: Left and Top 0, Right the width and
    // Bottom the height.
    x11::TRect Bounds;

    // True when there are regions and the image is still exactly the size they were
    // made for: a resized or cropped image has lost its shape.
    bool Matches(int width, int height) const
    {
        return Count() > 0 && width == Bounds.Right && height == Bounds.Bottom;
    }

    // For each region in order, draws `graphic` onto `bitmap` at 0,0 through it. False
    // when a bitmap is not 24-bit.
    bool DrawThrough(const TPxBitmap &graphic, TPxBitmap &bitmap) const;

private:
    std::vector<TPxRegion> Regions_;
};
