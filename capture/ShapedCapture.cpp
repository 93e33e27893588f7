#include "capture/ShapedCapture.h"

#include <algorithm>

bool ShapedCaptureUsesKeyColor(bool useEffects, bool useDropShadow, bool useFrame, bool useTornEdge,
                               bool useFadeEdge, bool fadeEdgeCounts)
{
    return useEffects && (useDropShadow || useFrame || useTornEdge || (fadeEdgeCounts && useFadeEdge));
}

bool ComposeShapedCapture(TPxBitmap &source, const x11::TRect &bounds, const std::vector<TPxRegion> &regions,
                          TRGB fill, TClipRegions &clips, TRGB *keyColor)
{
    if (bounds.IsEmpty() || source.PixelFormat() != px24bit)
        return false;
    const int w = bounds.Width(), h = bounds.Height();
    // The crop: the screen's pixels of the bounding rectangle, at the origin.
    TPxBitmap crop;
    if (!crop.Allocate(w, h, px24bit))
        return false;
    crop.Fill(fill);
    const x11::TRect have = bounds.Intersected(x11::RectFromSize(0, 0, source.Width(), source.Height()));
    for (int y = have.Top; y < have.Bottom; ++y)
        std::copy(source.Row24(y) + have.Left, source.Row24(y) + have.Right,
                  crop.Row24(y - bounds.Top) + (have.Left - bounds.Left));
    // Parts beyond the source carry no screen pixels: keep them out of the shape.
    const x11::TRect onSource = have.Translated(-bounds.Left, -bounds.Top);

    TPxBitmap result;
    if (!result.Allocate(w, h, px24bit))
        return false;
    result.Fill(fill);
    if (keyColor)
        *keyColor = result.Row24(0)[0];

    clips.Clear();
    for (TPxRegion r : regions) {
        r.Offset(-bounds.Left, -bounds.Top);
        r.Clip(onSource);
        clips.Push(r);
        r.CopyThrough(crop, result);
    }
    if (clips.Count() > 0)
        clips.Bounds = {0, 0, w, h};
    source = std::move(result);
    return true;
}
