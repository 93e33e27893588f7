#include "drawboard/vector/GdiCanvas.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <cmath>
#include <cstdlib>
#include <numbers>

QColor PxColor(int color)
{
    if (color < 0)
        color = 0; // system colour codes: drawn black
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

namespace {

// The pixels of a picture whose pixels take an opaque colour as it is (0xFFRRGGBB), else none.
uchar *DirectBits(QImage &image)
{
    const QImage::Format f = image.format();
    const bool rgb32 = f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 ||
                       f == QImage::Format_ARGB32_Premultiplied;
    // Taken before the painter starts, so the painter paints into the same (detached) pixels.
    return rgb32 && !image.isNull() ? image.bits() : nullptr;
}

} // namespace

TGdiCanvas::TGdiCanvas(QImage &image) : Bits_(DirectBits(image)), BytesPerLine_(image.bytesPerLine()),
    Width_(image.width()), Height_(image.height()), P_(&image)
{
    P_.setRenderHint(QPainter::Antialiasing, false);
    P_.setBackgroundMode(Qt::TransparentMode);
}

TGdiCanvas::~TGdiCanvas() = default;

void TGdiCanvas::SetPen(int color, int width, int style)
{
    PenColor_ = color;
    PenWidth_ = std::max(1, width);
    PenStyle_ = style;
}

void TGdiCanvas::SetBrush(int color, int style)
{
    BrushColor_ = color;
    BrushStyle_ = style;
}

void TGdiCanvas::SetFont(const QFont &font, int color)
{
    Font_ = font;
    FontColor_ = color;
}

namespace {

QPen MakePen(int color, int width, int style)
{
    if (style == psClear)
        return QPen(Qt::NoPen);
    QPen pen(PxColor(color));
    pen.setWidth(width);
    // Styled pens wider than one pixel are drawn solid, as they always were.
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    pen.setStyle(width > 1 || style < 0 || style > 4 ? Qt::SolidLine : styles[style]);
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::FlatCap);
    pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    return pen;
}

} // namespace

void TGdiCanvas::PlotPoints(const std::vector<QPoint> &pts)
{
    if (pts.empty())
        return;
    // Plain opaque drawing on a 32-bit picture puts the pen colour into each pixel: written
    // straight, a point costs a store instead of a trip through the paint engine.
    const bool direct = Bits_ && !P_.hasClipping() && P_.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        P_.opacity() >= 1.0 && P_.worldTransform().isIdentity();
    if (!direct) {
        P_.setPen(QPen(PxColor(PenColor_), 1));
        P_.drawPoints(pts.data(), int(pts.size()));
        return;
    }
    const QRgb c = PxColor(PenColor_).rgb();
    for (const QPoint &p : pts) {
        if (unsigned(p.x()) < unsigned(Width_) && unsigned(p.y()) < unsigned(Height_))
            reinterpret_cast<QRgb *>(Bits_ + p.y() * BytesPerLine_)[p.x()] = c;
    }
}

