#include "output/PdfPageLayout.h"

#include "formats/IOParams.h"
#include "output/PageTools.h"
#include "platform/imaging/ColorOps.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int Round(double v) { return int(std::nearbyint(v)); }

// Every channel becomes white + (value - white) x alpha / 256; the alpha channel goes.
void MergeOntoWhite(TPxBitmap &b)
{
    if (!b.HasAlphaChannel())
        return;
    if (b.PixelFormat() != px24bit)
        b.ConvertTo(px24bit);
    const TPxMask *m = b.AlphaChannelPtr();
    if (m && m->Width == b.Width() && m->Height == b.Height())
        for (int y = 0; y < b.Height(); ++y) {
            uint8_t *p = b.Scanline(y);
            const uint8_t *a = m->Row(y);
            for (int x = 0; x < b.Width(); ++x)
                for (int c = 0; c < 3; ++c)
                    p[3 * x + c] = uint8_t(255 + (int(p[3 * x + c]) - 255) * a[x] / 256);
        }
    b.RemoveAlphaChannel();
}

TPxBitmap PreparedCopy(const TPxBitmap &image, const TPdfPageOptions &o)
{
    TPxBitmap b = image;
    if (b.PixelFormat() != px24bit)
        b.ConvertTo(px24bit);
    MergeOntoWhite(b);
    if (o.Gray)
        PxConvertToGray(b);
    return b;
}

// A white w x h bitmap holding `src` with its top-left corner at (x, y).
TPxBitmap OnWhite(const TPxBitmap &src, int w, int h, int x, int y)
{
    TPxBitmap out(w, h, px24bit);
    std::memset(out.Scanline(0), 0xFF, out.SizeInBytes());
    const int cols = std::min(src.Width(), w - x);
    for (int r = 0; r < src.Height() && y + r < h; ++r)
        if (cols > 0)
            std::memcpy(out.Scanline(y + r) + size_t(x) * 3, src.Scanline(r), size_t(cols) * 3);
    return out;
}

} // namespace

TPdfPageOptions TPdfPageOptions::FromParams(const TIOParams &p)
{
    TPdfPageOptions o;
    o.Quality = (p.PDFQuality >= 0 && p.PDFQuality <= 3) ? p.PDFQuality : 0;
    o.Gray = p.PDFGray;
    o.PageSize = p.PDFPageSize;
    o.Centered = p.PDFPageCentered;
    o.Top = p.PDFMarginTop;
    o.Bottom = p.PDFMarginBottom;
    o.Left = p.PDFMarginLeft;
    o.Right = p.PDFMarginRight;
    o.Landscape = p.PDFLandscape;
    o.ShowPageNumber = p.PDFShowPageNumber;
    o.ShowDate = p.PDFShowDate;
    o.ShowTime = p.PDFShowTime;
    return o;
}

TPdfSheet PdfSheet(const TPdfPageOptions &o)
{
    TPdfSheet s;
    if (o.PageSize == 1) {
        s.WidthPt = 596;
        s.HeightPt = 842;
        s.WidthIn = 8.3;
        s.HeightIn = 11.7;
    } else {
        s.WidthPt = 612;
        s.HeightPt = 792;
        s.WidthIn = 8.5;
        s.HeightIn = 11;
    }
    if (o.Landscape) {
        std::swap(s.WidthPt, s.HeightPt);
        std::swap(s.WidthIn, s.HeightIn);
    }
    s.Footer = o.PageSize > 0;
    // A negative margin counts as none.
    auto vert = [&](int m) { return Round(std::max(0, m) / 1000.0 * s.HeightPt / s.HeightIn); };
    auto horz = [&](int m) { return Round(std::max(0, m) / 1000.0 * s.WidthPt / s.WidthIn); };
    s.Top = std::min(vert(o.Top), s.HeightPt / 3);
    s.Bottom = std::min(vert(o.Bottom), s.HeightPt / 3);
    s.Left = std::min(horz(o.Left), s.WidthPt / 3);
    s.Right = std::min(horz(o.Right), s.WidthPt / 3);
    return s;
}

