#include "editor/effects/Reflection.h"

#include "platform/imaging/Geometry.h"
#include "platform/imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The blend of an alpha channel onto a colour, exact for opaque and transparent pixels.
void FlattenOnto(TPxBitmap &bmp, TRGB bg)
{
    const TPxMask *a = bmp.AlphaChannelPtr();
    if (a) {
        auto mix = [](int p, int c, int al) { return uint8_t(c + ((p - c) * al + (p >= c ? 127 : -127)) / 255); };
        for (int y = 0; y < bmp.Height(); ++y) {
            TRGB *row = bmp.Row24(y);
            const uint8_t *ar = a->Row(y);
            for (int x = 0; x < bmp.Width(); ++x)
                row[x] = TRGB{mix(row[x].b, bg.b, ar[x]), mix(row[x].g, bg.g, ar[x]), mix(row[x].r, bg.r, ar[x])};
        }
    }
    bmp.RemoveAlphaChannel();
}

// The size that fits a box with the aspect ratio kept (never 0).
void FitIn(int w, int h, int boxW, int boxH, int &outW, int &outH)
{
    const double s = std::min(double(boxW) / w, double(boxH) / h);
    outW = std::max(1, int(std::lround(w * s)));
    outH = std::max(1, int(std::lround(h * s)));
}

} // namespace

int ReflectionGap(int height, int distance) { return distance >= 1 ? int(int64_t(height) * distance / 200) : 0; }

TProjectiveDraw ReflectionDrawOf(const TReflection &r, int H, int g)
{
    TProjectiveDraw d;
    d.Background = r.Background;
    d.FromRow = int(int64_t(100 - r.Size) * (H - g) / 100);
    d.ToRow = H - g - 1;
    if (r.Distance == 0)
        d.Size = r.Size;
    else
        d.Size = std::min(int((r.Size + r.Distance / 2.0) / (r.Distance / 2.0 + 100) * 100), 100);
    d.Opacity = r.Opacity * 255 / 100;
    d.Angle = std::clamp(r.Rotate, -84, 84);
    return d;
}

int ReflectionSupersampling(int64_t pixels, int rotate, bool reduced)
{
    if (reduced)
        return 4;
    if (rotate == 0)
        return 1;
    if (pixels > 3'000'000)
        return 1;
    if (pixels > 2'000'000)
        return 2;
    if (pixels > 1'000'000)
        return 3;
    return 4;
}

void AddReflectionGap(TPxBitmap &bmp, int gap, TRGB background)
{
    if (gap <= 0)
        return;
    const bool alpha = bmp.HasAlphaChannel();
    const int h = bmp.Height();
    if (!ImageResize(bmp, bmp.Width(), h + gap, {1, 0}, background))
        throw std::bad_alloc();
    if (alpha) // the new rows are opaque
        for (int y = h; y < bmp.Height(); ++y)
            std::fill_n(bmp.AlphaChannel().Row(y), bmp.Width(), uint8_t(255));
}

void CutBackgroundColumns(TPxBitmap &bmp, TRGB background)
{
    for (int cut = 0; cut < 2 && bmp.Width() > 2; ++cut) {
        const int x = bmp.Width() - 1;
        for (int y = 0; y < bmp.Height(); ++y)
            if (!(bmp.GetPixel(x, y) == background))
                return;
        bmp = PxCrop(bmp, {0, 0, x, bmp.Height()});
    }
}

TPxBitmap ReflectionApplied(const TPxBitmap &source, const TReflection &r, bool reduce)
{
    if (source.Empty())
        return {};
    TPxBitmap work;
    if (reduce) {
        int w = 0, h = 0;
        FitIn(source.Width(), source.Height(), 1024, 768, w, h);
        work = PxResample(source, 4 * w, 4 * h, rfLanczos3);
    } else {
        work = source;
    }
    if (work.Empty())
        throw std::bad_alloc();
    const int f = ReflectionSupersampling(int64_t(work.Width()) * work.Height(), r.Rotate, reduce);
    work.ConvertTo24Bit();
    int gap = ReflectionGap(work.Height(), r.Distance);
    AddReflectionGap(work, gap, r.Background);
    if (TPxMask *a = work.AlphaChannelPtr()) {
        bool remains = false;
        for (int y = 0; y < work.Height(); ++y) {
            TRGB *row = work.Row24(y);
            uint8_t *ar = a->Row(y);
            for (int x = 0; x < work.Width(); ++x) {
                if (ar[x] == 0) {
                    row[x] = r.Background;
                    ar[x] = 255;
                } else if (ar[x] < 255) {
                    remains = true;
                }
            }
        }
        if (remains)
            FlattenOnto(work, r.Background);
        else
            work.RemoveAlphaChannel();
    }
    if (f > 1 && !reduce) {
        TPxBitmap big = PxResample(work, work.Width() * f, work.Height() * f, rfLanczos3);
        if (big.Empty())
            throw std::bad_alloc();
        work = std::move(big);
        gap *= f;
    }
    TPxBitmap out = PxProjectiveDraw(work, ReflectionDrawOf(r, work.Height(), gap));
    if (out.Empty())
        throw std::bad_alloc();
    FlattenOnto(out, r.Background);
    CutBackgroundColumns(out, r.Background);
    if (f > 1) {
        TPxBitmap small = PxResample(out, std::max(1, out.Width() / f), std::max(1, out.Height() / f), rfLanczos3);
        if (small.Empty())
            throw std::bad_alloc();
        out = std::move(small);
    }
    return out;
}
