#include "output/PrintLayout.h"

#include "output/PageTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int Trunc(double v) { return int(std::trunc(v)); }

int CeilDiv(int a, int b) { return b <= 0 ? 1 : (a + b - 1) / b; }

} // namespace

int PrintVertPosition(int n)
{
    if (n >= 7 && n <= 9)
        return 2;
    if (n >= 1 && n <= 3)
        return 0;
    return 1;
}

int PrintHorzPosition(int n)
{
    if (n == 3 || n == 6 || n == 9)
        return 2;
    if (n == 1 || n == 4 || n == 7)
        return 0;
    return 1;
}

TPrintGeometry ComputePrintGeometry(int pixelW, int pixelH, int dpiX, int dpiY, const TPrinterPage &page,
                                    const TPrintMargins &m)
{
    TPrintGeometry g;
    g.DpiX = PrintDpi(dpiX);
    g.DpiY = PrintDpi(dpiY);
    g.ImageWidth = double(pixelW) / g.DpiX;
    g.ImageHeight = double(pixelH) / g.DpiY;
    if (page.DpiX > 0 && page.DpiY > 0) {
        g.PrintableWidth = double(page.Width) / page.DpiX - (m.Left + m.Right);
        g.PrintableHeight = double(page.Height) / page.DpiY - (m.Top + m.Bottom);
    }
    return g;
}

int ComputeTileSize(int mode, int W, int H, const TPrintGeometry &g, bool *vertical)
{
    bool v = true;
    int t = 0;
    if (g.Valid()) {
        switch (mode) {
        case psAutoSize:
            if (H > W) {
                v = true;
                t = g.ImageWidth <= g.PrintableWidth
                        ? Trunc(g.DpiY * g.PrintableHeight)
                        : Trunc(g.DpiY * g.PrintableHeight * g.ImageWidth / g.PrintableWidth);
                t = std::min(t, H);
            } else {
                v = false;
                t = g.ImageHeight <= g.PrintableHeight
                        ? Trunc(g.DpiX * g.PrintableWidth)
                        : Trunc(g.DpiX * g.PrintableWidth * g.ImageHeight / g.PrintableHeight);
                t = std::min(t, W);
            }
            break;
        case psFitToWidth:
            v = true;
            t = std::min(Trunc(g.DpiY * g.PrintableHeight * g.ImageWidth / g.PrintableWidth), H);
            break;
        case psFitToHeight:
            v = false;
            t = std::min(Trunc(g.DpiX * g.PrintableWidth * g.ImageHeight / g.PrintableHeight), W);
            break;
        default:
            break;
        }
    }
    if (vertical)
        *vertical = v;
    return t;
}

TPrintDecision DecidePrintLayout(int W, int H, const TPrintGeometry &g, const TPrintSetup &s, int tallestMonitor)
{
    TPrintDecision d;
    d.VertPos = PrintVertPosition(s.GridButton);
    d.HorzPos = PrintHorzPosition(s.GridButton);
    if (W < 1 || H < 1) {
        d.Error = QStringLiteral("没有可打印的图像。");
        return d;
    }
    if (!g.Valid()) {
        d.Error = QStringLiteral("页边距太大，页面上没有可打印的区域。");
        return d;
    }
    bool split = false;
    switch (s.SizeMode) {
    case psFitToPage:
        d.SizeCode = scFitToArea;
        break;
    case psFitToWidth:
        split = !(g.ImageWidth / g.PrintableWidth * g.PrintableHeight >= g.ImageHeight);
        d.SizeCode = scFitToArea;
        break;
    case psFitToHeight:
        split = !(g.ImageHeight / g.PrintableHeight * g.PrintableWidth >= g.ImageWidth);
        d.SizeCode = scFitToArea;
        break;
    case psSpecifiedSize: {
        d.SizeCode = scSpecified;
        double sw = s.SpecWidth, sh = s.SpecHeight;
        if (s.KeepAspect && sw > 0 && sh > 0) {
            if (double(W) / sw >= double(H) / sh)
                sh = H / (W / sw);
            else
                sw = W / (H / sh);
        }
        if (!(sw > 0 && sh > 0)) {
            d.Error = QStringLiteral("指定的宽度和高度必须大于 0。");
            return d;
        }
        d.SpecWidth = sw;
        d.SpecHeight = sh;
        break;
    }
    default: // automatic
        if (tallestMonitor < H && double(H) / W > 1.6 &&
            (g.ImageWidth > g.PrintableWidth || g.ImageHeight > g.PrintableHeight)) {
            split = true;
            d.SizeCode = scFitToArea;
        } else {
            d.SizeCode = (g.ImageWidth >= g.PrintableWidth || g.ImageHeight >= g.PrintableHeight) ? scFitToArea
                                                                                                  : scActualSize;
        }
        break;
    }
    if (split) {
        d.Split = true;
        d.TileSize = ComputeTileSize(s.SizeMode, W, H, g, &d.Vertical);
        if (d.TileSize < 1) {
            d.Error = QStringLiteral("页面太小，无法分割图像。");
            return d;
        }
        d.PageCount = CeilDiv(d.Vertical ? H : W, d.TileSize);
        if (d.PageCount > 1) {
            if (d.Vertical)
                d.VertPos = 0;
            else
                d.HorzPos = 0;
        }
    }
    d.Ok = true;
    return d;
}

