#include "output/PrintCanvas.h"

#include "platform/bitmap/qt/PxBitmapQt.h"
#include "platform/imaging/Resample.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

TResampleFilter ChoosePrintFilter(long long monitorPixels, const TPxBitmap &pixels)
{
    return monitorPixels < (long long)pixels.Width() * pixels.Height() ? rfFastLinear : rfLanczos3;
}

TPxBitmap ApplyPrintGamma(const TPxBitmap &bmp, double gamma)
{
    TPxBitmap out = bmp;
    if (gamma == 1 || !(gamma > 0) || out.Empty())
        return out;
    if (out.PixelFormat() != px24bit)
        out.ConvertTo(px24bit);
    std::array<uint8_t, 256> lut{};
    for (int v = 0; v < 256; ++v)
        lut[size_t(v)] = uint8_t(std::clamp(std::nearbyint(255.0 * std::pow(v / 255.0, 1.0 / gamma)), 0.0, 255.0));
    const size_t n = size_t(out.Width()) * 3;
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t *p = out.Scanline(y);
        for (size_t i = 0; i < n; ++i)
            p[i] = lut[p[i]];
    }
    return out;
}

TPreparedPrint PreparePrintImage(int pageW, int pageH, int resX, int resY, const TPxBitmap &image, int dpiX,
                                 int dpiY, const TPrintPlacement &pl)
{
    TPreparedPrint out;
    out.Rect = PrintImageRect(pageW, pageH, resX, resY, pl.Margins, pl.VertPos, pl.HorzPos, pl.SizeCode,
                              pl.SpecWidth, pl.SpecHeight, image.Width(), image.Height(), dpiX, dpiY);
    if (out.Rect.isEmpty())
        return out;
    const bool gamma = pl.Gamma != 1 && pl.Gamma > 0;
    TPxBitmap corrected;
    if (gamma)
        corrected = ApplyPrintGamma(image, pl.Gamma);
    const TPxBitmap &px = gamma ? corrected : image;
    // Smaller than its pixels: our own filter, so the page gets exactly the rectangle.
    out.Image = out.Rect.width() < px.Width() ? PxToQImage(PxResample(px, out.Rect.width(), out.Rect.height(), pl.Filter))
                                              : PxToQImage(px);
    return out;
}

void DrawPreparedPrint(QPainter &p, const TPreparedPrint &prepared)
{
    if (prepared.Rect.isEmpty())
        return;
    if (prepared.Image.size() == prepared.Rect.size())
        p.drawImage(prepared.Rect.topLeft(), prepared.Image);
    else
        p.drawImage(prepared.Rect, prepared.Image);
}

QRect PrintImageOnCanvas(QPainter &p, int pageW, int pageH, int resX, int resY, const TPxBitmap &image, int dpiX,
                         int dpiY, const TPrintPlacement &pl)
{
    const TPreparedPrint prepared = PreparePrintImage(pageW, pageH, resX, resY, image, dpiX, dpiY, pl);
    DrawPreparedPrint(p, prepared);
    return prepared.Rect;
}

void InvertDashedRect(QImage &img, const QRect &r)
{
    if (r.isEmpty())
        return;
    // The outline clockwise from the top-left corner, so every pixel is visited once and
    // the dash pattern runs on round the corners.
    std::vector<QPoint> path;
    for (int x = r.left(); x <= r.right(); ++x)
        path.emplace_back(x, r.top());
    for (int y = r.top() + 1; y <= r.bottom(); ++y)
        path.emplace_back(r.right(), y);
    if (r.bottom() > r.top())
        for (int x = r.right() - 1; x >= r.left(); --x)
            path.emplace_back(x, r.bottom());
    if (r.right() > r.left())
        for (int y = r.bottom() - 1; y > r.top(); --y)
            path.emplace_back(r.left(), y);
    constexpr int kOn = 4, kPeriod = 7;
    for (size_t i = 0; i < path.size(); ++i) {
        if (int(i % kPeriod) >= kOn)
            continue;
        const QPoint q = path[i];
        if (!img.rect().contains(q))
            continue;
        img.setPixel(q, ~img.pixel(q) | 0xFF000000u);
    }
}

QImage DrawPrintPreview(int largestW, int largestH, const TPrinterPage &page, const TPxBitmap &image, int dpiX,
                        int dpiY, const TPrintPlacement &place, double *scaleOut, int *ppiXOut, int *ppiYOut)
{
    const double s = PrintPreviewScale(page, largestW, largestH);
    const int bw = int(std::trunc(page.Width * s)), bh = int(std::trunc(page.Height * s));
    const int ppiX = int(std::trunc(s * page.DpiX)), ppiY = int(std::trunc(s * page.DpiY));
    if (scaleOut)
        *scaleOut = s;
    if (ppiXOut)
        *ppiXOut = ppiX;
    if (ppiYOut)
        *ppiYOut = ppiY;
    if (bw < 1 || bh < 1)
        return {};
    QImage img(bw, bh, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (ppiX > 0 && ppiY > 0) {
        QPainter p(&img);
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        PrintImageOnCanvas(p, bw, bh, ppiX, ppiY, image, dpiX, dpiY, place);
    }
    InvertDashedRect(img, PreviewMarginRect(bw, bh, place.Margins, ppiX, ppiY));
    return img;
}
