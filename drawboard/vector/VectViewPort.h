#pragma once
// What the vector layer needs of the image view it lies on: the picture's size and
// resolution, the conversions between picture and control pixels, the visible part and
// the polygon selection. The widget implements it over its view; tests fake it.

#include <vector>

#include "drawboard/vector/PxVObject.h"

class TVectViewPort {
public:
    virtual ~TVectViewPort() = default;
    virtual int ImageWidth() const = 0;
    virtual int ImageHeight() const = 0;
    virtual int DpiX() const = 0;
    virtual int DpiY() const = 0;
    // Control pixels per picture pixel (2.0 at 200 %).
    virtual double ZoomFactor() const = 0;
    virtual int XBmp2Scr(int x) const = 0;
    virtual int YBmp2Scr(int y) const = 0;
    virtual int XScr2Bmp(int x) const = 0;
    virtual int YScr2Bmp(int y) const = 0;
    // Picture pixels at least partly visible (inclusive bounds); empty when x2 < x1.
    virtual TPxVRect VisibleBitmapRect() const = 0;
    // The polygon selection in picture pixels (separator x 0xFFFFF) and whether it is closed.
    virtual std::vector<TPxVPoint> PolygonSelection() const { return {}; }
    virtual bool PolygonSelectionFinished() const { return false; }
    // The view's own lock of the selection's proportions.
    virtual bool AspectLocked() const { return false; }
};

// A picture shown whole at a fixed zoom with no scrolling: what the layer uses until a
// view is attached, and what tests start from.
class TVectPlainViewPort : public TVectViewPort {
public:
    int Width = 0;
    int Height = 0;
    int ResX = 96;
    int ResY = 96;
    double Zoom = 1.0; // control pixels per picture pixel
    int OriginX = 0;   // control point of picture pixel (0, 0)
    int OriginY = 0;
    std::vector<TPxVPoint> Polygon;
    bool PolygonDone = false;
    bool Aspect = false;

    int ImageWidth() const override { return Width; }
    int ImageHeight() const override { return Height; }
    int DpiX() const override { return ResX; }
    int DpiY() const override { return ResY; }
    double ZoomFactor() const override { return Zoom; }
    int XBmp2Scr(int x) const override;
    int YBmp2Scr(int y) const override;
    int XScr2Bmp(int x) const override;
    int YScr2Bmp(int y) const override;
    TPxVRect VisibleBitmapRect() const override;
    std::vector<TPxVPoint> PolygonSelection() const override { return Polygon; }
    bool PolygonSelectionFinished() const override { return PolygonDone; }
    bool AspectLocked() const override { return Aspect; }
};
