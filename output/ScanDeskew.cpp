#include "output/ScanDeskew.h"

#include "platform/imaging/ColorOps.h"
#include "platform/imaging/Geometry.h"
#include "platform/imaging/Resample.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

// The size fitted into a box keeping the aspect ratio (enlarging too), each side >= 1.
void FitInto(int w, int h, int boxW, int boxH, int &outW, int &outH)
{
    if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0) {
        outW = outH = 0;
        return;
    }
    if (double(w) / h > double(boxW) / boxH) {
        outW = boxW;
        outH = int(std::lround(double(h) * boxW / w));
    } else {
        outH = boxH;
        outW = int(std::lround(double(w) * boxH / h));
    }
    outW = std::max(1, outW);
    outH = std::max(1, outH);
}

int64_t CountBlack(const TPxBitmap &bmp)
{
    int64_t n = 0;
    const int full = bmp.Width() / 8, rest = bmp.Width() % 8;
    for (int y = 0; y < bmp.Height(); ++y) {
        const uint8_t *row = bmp.Scanline(y);
        for (int i = 0; i < full; ++i)
            n += 8 - std::popcount(unsigned(row[i]));
        if (rest)
            n += rest - std::popcount(unsigned(row[full] >> (8 - rest)));
    }
    return n;
}

// The copy cut to its content plus a margin; unchanged when the content fills it.
TPxBitmap TrimMargins(const TPxBitmap &src)
{
    TPxRect r;
    if (src.PixelFormat() == px1bit) {
        if (src.Width() < 100 || src.Height() < 100 || CountBlack(src) < 100)
            return src;
        r = PxBlackContentRect(src, 0.01, 50);
    } else {
        TPxBitmap contrasted = src;
        PxContrast(contrasted, 100);
        r = PxContentRect(contrasted, PxRGB(255, 255, 255), 100, 50);
    }
    r = r.Intersected(PxRectOf(src.Width(), src.Height()));
    if (r.Empty() || r == PxRectOf(src.Width(), src.Height()))
        return src;
    // The source's own pixels, not the contrast-raised ones.
    return PxCrop(src, r);
}

} // namespace

double DetectSkewAngle(const TPxBitmap &page, const TSkewMeasure &measure)
{
    try {
        if (page.Empty())
            return 0;
        const TSkewMeasure detect = measure ? measure : TSkewMeasure([](const TPxBitmap &b, const TSkewDetect &o) {
            return PxDetectSkew(b, o);
        });
        TPxBitmap copy = TrimMargins(page);
        int fw = 0, fh = 0;
        FitInto(copy.Width(), copy.Height(), 500, 500, fw, fh);
        const int width = std::max(100, std::min(fw, fh));
        const int box = std::min({copy.Width(), copy.Height(), 2 * width});
        int ww = 0, wh = 0;
        FitInto(copy.Width(), copy.Height(), box, box, ww, wh);
        if (ww > 0 && wh > 0 && ww < copy.Width()) {
            TPxBitmap small = PxResample(copy, ww, wh, rfFastLinear);
            if (!small.Empty())
                copy = std::move(small);
        }
        TSkewDetect opt;
        opt.ResampleWidth = width;
        opt.AngleRange = 90;
        opt.Precision = 0.1;
        opt.EdgeDetect = true;
        double total = 0;
        for (int pass = 0; pass < 5; ++pass) {
            const double angle = detect(copy, opt);
            if (pass == 0)
                total = angle;
            else if (std::fabs(angle) <= 1)
                break;
            else
                total += angle;
            if (pass < 4 && angle != 0)
                copy = PxRotate(copy, angle, PxRGB(255, 255, 255), rqNearest);
        }
        return std::isfinite(total) ? total : 0;
    } catch (...) {
        return 0;
    }
}

TRGB GetBorderFillColor(const TPxBitmap &page)
{
    const TRGB white = PxRGB(255, 255, 255);
    if (page.PixelFormat() != px24bit || int64_t(page.Width()) * page.Height() < 100)
        return white;
    std::array<std::array<uint32_t, 256>, 3> hist{};
    int64_t n = 0;
    auto visit = [&](TRGB c) {
        if (c.r > 229 && c.g > 229 && c.b > 229) {
            ++hist[0][c.r];
            ++hist[1][c.g];
            ++hist[2][c.b];
            ++n;
        }
    };
    const int w = page.Width(), h = page.Height();
    for (int x = 0; x < w; ++x) {
        visit(page.Row24(0)[x]);
        visit(page.Row24(h - 1)[x]);
    }
    for (int y = 0; y < h; ++y) {
        visit(page.Row24(y)[0]);
        visit(page.Row24(y)[w - 1]);
    }
    if (n < 40)
        return white;
    // 0.4 n rounded, halves to even (as the system's Round does).
    const int64_t trim = int64_t(std::nearbyint(0.4 * double(n)));
    uint8_t mean[3];
    for (int c = 0; c < 3; ++c) {
        auto &hc = hist[c];
        int64_t left = trim + 1;
        int64_t remaining = n;
        while (left > 0 && remaining > 0) {
            for (int v = 0; v < 256 && left > 0; ++v)
                if (hc[v]) {
                    --hc[v];
                    --left;
                    --remaining;
                }
        }
        int64_t count = 0, sum = 0;
        for (int v = 0; v < 256; ++v) {
            count += hc[v];
            sum += int64_t(v) * hc[v];
        }
        if (count < 40)
            return white;
        const int64_t m = sum / count;
        if (m < 240 || m > 255)
            return white;
        mean[c] = uint8_t(m);
    }
    return PxRGB(mean[0], mean[1], mean[2]);
}

void RotatePageBitmap(TPxBitmap &page, double angle, const TPxProgress &progress)
{
    if (angle == 0 || page.Empty())
        return;
    TPxBitmap turned = PxRotate(page, angle, GetBorderFillColor(page), rqBicubic, progress);
    if (!turned.Empty())
        page = std::move(turned);
}

bool SkewWorthStraightening(double angle)
{
    const double a = std::fabs(angle);
    return a > 0.12 && a < 60;
}

double ScanBlurRadius(int dpi, bool oneBit)
{
    if (oneBit) {
        if (dpi <= 100)
            return 4;
        if (dpi <= 200)
            return 5;
        return std::clamp((dpi - 300) / 300.0 * 7 + 7, 7.0, 20.0);
    }
    if (dpi <= 100)
        return 10;
    if (dpi <= 200)
        return 15;
    return std::clamp((dpi - 300) / 300.0 * 20 + 22, 22.0, 50.0);
}
