#include "editor/effects/ColorEffects.h"

#include "platform/imaging/Geometry.h"
#include "platform/imaging/Parallel.h"

#include <algorithm>

namespace {

bool Cancelled(const std::atomic<bool> *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// Rows in bands; the first band reports progress on the calling thread.
template <class Row>
void ForRows(int top, int bottom, const std::atomic<bool> *cancel, const TPxProgress &progress, Row &&row)
{
    const int count = bottom - top;
    pximaging::ParallelBands(count, 64, [&](int begin, int end) {
        const bool reports = begin == 0 && progress;
        for (int i = begin; i < end; ++i) {
            if (Cancelled(cancel))
                return;
            row(top + i);
            if (reports && (i - begin) % 64 == 0)
                progress(std::clamp(int(int64_t(i - begin) * 100 / std::max(1, end - begin)), 0, 100));
        }
    });
    if (progress && !Cancelled(cancel))
        progress(100);
}

} // namespace

TRGB SepiaOf(TRGB c)
{
    const int v = (21 * c.r + 71 * c.g + 8 * c.b) >> 8;
    const int r = v;
    const int g = v - (40 * v * 20) / 5940;
    const int b = v - (40 * v) / 99;
    auto clamp = [](int x) { return uint8_t(std::clamp(x + 8, 0, 255)); };
    return PxRGB(clamp(r), clamp(g), clamp(b));
}

void ApplySepia(TPxBitmap &bmp, TPxRect rect, const std::atomic<bool> *cancel, const TPxProgress &progress)
{
    if (bmp.Empty())
        return;
    if (bmp.PixelFormat() != px24bit)
        bmp.ConvertTo24Bit();
    const TPxRect r = rect.Intersected(PxRectOf(bmp.Width(), bmp.Height()));
    if (r.Empty())
        return;
    ForRows(r.Top, r.Bottom, cancel, progress, [&](int y) {
        TRGB *row = bmp.Row24(y);
        for (int x = r.Left; x < r.Right; ++x)
            row[x] = SepiaOf(row[x]);
    });
}

bool MakeKeyColourTransparent(TPxBitmap &image, const TPxBitmap &key, TRGB keyColour, const std::atomic<bool> *cancel,
                              const TPxProgress &progress)
{
    if (image.Empty() || key.PixelFormat() != px24bit || key.Width() != image.Width() || key.Height() != image.Height())
        return false;
    TPxMask &a = image.AlphaChannel(255);
    ForRows(0, image.Height(), cancel, progress, [&](int y) {
        const TRGB *k = key.Row24(y);
        uint8_t *row = a.Row(y);
        for (int x = 0; x < image.Width(); ++x)
            if (k[x] == keyColour)
                row[x] = 0;
    });
    a.SyncFull();
    return true;
}

bool CutCaptionBand(TPxBitmap &bmp, int heightBefore, int heightAfter, bool atBottom)
{
    if (bmp.Empty() || bmp.Height() != heightAfter || heightBefore <= 0 || heightBefore >= heightAfter)
        return false;
    const int top = atBottom ? 0 : heightAfter - heightBefore;
    TPxBitmap kept = PxCrop(bmp, TPxRect{0, top, bmp.Width(), top + heightBefore});
    if (kept.Empty())
        return false;
    bmp = std::move(kept);
    return true;
}
