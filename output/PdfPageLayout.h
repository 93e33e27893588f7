#pragma once
// The PDF page layout: the sheet and its margins, how a long picture is cut into pages,
// and the page bitmaps (one page, or one tile of a long picture, with white margins and
// the footer). The composer, its page count and the page setup preview all use it, so
// the preview is exactly the page that is written.

#include "platform/bitmap/PxBitmap.h"

#include <QDateTime>
#include <QString>

class TIOParams;

// The twelve page options of the I/O parameters.
struct TPdfPageOptions {
    int Quality = 0;  // 0 Flate, 1..3 JPEG high, medium, low
    bool Gray = false;
    int PageSize = 2; // 0 the picture's own size, 1 A4, else Letter (negative: no footer)
    bool Centered = true;
    int Top = 300, Bottom = 300, Left = 300, Right = 300; // thousandths of an inch
    bool Landscape = true;
    bool ShowPageNumber = false, ShowDate = false, ShowTime = false;

    static TPdfPageOptions FromParams(const TIOParams &p);
};

// The sheet with its margins (points), for a page size other than 0.
struct TPdfSheet {
    int WidthPt = 0, HeightPt = 0;
    double WidthIn = 0, HeightIn = 0;
    int Top = 0, Bottom = 0, Left = 0, Right = 0;
    bool Footer = true;
    int PrintableWidth() const { return WidthPt - Left - Right; }
    int PrintableHeight() const { return HeightPt - Top - Bottom; }
};
TPdfSheet PdfSheet(const TPdfPageOptions &o);

// How a picture of W x H pixels goes onto the sheet.
struct TPdfTiling {
    int TileHeight = 0; // rows per page of a split picture
    int Pad = 0;        // white columns added to a tile narrower than the printable width
    int PageCount = 1;
    bool Split = false;
};
TPdfTiling PdfTiling(const TPdfSheet &sheet, int W, int H, int tallestMonitor);

// Pages of the picture with its options (page size 0: one page).
int PdfPageCount(const TPdfPageOptions &o, int W, int H, int tallestMonitor);

// The page bitmaps, before the footer: a copy of the picture merged onto white (alpha),
// grey when asked, with white margins that give it the sheet's proportions.
TPxBitmap ComposePdfOnePage(const TPxBitmap &image, const TPdfSheet &sheet, const TPdfPageOptions &o);
// Page n (1-based) of a split picture.
TPxBitmap ComposePdfTilePage(const TPxBitmap &image, const TPdfSheet &sheet, const TPdfPageOptions &o,
                             const TPdfTiling &t, int n);
// The page of a page size 0: the picture merged onto white, grey when asked.
TPxBitmap ComposePdfOwnSizePage(const TPxBitmap &image, const TPdfPageOptions &o);
// The rows [first, last] of page n of a split picture.
void PdfTileRows(const TPxBitmap &image, const TPdfTiling &t, int n, int *first, int *last);

// The footer of one page, drawn into the page bitmap: `pageText` centred (empty: none) and
// the stamp's date and time at the right as the options ask.
void DrawPdfFooter(TPxBitmap &page, const TPdfSheet &sheet, const TPdfPageOptions &o, const QString &pageText,
                   const QDateTime &stamp);