TPdfTiling PdfTiling(const TPdfSheet &s, int W, int H, int tallest)
{
    TPdfTiling t;
    t.TileHeight = H;
    if (W < 1 || H < 1)
        return t;
    const double pw = s.PrintableWidth(), ph = s.PrintableHeight();
    const bool longImage = tallest < H && double(H) / W > 1.6 && H / 96.0 > s.HeightIn;
    if (!longImage)
        return t;
    int tile, pad;
    if (pw / 72 >= W / 96.0) {
        pad = Round(pw / 72 * 96) - W;
        tile = Round(ph / 72 * 96);
    } else {
        pad = 0;
        tile = int(std::floor(ph * W / pw));
    }
    if (tile < 1)
        return t;
    const int count = (H + tile - 1) / tile;
    if (count <= 1)
        return t;
    t.Split = true;
    t.TileHeight = tile;
    t.Pad = pad;
    t.PageCount = count;
    return t;
}

int PdfPageCount(const TPdfPageOptions &o, int W, int H, int tallest)
{
    if (o.PageSize == 0)
        return 1;
    return PdfTiling(PdfSheet(o), W, H, tallest).PageCount;
}

TPxBitmap ComposePdfOwnSizePage(const TPxBitmap &image, const TPdfPageOptions &o)
{
    return PreparedCopy(image, o);
}

TPxBitmap ComposePdfOnePage(const TPxBitmap &image, const TPdfSheet &s, const TPdfPageOptions &o)
{
    const TPxBitmap img = PreparedCopy(image, o);
    const int W = img.Width(), H = img.Height();
    const double pw = s.PrintableWidth(), ph = s.PrintableHeight();
    int top, bottom, left, right, freeW, freeH;
    if (W / 96.0 <= pw / 72 && H / 96.0 <= ph / 72) {
        auto px = [](int pt) { return Round(pt / 72.0 * 96); };
        top = px(s.Top);
        bottom = px(s.Bottom);
        left = px(s.Left);
        right = px(s.Right);
        freeW = Round(s.WidthIn * 96) - left - right - W;
        freeH = Round(s.HeightIn * 96) - top - bottom - H;
    } else {
        const double kw = W / pw, kh = H / ph;
        const bool byWidth = kw > kh;
        const double k = byWidth ? kw : kh;
        top = Round(s.Top * k);
        bottom = Round(s.Bottom * k);
        left = Round(s.Left * k);
        right = Round(s.Right * k);
        if (byWidth) {
            freeW = 0;
            freeH = Round(k * s.HeightPt) - top - bottom - H;
        } else {
            freeH = 0;
            freeW = Round(k * s.WidthPt) - left - right - W;
        }
    }
    // Integer halves as `div` takes them (towards zero).
    if (o.Centered) {
        left = std::max(0, left + freeW / 2);
        right = std::max(0, right + freeW - freeW / 2);
        top = std::max(0, top + freeH / 2);
        bottom = std::max(0, bottom + freeH - freeH / 2);
    } else {
        right = std::max(0, right + freeW);
        bottom = std::max(0, bottom + freeH);
    }
    return OnWhite(img, W + left + right, H + top + bottom, left, top);
}

void PdfTileRows(const TPxBitmap &image, const TPdfTiling &t, int n, int *first, int *last)
{
    const int H = image.Height(), T = std::max(1, t.TileHeight);
    int start = (n - 1) * T;
    int end = std::min(start + T, H);
    // Both sides of a cut search from the same row with the same floor (the page above's
    // nominal start), so consecutive pages share their cut and no row is lost or doubled.
    if (n > 1)
        start = FindQuietPageBreak(image, start, start - T);
    if (n < t.PageCount)
        end = FindQuietPageBreak(image, end, (n - 1) * T);
    else
        end = H;
    *first = start;
    *last = end - 1;
}