void TGdiCanvas::PixelLine(int x0, int y0, int x1, int y1)
{
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    std::vector<QPoint> &pts = Points_;
    pts.clear();
    pts.reserve(size_t(std::max(dx, -dy)) + 1);
    while (x0 != x1 || y0 != y1) {
        pts.emplace_back(x0, y0);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    if (pts.empty())
        return;
    if (PenStyle_ == psSolid) {
        PlotPoints(pts);
        return;
    }
    // Styled one-pixel lines: dashes of 18 on 6, dots of 3 on 3, as the cosmetic pens.
    static const std::vector<int> patterns[] = {{18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
    const std::vector<int> &pat = patterns[std::clamp(PenStyle_, 1, 4) - 1];
    size_t k = 0, kept = 0;
    int left = pat[0];
    for (const QPoint &p : pts) {
        if (k % 2 == 0)
            pts[kept++] = p;
        if (--left == 0) {
            k = (k + 1) % pat.size();
            left = pat[k];
        }
    }
    pts.resize(kept);
    PlotPoints(pts);
}

void TGdiCanvas::MoveTo(int x, int y) { Pos_ = QPoint(x, y); }

void TGdiCanvas::LineTo(int x, int y)
{
    if (PenStyle_ != psClear) {
        if (PenWidth_ <= 1) {
            PixelLine(Pos_.x(), Pos_.y(), x, y);
        } else {
            P_.setPen(MakePen(PenColor_, PenWidth_, PenStyle_));
            P_.drawLine(Pos_, QPoint(x, y));
        }
    }
    Pos_ = QPoint(x, y);
}

void TGdiCanvas::Polyline(const std::vector<QPoint> &pts)
{
    if (pts.size() < 2 || PenStyle_ == psClear)
        return;
    if (PenWidth_ <= 1) {
        for (size_t i = 1; i < pts.size(); ++i)
            PixelLine(pts[i - 1].x(), pts[i - 1].y(), pts[i].x(), pts[i].y());
        return;
    }
    P_.setPen(MakePen(PenColor_, PenWidth_, PenStyle_));
    P_.setBrush(Qt::NoBrush);
    P_.drawPolyline(pts.data(), int(pts.size()));
}

void TGdiCanvas::Polygon(const std::vector<QPoint> &pts)
{
    if (pts.size() < 2)
        return;
    if (BrushStyle_ == 0) {
        P_.setPen(Qt::NoPen);
        P_.setBrush(PxColor(BrushColor_));
        P_.drawPolygon(pts.data(), int(pts.size()));
    }
    std::vector<QPoint> closed = pts;
    closed.push_back(pts.front());
    if (PenWidth_ <= 1) {
        for (size_t i = 1; i < closed.size(); ++i)
            PixelLine(closed[i - 1].x(), closed[i - 1].y(), closed[i].x(), closed[i].y());
    } else {
        Polyline(closed);
    }
}

void TGdiCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return;
    if (BrushStyle_ == 0)
        P_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), PxColor(BrushColor_));
    if (PenStyle_ == psClear)
        return;
    if (PenWidth_ <= 1) {
        // The frame runs on the outermost pixels inside the rectangle.
        PixelLine(x1, y1, x2 - 1, y1);
        PixelLine(x2 - 1, y1, x2 - 1, y2 - 1);
        PixelLine(x2 - 1, y2 - 1, x1, y2 - 1);
        PixelLine(x1, y2 - 1, x1, y1);
        return;
    }
    QPen pen = MakePen(PenColor_, PenWidth_, PenStyle_);
    pen.setJoinStyle(Qt::MiterJoin);
    P_.setPen(pen);
    P_.setBrush(Qt::NoBrush);
    P_.drawRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
}

void TGdiCanvas::FillRect(int x1, int y1, int x2, int y2, int color)
{
    if (x2 > x1 && y2 > y1)
        P_.fillRect(QRect(x1, y1, x2 - x1, y2 - y1), PxColor(color));
}

void TGdiCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    P_.setPen(MakePen(PenColor_, PenWidth_, PenStyle_));
    P_.setBrush(BrushStyle_ == 0 ? QBrush(PxColor(BrushColor_)) : QBrush(Qt::NoBrush));
    P_.drawEllipse(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1));
}

void TGdiCanvas::RoundRect(int x1, int y1, int x2, int y2, int ew, int eh)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    if (x2 - x1 < 1 || y2 - y1 < 1)
        return;
    P_.setPen(MakePen(PenColor_, PenWidth_, PenStyle_));
    P_.setBrush(BrushStyle_ == 0 ? QBrush(PxColor(BrushColor_)) : QBrush(Qt::NoBrush));
    P_.drawRoundedRect(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1), ew / 2.0, eh / 2.0);
}

void TGdiCanvas::SetAndMode(bool on)
{
    P_.setCompositionMode(on ? QPainter::RasterOp_SourceAndDestination : QPainter::CompositionMode_SourceOver);
}

void TGdiCanvas::Arc(int x1, int y1, int x2, int y2, int xs, int ys, int xe, int ye)
{
    if (PenStyle_ == psClear)
        return;
    const double cx = (x1 + x2) / 2.0, cy = (y1 + y2) / 2.0;
    auto deg = [&](int x, int y) { return std::atan2(-(y - cy), x - cx) * 180 / std::numbers::pi; };
    const double a0 = deg(xs, ys);
    double span = deg(xe, ye) - a0;
    while (span <= 0)
        span += 360;
    P_.setPen(MakePen(PenColor_, PenWidth_, PenStyle_));
    P_.setBrush(Qt::NoBrush);
    P_.drawArc(QRectF(x1 + 0.5, y1 + 0.5, x2 - x1 - 1, y2 - y1 - 1), int(std::lround(a0 * 16)),
               int(std::lround(span * 16)));
}

void TGdiCanvas::TextOut(int x, int y, const std::string &text, int escapement, bool baseline)
{
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    P_.save();
    P_.setFont(Font_);
    P_.setPen(PxColor(FontColor_));
    P_.translate(x, y);
    if (escapement)
        P_.rotate(-escapement / 10.0);
    const QFontMetrics fm(Font_);
    P_.drawText(0, baseline ? 0 : fm.ascent(), s);
    P_.restore();
}

QSize TGdiCanvas::TextExtent(const std::string &text) const
{
    const QFontMetrics fm(Font_);
    const QString s = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return QSize(fm.horizontalAdvance(s), fm.height());
}
