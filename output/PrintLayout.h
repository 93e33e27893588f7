#pragma once
// The print layout: how large a picture prints and where, whether a long picture is cut
// into pages (tiles), which rows or columns each page holds, and the rectangles the printer
// and the preview draw. Plain functions of their inputs; the dialog and the printing loop
// run the same decision.

#include "platform/bitmap/PxBitmap.h"

#include <QRect>
#include <QString>

// Size modes in the order of the dialog's radio buttons.
enum TPrintSizeMode : int {
    psAutoSize = 0,
    psFitToPage = 1,
    psFitToWidth = 2,  // splits vertically
    psFitToHeight = 3, // splits horizontally
    psSpecifiedSize = 4,
};

// Size codes of the drawing operations.
enum TPrintSizeCode : int {
    scActualSize = 0,
    scFitToArea = 1,
    scSpecified = 3,
};

struct TPrintMargins {
    double Top = 0, Left = 0, Right = 0, Bottom = 0; // inches
};

// The page setup of the dialog's controls, every length in inches.
struct TPrintSetup {
    TPrintMargins Margins;
    int SizeMode = psAutoSize;
    bool KeepAspect = true;
    double SpecWidth = 6, SpecHeight = 4;
    int GridButton = 5; // 1 top left .. 9 bottom right
    double Gamma = 1;
};

// The printer's printable area in device pixels and its resolution (LOGPIXELSX, -Y).
struct TPrinterPage {
    int Width = 0, Height = 0;
    int DpiX = 0, DpiY = 0;
};

// Positions of grid button n: 0 top / left, 1 centre, 2 bottom / right.
int PrintVertPosition(int gridButton);
int PrintHorzPosition(int gridButton);

// A resolution of 1 or less counts as 96.
inline int PrintDpi(int dpi) { return dpi <= 1 ? 96 : dpi; }

struct TPrintGeometry {
    int DpiX = 96, DpiY = 96;
    double ImageWidth = 0, ImageHeight = 0;         // inches
    double PrintableWidth = 0, PrintableHeight = 0; // inches between the margins
    // False when the margins leave no printable area (or there is no page).
    bool Valid() const { return PrintableWidth > 0 && PrintableHeight > 0; }
};
TPrintGeometry ComputePrintGeometry(int pixelW, int pixelH, int dpiX, int dpiY, const TPrinterPage &page,
                                    const TPrintMargins &margins);

// Tile size in pixels (rows for a vertical split, columns for a horizontal one) for the
// size mode, and the split direction; 0 for the modes that never split.
int ComputeTileSize(int sizeMode, int pixelW, int pixelH, const TPrintGeometry &g, bool *vertical);

// The decision of one layout pass.
struct TPrintDecision {
    bool Ok = false;       // false: no layout (Error says why)
    QString Error;
    bool Split = false;    // the picture is cut into tiles (drawn with size code 1)
    bool Vertical = true;  // split direction
    int PageCount = 1;
    int TileSize = 0;
    int SizeCode = scActualSize;
    double SpecWidth = 0, SpecHeight = 0; // as adjusted for the aspect
    int VertPos = 1, HorzPos = 1;         // as printed (a split moves one of them)
};
TPrintDecision DecidePrintLayout(int pixelW, int pixelH, const TPrintGeometry &g, const TPrintSetup &setup,
                                 int tallestMonitor);

// The rows (vertical) or columns (horizontal) of page n: [Start, End), and the white rows
// added below so the tile prints at the scale of a full tile.
struct TPageTile {
    int Start = 0, End = 0, Pad = 0;
};
TPageTile PageTileRange(const TPxBitmap &image, const TPrintDecision &d, int page);
// The page's tile as a bitmap (white padding included).
TPxBitmap ExtractPageTile(const TPxBitmap &image, const TPrintDecision &d, int page);

// The device rectangle PrintImageOnCanvas fills; empty when nothing can be printed.
// `resX`, `resY`: the canvas's resolution; `pageW`, `pageH`: its size in device pixels.
QRect PrintImageRect(int pageW, int pageH, int resX, int resY, const TPrintMargins &m, int vertPos, int horzPos,
                     int sizeCode, double specW, double specH, int pixelW, int pixelH, int dpiX, int dpiY);

// The preview's scale for a printer page inside a largest width x height.
double PrintPreviewScale(const TPrinterPage &page, int largestW, int largestH);
// The margin rectangle of the preview (left, top, right, bottom with the right and bottom
// edge exclusive) for a bitmap of bmpW x bmpH at the preview resolutions.
QRect PreviewMarginRect(int bmpW, int bmpH, const TPrintMargins &m, int ppiX, int ppiY);
