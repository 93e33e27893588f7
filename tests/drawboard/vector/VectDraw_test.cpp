// Grips, the hint box, rulers and angles as pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "drawboard/vector/GdiCanvas.h"
#include "drawboard/vector/VectDraw.h"
#include "drawboard/vector/VectLayer.h"

namespace {

QImage Blank(int w, int h, QRgb c = qRgb(128, 128, 128))
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

TEST(VectDraw, GripSquaresSpanEightPixels)
{
    struct Case {
        int style;
        QRgb frame, fill;
    } cases[] = {{0, qRgb(0, 0, 0), qRgb(255, 255, 255)}, {2, qRgb(255, 255, 255), qRgb(0, 0, 0)}};
    for (const Case &c : cases) {
        QImage img = Blank(40, 40);
        {
            TGdiCanvas canvas(img);
            DrawGrip(canvas, {20, 20, c.style}, 4);
        }
        for (int x = 10; x < 30; ++x) {
            const bool inside = x >= 16 && x <= 23;
            EXPECT_EQ(img.pixel(x, 16) == c.frame, inside) << c.style << " x " << x; // top edge
        }
        EXPECT_EQ(img.pixel(20, 20), c.fill);
        EXPECT_EQ(img.pixel(23, 23), c.frame);
        EXPECT_EQ(img.pixel(24, 20), qRgb(128, 128, 128)); // right edge left out
        EXPECT_EQ(img.pixel(20, 24), qRgb(128, 128, 128));
    }
}

TEST(VectDraw, PointerGripsAreGreenDiamonds)
{
    QImage img = Blank(40, 40);
    {
        TGdiCanvas canvas(img);
        DrawGrip(canvas, {20, 20, 3}, 4);
    }
    EXPECT_EQ(img.pixel(20, 20), qRgb(0, 255, 0));
    EXPECT_EQ(img.pixel(20, 16), qRgb(0, 0, 0)); // a black corner
    EXPECT_EQ(img.pixel(16, 16), qRgb(128, 128, 128));
}

TEST(VectDraw, SelectionGripsOfABox)
{
    TVectPlainViewPort view;
    view.Width = 200;
    view.Height = 200;
    TVectLayer l;
    l.SetViewPort(&view);
    TPxVObject o;
    o.Kind = vokBOX;
    o.X1 = 20;
    o.Y1 = 30;
    o.X2 = 120;
    o.Y2 = 90;
    l.AddToSelection(l.AddObject(o));
    const std::vector<TVectGrip> grips = l.SelectionGrips();
    ASSERT_EQ(grips.size(), 8u);
    QImage img = Blank(200, 200);
    {
        TGdiCanvas canvas(img);
        DrawSelectionGrips(canvas, l);
    }
    for (const TVectGrip &g : grips)
        EXPECT_EQ(img.pixel(g.x, g.y), qRgb(255, 255, 255)) << g.x << "," << g.y;
    EXPECT_EQ(img.pixel(70, 60), qRgb(128, 128, 128));
    l.CenterMark = true;
    EXPECT_EQ(l.SelectionGrips().back(), (TVectGrip{70, 60, 1}));
}

TEST(VectDraw, LinesLeaveOutTheirLastPixel)
{
    QImage img = Blank(20, 20);
    {
        TGdiCanvas canvas(img);
        canvas.SetPen(0x0000FF);
        canvas.MoveTo(2, 5);
        canvas.LineTo(10, 5);
    }
    EXPECT_EQ(img.pixel(2, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(9, 5), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(10, 5), qRgb(128, 128, 128));
}

TEST(VectDraw, HintBoxStaysInsideTheClient)
{
    QImage img = Blank(300, 100, qRgb(0, 0, 0));
    TPxVPoint at;
    {
        TGdiCanvas canvas(img);
        at = DrawSavedHintBox(canvas, 290, -20, 300, 100, "12.00 像素");
    }
    EXPECT_EQ(at.y, 0);
    EXPECT_LT(at.x, 290);
    // 13 pixels stay free on the right: the box's last column is at x + w + 11.
    int right = -1;
    for (int x = 0; x < 300; ++x)
        if (img.pixel(x, at.y + 20) != qRgb(0, 0, 0))
            right = x;
    EXPECT_EQ(right, 300 - 13 + 11); // grey right line at x + w + 11, x = 300 - w - 13
    EXPECT_EQ(img.pixel(at.x + 6, at.y + 8), qRgb(255, 255, 255)); // white left line
    EXPECT_EQ(img.pixel(at.x + 7, at.y + 8), qRgb(0xFF, 0xFF, 0x60)); // 0x60FFFF fill
}

TEST(VectDraw, RulerAndAngleDrawAndGrowTheDrawnRect)
{
    TVectLayer l;
    QImage img = Blank(300, 200, qRgb(255, 255, 255));
    TPxVRect drawn{150, 100, 150, 100};
    {
        TGdiCanvas canvas(img);
        DrawRuler(canvas, l, {20, 50}, {220, 50}, TVectLayer::DefaultLogFont(), drawn, 1.0, 2, 1, 0, pxuPIXELS);
    }
    EXPECT_EQ(img.pixel(100, 50), qRgb(0, 0, 0));
    EXPECT_LE(drawn.x1, 20);
    EXPECT_GE(drawn.x2, 220);
    EXPECT_LT(drawn.y1, 50 - 4);

    const TPxVPoint pts[3] = {{100, 150}, {100, 100}, {150, 100}};
    TPxVRect a{100, 100, 100, 100};
    {
        TGdiCanvas canvas(img);
        DrawAngle(canvas, l, pts, 1.0, 3, a, 1, 0x0000FF);
    }
    EXPECT_EQ(img.pixel(100, 130), qRgb(255, 0, 0));
    EXPECT_EQ(a.y2, 150);
    EXPECT_EQ(a.x2, std::max(150, a.x2));
}
