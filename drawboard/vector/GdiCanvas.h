#pragma once
// A canvas with the drawing conventions the layer's pictures were made with, on a
// non-antialiased QPainter: rectangles leave out their right and bottom edges, a line
// leaves out its last pixel, wide pens have round caps and joins, text is placed by the
// top-left of its cell (or its baseline) and turned by an escapement, arcs run
// counterclockwise. Colours are 0x00BBGGRR. Needs a running application for text only.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string>
#include <vector>

QColor PxColor(int color);

// Pen styles: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 none.
enum : int { psSolid = 0, psDash = 1, psDot = 2, psDashDot = 3, psDashDotDot = 4, psClear = 5 };

class TGdiCanvas {
public:
    explicit TGdiCanvas(QImage &image);
    ~TGdiCanvas();
    TGdiCanvas(const TGdiCanvas &) = delete;
    TGdiCanvas &operator=(const TGdiCanvas &) = delete;

    QPainter &Painter() { return P_; }

    void SetPen(int color, int width = 1, int style = psSolid);
    // Brush style 0 solid, 1 none.
    void SetBrush(int color, int style = 0);
    void SetFont(const QFont &font, int color);
    const QFont &Font() const { return Font_; }
    int PenColor() const { return PenColor_; }
    int PenWidth() const { return PenWidth_; }
    int PenStyle() const { return PenStyle_; }

    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<QPoint> &pts);
    // Filled with the brush, outlined with the pen.
    void Polygon(const std::vector<QPoint> &pts);
    void Rectangle(int x1, int y1, int x2, int y2);
    void FillRect(int x1, int y1, int x2, int y2, int color);
    void Ellipse(int x1, int y1, int x2, int y2);
    // A rectangle with corners rounded by an ellipse of ew x eh.
    void RoundRect(int x1, int y1, int x2, int y2, int ew, int eh);
    // Lines and polygons AND the pen colour into what is there (the marker effect).
    void SetAndMode(bool on);
    // Counterclockwise from the ray to (xs, ys) to the ray to (xe, ye), about the box centre.
    void Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye);
    // UTF-8 text; `escapement` in tenths of a degree counterclockwise; with `baseline` the
    // point is on the baseline, else the top-left of the text cell.
    void TextOut(int x, int y, const std::string &text, int escapement = 0, bool baseline = false);
    QSize TextExtent(const std::string &text) const;

private:
    void PixelLine(int x0, int y0, int x1, int y1); // Bresenham, last pixel left out
    void PlotPoints(const std::vector<QPoint> &pts); // in the pen colour
    // Declared before the painter: taken from the picture before it starts painting.
    uchar *Bits_ = nullptr;
    qsizetype BytesPerLine_ = 0;
    int Width_ = 0, Height_ = 0;
    QPainter P_;
    std::vector<QPoint> Points_;
    int PenColor_ = 0, PenWidth_ = 1, PenStyle_ = psSolid;
    int BrushColor_ = 0xFFFFFF, BrushStyle_ = 0;
    QFont Font_;
    int FontColor_ = 0;
    QPoint Pos_;
};
