#include "capture/ClipRegions.h"

bool TClipRegions::Push(const TPxRegion &region)
{
    if (Count() >= kMaxRegions || region.IsEmpty())
        return false;
    Regions_.push_back(region);
    return true;
}

bool TClipRegions::DrawThrough(const TPxBitmap &graphic, TPxBitmap &bitmap) const
{
    for (const TPxRegion &r : Regions_)
        if (!r.CopyThrough(graphic, bitmap))
            return false;
    return true;
}
