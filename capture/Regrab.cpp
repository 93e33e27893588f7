#include "capture/Regrab.h"

#include "capture/ShapedCapture.h"

#include <algorithm>

bool RegrabRectangle(TPxBitmap &bitmap, const x11::TRect &r)
{
    const int w = r.Right - r.Left + 1, h = r.Bottom - r.Top + 1;
    if (w <= 0 || h <= 0 || bitmap.PixelFormat() != px24bit)
        return false;
    TPxBitmap out;
    if (!out.Allocate(w, h, px24bit))
        return false;
    out.Fill(PxRGB(255, 255, 255));
    const x11::TRect src{r.Left, r.Top, r.Right + 1, r.Bottom + 1};
    const x11::TRect have = src.Intersected(x11::RectFromSize(0, 0, bitmap.Width(), bitmap.Height()));
    for (int y = have.Top; y < have.Bottom; ++y)
        std::copy(bitmap.Row24(y) + have.Left, bitmap.Row24(y) + have.Right, out.Row24(y - r.Top) + (have.Left - r.Left));
    bitmap = std::move(out);
    return true;
}

bool RegrabWindowObject(TPxBitmap &bitmap, const TMyWinObject &window, TRGB fill, TClipRegions &clips,
                        TRGB *keyColor)
{
    if (window.Rect.IsEmpty())
        return false;
    return ComposeShapedCapture(bitmap, window.Rect, {window.Region}, fill, clips, keyColor);
}

bool RegrabWindowSet(TPxBitmap &bitmap, const std::vector<TMyWinObject> &windows, TRGB fill, TClipRegions &clips,
                     TRGB *keyColor)
{
    x11::TRect box;
    std::vector<TPxRegion> regions;
    for (const TMyWinObject &w : windows) {
        box = box.United(w.Rect);
        regions.push_back(w.Region);
    }
    if (box.IsEmpty())
        return false;
    return ComposeShapedCapture(bitmap, box, regions, fill, clips, keyColor);
}

bool RegrabFreehand(TPxBitmap &bitmap, const std::vector<x11::TPoint> &points, TRGB fill, TClipRegions &clips,
                    TRGB *keyColor)
{
    const TPxRegion region = TPxRegion::Polygon(points);
    if (region.IsEmpty())
        return false;
    return ComposeShapedCapture(bitmap, region.Bounds(), {region}, fill, clips, keyColor);
}
