// One-pixel lines are written straight into 32-bit pictures: they must give the pixels the
// paint engine gives (on a 24-bit picture, or with a clip), and leave shared copies alone.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "drawboard/vector/GdiCanvas.h"

namespace {

// Lines of every one-pixel style, some running off every edge, a polyline, a box and a
// wide line between them (painted by the engine in the same painting).
void DrawScene(TGdiCanvas &c)
{
    const int styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    for (int i = 0; i < 5; ++i) {
        c.SetPen(0x123456 * (i + 1) & 0xFFFFFF, 1, styles[i]);
        c.MoveTo(-10, 5 + i * 7);
        c.LineTo(90, 60 - i * 9);
        c.MoveTo(10 + i * 11, -20);
        c.LineTo(60 - i * 3, 95);
    }
    c.SetPen(0x00FF00, 1);
    c.Polyline({{5, 70}, {30, 40}, {31, 41}, {79, 79}, {79, 0}});
    c.SetBrush(0x0000FF, 0);
    c.SetPen(0xFF0000, 1);
    c.Rectangle(20, 20, 40, 35);
    c.SetPen(0x00FFFF, 3);
    c.MoveTo(0, 79);
    c.LineTo(79, 50);
    c.SetPen(0x000000, 1);
    c.MoveTo(15, 15);
    c.LineTo(45, 30); // over the box
}

QImage Drawn(QImage::Format format, const QRect &clip = {})
{
    QImage img(80, 80, format);
    img.fill(Qt::white);
    {
        TGdiCanvas c(img);
        if (!clip.isNull())
            c.Painter().setClipRect(clip);
        DrawScene(c);
    }
    return img.convertToFormat(QImage::Format_RGB32);
}

} // namespace

TEST(GdiCanvas, OnePixelLinesGiveThePaintEnginesPixelsOnEveryFormat)
{
    const QImage engine = Drawn(QImage::Format_RGB888);
    for (QImage::Format f : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied})
        EXPECT_EQ(Drawn(f), engine) << f;
    // Clipped, the lines stay inside the clip as the engine's do.
    const QRect clip(10, 12, 50, 40);
    EXPECT_EQ(Drawn(QImage::Format_RGB32, clip), Drawn(QImage::Format_RGB888, clip));
    EXPECT_NE(Drawn(QImage::Format_RGB32, clip), engine);
}

TEST(GdiCanvas, LinesOnASharedPictureLeaveItsCopyAlone)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QImage kept = img;
    {
        TGdiCanvas c(img);
        c.SetPen(0x0000FF, 1);
        c.MoveTo(0, 0);
        c.LineTo(39, 39);
        c.SetBrush(0x00FF00, 0);
        c.Rectangle(30, 2, 38, 10);
    }
    EXPECT_EQ(kept.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(34, 6), qRgb(0, 255, 0)); // the engine painted the same pixels
}
