#pragma once
// The two drawing operations of printing: the picture placed on a printer page, and the
// preview bitmap of a page with its margin box. Both lay out with PrintImageRect.

#include "output/PrintLayout.h"
#include "platform/imaging/ImagingTypes.h"

#include <QImage>

class QPainter;

// The filter for printing `pixels` smaller than its size: fast linear when the monitor
// that shows the dialog has fewer pixels than the picture, else Lanczos.
TResampleFilter ChoosePrintFilter(long long monitorPixels, const TPxBitmap &pixels);

// Each channel v becomes round(255 x (v / 255) ^ (1 / gamma)); gamma 1, 0 or below: a plain
// copy.
TPxBitmap ApplyPrintGamma(const TPxBitmap &bmp, double gamma);

// What one drawing of the picture needs besides the canvas.
struct TPrintPlacement {
    TPrintMargins Margins;
    int VertPos = 1, HorzPos = 1;
    int SizeCode = scActualSize;
    double SpecWidth = 0, SpecHeight = 0;
    double Gamma = 1;
    TResampleFilter Filter = rfLanczos3;
};

// The picture made ready for a canvas of pageW x pageH device pixels at resX x resY: the
// rectangle it fills and its pixels, resampled with the filter when it prints narrower than
// its pixels (else the painter scales them). An empty rectangle: nothing can be placed.
struct TPreparedPrint {
    QRect Rect;
    QImage Image;
};
TPreparedPrint PreparePrintImage(int pageW, int pageH, int resX, int resY, const TPxBitmap &image, int dpiX,
                                 int dpiY, const TPrintPlacement &place);
void DrawPreparedPrint(QPainter &p, const TPreparedPrint &prepared);

// Prepares and draws the picture in one go. Returns the rectangle, empty when nothing could
// be placed.
QRect PrintImageOnCanvas(QPainter &p, int pageW, int pageH, int resX, int resY, const TPxBitmap &image, int dpiX,
                         int dpiY, const TPrintPlacement &place);

// The preview of a printer page within largestW x largestH: a white page bitmap at the
// preview scale with the picture as it will print and the margin box drawn in inverted
// dashes. `scale`, `ppiX`, `ppiY` receive the preview's scale and resolutions.
QImage DrawPrintPreview(int largestW, int largestH, const TPrinterPage &page, const TPxBitmap &image, int dpiX,
                        int dpiY, const TPrintPlacement &place, double *scale = nullptr, int *ppiX = nullptr,
                        int *ppiY = nullptr);

// Inverts the outline of `r` (right and bottom inclusive) in 1-pixel dashes, each pixel
// once, clipped to the image.
void InvertDashedRect(QImage &img, const QRect &r);
