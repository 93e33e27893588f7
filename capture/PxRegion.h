#pragma once
// A set of pixels kept as horizontal spans per row: the visible shape of a window, a
// freehand outline or a rounded rectangle, offset, united and drawn through on bitmaps.

#include "platform/bitmap/PxBitmap.h"
#include "platform/x11/ScreenTypes.h"

#include <utility>
#include <vector>

class TPxRegion {
public:
    TPxRegion() = default;
    static TPxRegion FromRect(const x11::TRect &r);
    // Union of the rectangles (they may overlap).
    static TPxRegion FromRects(const std::vector<x11::TRect> &rects);
    // Rectangle with corners rounded by an ellipse of the given width and height.
    static TPxRegion RoundRect(const x11::TRect &r, int ellipseWidth, int ellipseHeight);
    // Polygon filled by the nonzero winding rule; a pixel belongs when its centre is inside.
    static TPxRegion Polygon(const std::vector<x11::TPoint> &points);

    bool IsEmpty() const { return Rows_.empty(); }
    // Bounding rectangle (Right and Bottom exclusive); empty for an empty region.
    x11::TRect Bounds() const;
    bool Contains(int x, int y) const;
    void Offset(int dx, int dy);
    void Unite(const TPxRegion &other);
    // Keeps only the part inside the rectangle.
    void Clip(const x11::TRect &r);
    // Keeps only the part also in `other`.
    void Intersect(const TPxRegion &other);
    // Removes the part in `other`.
    void Subtract(const TPxRegion &other);
    // The band `width` pixels wide and `height` high along the inside of the region's
    // edges: the region less what stays of it when shifted by that much each way.
    TPxRegion Frame(int width, int height) const;
    // The region as rectangles: rows with the same spans merged into one band.
    std::vector<x11::TRect> Rects() const;

    // Copies the pixels of `source` that lie in the region onto `target` at the same
    // place; both 24-bit, clipped to both. False when a bitmap is not 24-bit.
    bool CopyThrough(const TPxBitmap &source, TPxBitmap &target) const;

    friend bool operator==(const TPxRegion &, const TPxRegion &) = default;

private:
    using TSpans = std::vector<std::pair<int, int>>; // [x0, x1), sorted, not touching
    static void Normalize(TSpans &s);
    static TSpans IntersectSpans(const TSpans &a, const TSpans &b);
    static TSpans SubtractSpans(const TSpans &a, const TSpans &b);
    const TSpans *RowAt(int y) const;
    void Trim();

    int Top_ = 0;
    std::vector<TSpans> Rows_; // row Top_ + i
};