TPxBitmap ComposePdfTilePage(const TPxBitmap &image, const TPdfSheet &s, const TPdfPageOptions &o,
                             const TPdfTiling &t, int n)
{
    int first = 0, last = 0;
    // The quiet search reads the picture as it is shown: colour, before any grey.
    PdfTileRows(image, t, n, &first, &last);
    const int rows = std::max(0, last - first + 1);
    TPxBitmap tile(image.Width(), std::max(1, rows), px24bit);
    std::memset(tile.Scanline(0), 0xFF, tile.SizeInBytes());
    for (int y = 0; y < rows; ++y) {
        if (image.PixelFormat() == px24bit) {
            std::memcpy(tile.Scanline(y), image.Scanline(first + y), size_t(image.Width()) * 3);
        } else {
            for (int x = 0; x < image.Width(); ++x)
                tile.Row24(y)[x] = image.GetPixel(x, first + y);
        }
    }
    if (const TPxMask *m = image.AlphaChannelPtr()) {
        TPxMask &a = tile.AlphaChannel();
        for (int y = 0; y < rows; ++y)
            std::memcpy(a.Row(y), m->Row(first + y), size_t(image.Width()));
    }
    tile = PreparedCopy(tile, o);
    if (t.Pad > 0) {
        const int x = o.Centered ? t.Pad / 2 : 0;
        tile = OnWhite(tile, tile.Width() + t.Pad, tile.Height(), x, 0);
    }
    const int w = tile.Width(), d = tile.Height();
    const double k = double(w) / s.PrintableWidth();
    const int top = Round(k * s.Top), bottom = Round(k * s.Bottom);
    int left = Round(k * s.Left), right = Round(k * s.Right);
    const int free = Round(k * s.HeightPt) - top - bottom - d;
    if (free < 0) {
        const int u = std::abs(Round(free / s.HeightIn * s.WidthIn));
        left += u / 2;
        right += u - u / 2;
    }
    return OnWhite(tile, w + left + right, d + top + std::max(0, bottom + std::max(0, free)), left, top);
}

void DrawPdfFooter(TPxBitmap &page, const TPdfSheet &s, const TPdfPageOptions &o, const QString &pageText,
                   const QDateTime &stamp)
{
    if (!s.Footer || page.Empty())
        return;
    const int ppi = s.WidthIn > 0 ? Round(page.Width() / s.WidthIn) : 96;
    const int offset = Round(ppi * 0.08);
    QFont font(QStringLiteral("Tahoma"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, Round(10.0 * ppi / 72)));
    SetFontSmoothing(font, false);
    const QFontMetrics fm(font);
    // Text without smoothing is black on white: drawn on its own strip, then its ink is
    // laid on the page, so the page bitmap is never copied whole.
    auto put = [&](int x, const QString &text) {
        const int w = fm.horizontalAdvance(text), h = fm.height();
        const int y = page.Height() - h - offset;
        if (w < 1 || h < 1)
            return;
        QImage strip(w, h, QImage::Format_RGB32);
        strip.fill(Qt::white);
        {
            QPainter p(&strip);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(0, fm.ascent(), text);
        }
        for (int r = 0; r < h; ++r) {
            if (y + r < 0 || y + r >= page.Height())
                continue;
            const QRgb *src = reinterpret_cast<const QRgb *>(strip.constScanLine(r));
            TRGB *dst = page.Row24(y + r);
            for (int c = 0; c < w; ++c)
                if ((src[c] & 0xFFFFFF) != 0xFFFFFF && x + c >= 0 && x + c < page.Width())
                    dst[x + c] = PxRGB(uint8_t(qRed(src[c])), uint8_t(qGreen(src[c])), uint8_t(qBlue(src[c])));
        }
    };
    if (o.ShowPageNumber && !pageText.isEmpty())
        put(page.Width() / 2 - fm.horizontalAdvance(pageText) / 2, pageText);
    if (o.ShowDate || o.ShowTime) {
        const QString t = StampText(stamp, o.ShowDate, o.ShowTime);
        put(page.Width() - std::max(Round(s.Right / 72.0 * 96), offset) - fm.horizontalAdvance(t), t);
    }
}