TPageTile PageTileRange(const TPxBitmap &image, const TPrintDecision &d, int n)
{
    const int W = image.Width(), H = image.Height();
    TPageTile t;
    if (!d.Split || d.PageCount <= 1 || d.TileSize < 1) {
        t.End = d.Vertical || !d.Split ? H : W;
        return t;
    }
    if (n < 1 || n > d.PageCount)
        n = 1;
    const int T = d.TileSize;
    if (d.Vertical) {
        int y0 = T * (n - 1);
        int y1 = std::min(y0 + T, H);
        if (d.PageCount >= 2 && H >= 501) {
            // Both sides of one cut search from the same nominal row with the same floor,
            // so page n ends where page n + 1 begins.
            if (n > 1)
                y0 = FindQuietPageBreak(image, y0, y0 - T);
            if (n < d.PageCount)
                y1 = FindQuietPageBreak(image, y1, T * (n - 1));
            t.Pad = std::max(0, T + y0 - y1 - 1);
        }
        t.Start = y0;
        t.End = y1;
    } else {
        t.Start = T * (n - 1);
        t.End = std::min(t.Start + T, W);
    }
    return t;
}

TPxBitmap ExtractPageTile(const TPxBitmap &image, const TPrintDecision &d, int n)
{
    if (!d.Split || d.PageCount <= 1)
        return image;
    const TPageTile t = PageTileRange(image, d, n);
    // Only another pixel format is converted; a capture is read in place.
    TPxBitmap converted;
    if (image.PixelFormat() != px24bit) {
        converted = image;
        converted.ConvertTo(px24bit);
    }
    const TPxBitmap &src = image.PixelFormat() == px24bit ? image : converted;
    TPxBitmap tile;
    if (d.Vertical) {
        const int rows = t.End - t.Start;
        if (!tile.Allocate(src.Width(), rows + t.Pad, px24bit))
            return {};
        std::memset(tile.Scanline(0), 0xFF, tile.SizeInBytes());
        const size_t len = size_t(src.Width()) * 3;
        for (int y = 0; y < rows; ++y)
            std::memcpy(tile.Scanline(y), src.Scanline(t.Start + y), len);
    } else {
        const int cols = t.End - t.Start;
        if (!tile.Allocate(cols, src.Height(), px24bit))
            return {};
        for (int y = 0; y < src.Height(); ++y)
            std::memcpy(tile.Scanline(y), src.Scanline(y) + size_t(t.Start) * 3, size_t(cols) * 3);
    }
    return tile;
}

QRect PrintImageRect(int pageW, int pageH, int resX, int resY, const TPrintMargins &m, int vertPos, int horzPos,
                     int sizeCode, double specW, double specH, int W, int H, int dpiX, int dpiY)
{
    if (resX <= 0 || resY <= 0 || W < 1 || H < 1)
        return {};
    const double pw = double(pageW) / resX, ph = double(pageH) / resY;
    const double aw = pw - m.Left - m.Right, ah = ph - m.Top - m.Bottom;
    if (aw <= 0 || ah <= 0)
        return {};
    double w = 0, h = 0;
    switch (sizeCode) {
    case scActualSize:
        w = double(W) / (dpiX <= 1 ? resX : dpiX);
        h = double(H) / (dpiY <= 1 ? resY : dpiY);
        break;
    case scFitToArea: {
        const double w0 = double(W) / resX, h0 = double(H) / resY;
        const double k = std::min(aw / w0, ah / h0);
        w = w0 * k;
        h = h0 * k;
        break;
    }
    default:
        w = specW;
        h = specH;
        break;
    }
    auto place = [](double margin, double area, double size, int pos) {
        return pos == 0 ? margin : pos == 1 ? margin + (area - size) / 2 : margin + area - size;
    };
    const double left = place(m.Left, aw, w, horzPos), top = place(m.Top, ah, h, vertPos);
    const int x0 = Trunc(left * resX), y0 = Trunc(top * resY);
    const int x1 = Trunc((left + w) * resX), y1 = Trunc((top + h) * resY);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

double PrintPreviewScale(const TPrinterPage &page, int largestW, int largestH)
{
    if (page.Width <= 0 || page.Height <= 0)
        return 0;
    return std::min((largestH - 5) / (page.Height / 100.0), (largestW - 5) / (page.Width / 100.0)) / 100.0;
}

QRect PreviewMarginRect(int bw, int bh, const TPrintMargins &m, int ppiX, int ppiY)
{
    const int l = std::max(0, Trunc(m.Left * ppiX) - 1);
    const int t = std::max(0, Trunc(m.Top * ppiY) - 1);
    const int r = std::min(bw, Trunc(bw - m.Right * ppiX) + 1);
    const int b = std::min(bh, Trunc(bh - m.Bottom * ppiY) + 1);
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}
