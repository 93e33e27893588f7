#pragma once
// The selection of an image view in picture pixels: a rectangle, an ellipse or polygons,
// optionally inverted, with inclusive bounds and a mask (255 inside). No Qt here.

#include "platform/bitmap/PxBitmap.h"

#include <vector>

struct TPicPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPicPoint &, const TPicPoint &) = default;
};

// A polygon point whose x is this value separates two polygons.
inline constexpr int kPolySeparator = 0xFFFFF;

enum TPicSelShape : int { ssNone = 0, ssRect = 1, ssEllipse = 2, ssPolygon = 3 };

class TPicSelection {
public:
    // The picture the selection lies on; a change of size clears the selection.
    void SetImageSize(int width, int height);
    int ImageWidth() const { return ImageW_; }
    int ImageHeight() const { return ImageH_; }

    bool Selected() const { return Shape_ != ssNone; }
    TPicSelShape Shape() const { return Shape_; }
    bool Inverted() const { return Inverted_; }
    // Inclusive bounds in picture pixels; meaningful while Selected().
    int SelX1() const { return X1_; }
    int SelY1() const { return Y1_; }
    int SelX2() const { return X2_; }
    int SelY2() const { return Y2_; }
    int SelWidth() const { return Selected() ? X2_ - X1_ + 1 : 0; }
    int SelHeight() const { return Selected() ? Y2_ - Y1_ + 1 : 0; }

    // The shape's own corners before inversion (inclusive), for drawing its border.
    int ShapeX1() const { return SX1_; }
    int ShapeY1() const { return SY1_; }
    int ShapeX2() const { return SX2_; }
    int ShapeY2() const { return SY2_; }
    // The ellipse's own rectangle (inclusive, may reach outside the picture).
    int EllipseX1() const { return EX1_; }
    int EllipseY1() const { return EY1_; }
    int EllipseX2() const { return EX2_; }
    int EllipseY2() const { return EY2_; }

    void Clear();
    // Rectangle from (x1, y1) to (x2, y2) inclusive, corners in any order, clipped to the
    // picture; nothing is selected when the rectangle misses the picture.
    bool SetRect(int x1, int y1, int x2, int y2);
    // The ellipse inscribed in the inclusive rectangle; a pixel is inside when its centre is.
    bool SetEllipse(int x1, int y1, int x2, int y2);
    // Polygons (split by kPolySeparator points); even-odd filling at pixel centres.
    // Fewer than three points in every polygon selects nothing.
    bool SetPolygon(const std::vector<TPicPoint> &points);
    const std::vector<TPicPoint> &PolygonPoints() const { return Poly_; }
    // Inside becomes outside; bounds become the whole picture. Twice gives the original.
    void Invert();
    // Moves the shape by (dx, dy), kept inside the picture.
    void Offset(int dx, int dy);

    // True when the picture pixel is selected.
    bool Contains(int x, int y) const;
    // The mask over the whole picture (built on first use after a change).
    const TPxMask &Mask() const;
    // True when no pixel is selected.
    bool MaskEmpty() const;

private:
    bool ShapeContains(int x, int y) const;
    void Finish(TPicSelShape shape);

    int ImageW_ = 0;
    int ImageH_ = 0;
    TPicSelShape Shape_ = ssNone;
    bool Inverted_ = false;
    int X1_ = 0, Y1_ = 0, X2_ = -1, Y2_ = -1;
    int SX1_ = 0, SY1_ = 0, SX2_ = -1, SY2_ = -1; // shape bounds, clipped
    int EX1_ = 0, EY1_ = 0, EX2_ = -1, EY2_ = -1; // ellipse's own rectangle, unclipped
    std::vector<TPicPoint> Poly_;
    mutable TPxMask Mask_;
    mutable bool MaskValid_ = false;
};
