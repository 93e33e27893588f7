#include "view/PicView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TPxBitmap Gradient(int w, int h)
{
    TPxBitmap b(w, h, px24bit);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.Row24(y)[x] = PxRGB(uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 13));
    return b;
}

// A shown view with a client area of exactly w x h.
struct ViewFixture : ::testing::Test {
    TPicView v;
    void Open(int w, int h, const TPxBitmap &pic)
    {
        v.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        v.resize(w, h);
        v.show();
        QApplication::processEvents();
        v.SetBitmap(pic);
        ASSERT_EQ(v.ClientWidth(), w);
        ASSERT_EQ(v.ClientHeight(), h);
    }
    void Mouse(QEvent::Type t, QPoint p, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(t, QPointF(p), v.viewport()->mapToGlobal(QPointF(p)), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(v.viewport(), &e);
    }
    void Drag(std::initializer_list<QPoint> path)
    {
        auto it = path.begin();
        Mouse(QEvent::MouseButtonPress, *it, Qt::LeftButton, Qt::LeftButton);
        for (++it; it != path.end(); ++it)
            Mouse(QEvent::MouseMove, *it, Qt::NoButton, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, *(path.end() - 1), Qt::LeftButton, Qt::NoButton);
    }
    QImage Painted()
    {
        v.Repaint();
        v.viewport()->repaint();
        return v.BackBuffer();
    }
};

using PicViewTest = ViewFixture;

TEST_F(PicViewTest, ConversionsAgreeBothWaysAtEveryZoom)
{
    Open(400, 300, Gradient(1000, 800));
    for (double zoom : {2.0, 10.0, 33.333, 37.5, 50.0, 100.0, 150.0, 300.0, 400.0, 1000.0, 5000.0}) {
        v.SetZoom(zoom);
        for (int vx : {0, 7, 333}) {
            v.SetViewXY(vx, vx / 2);
            // A client column shows the last picture pixel that starts at or before it.
            for (int c = -50; c < 450; c += 3) {
                const int x = v.XScr2Bmp(c);
                ASSERT_LE(v.XBmp2Scr(x), c) << "zoom " << zoom << " col " << c;
                ASSERT_GT(v.XBmp2Scr(x + 1), c) << "zoom " << zoom << " col " << c;
            }
            if (zoom < 100)
                continue;
            for (int x = 0; x < 1000; x += 7) {
                const int s = v.XBmp2Scr(x), e = v.XBmp2Scr(x + 1);
                ASSERT_EQ(v.XScr2Bmp(s), x) << "zoom " << zoom << " x " << x;
                // Every column the pixel covers maps back to it.
                for (int c = s; c < e; ++c)
                    ASSERT_EQ(v.XScr2Bmp(c), x) << "zoom " << zoom << " col " << c;
            }
            for (int y = 0; y < 800; y += 11)
                ASSERT_EQ(v.YScr2Bmp(v.YBmp2Scr(y)), y) << "zoom " << zoom << " y " << y;
        }
    }
}

TEST_F(PicViewTest, ConversionValues)
{
    Open(400, 300, Gradient(1000, 800));
    struct Case {
        double zoom;
        int viewX, viewY;
        int bx, by, sx, sy; // picture point and where it starts on screen
    };
    const Case cases[] = {
        {100, 0, 0, 10, 20, 10, 20},
        {100, 250, 100, 300, 150, 50, 50},
        {400, 100, 40, 30, 15, 20, 20},
        {50, 10, 0, 100, 100, 40, 50},
        {150, 0, 0, 3, 5, 5, 8},  // 4.5 and 7.5 start on the next column
        {25, 0, 0, 100, 100, 100, 75}, // 250 x 200 centred at (75, 50)
    };
    for (const Case &c : cases) {
        v.SetZoom(c.zoom);
        v.SetViewXY(c.viewX, c.viewY);
        ASSERT_EQ(v.ViewX(), c.viewX);
        EXPECT_EQ(v.XBmp2Scr(c.bx), c.sx) << c.zoom;
        EXPECT_EQ(v.YBmp2Scr(c.by), c.sy) << c.zoom;
        EXPECT_EQ(v.XScr2Bmp(c.sx), c.bx) << c.zoom;
        EXPECT_EQ(v.YScr2Bmp(c.sy), c.by) << c.zoom;
    }
}

TEST_F(PicViewTest, SmallPictureIsCentred)
{
    Open(400, 300, Gradient(100, 50));
    EXPECT_EQ(v.OffsetX(), 150);
    EXPECT_EQ(v.OffsetY(), 125);
    EXPECT_EQ(v.XBmp2Scr(0), 150);
    EXPECT_EQ(v.XScr2Bmp(149), -1);
    EXPECT_EQ(v.MaxViewX(), 0);
    v.SetViewXY(50, 50);
    EXPECT_EQ(v.ViewX(), 0);
    EXPECT_EQ(v.ViewY(), 0);
    v.SetZoom(200);
    EXPECT_EQ(v.OffsetX(), 100);
    EXPECT_EQ(v.OffsetY(), 100);
    EXPECT_EQ(v.VisibleBitmapRect(), QRect(0, 0, 100, 50));
}

TEST_F(PicViewTest, ScrollPositionIsClamped)
{
    Open(400, 300, Gradient(1000, 800));
    struct Case {
        double zoom;
        int x, y, ex, ey;
    };
    const Case cases[] = {
        {100, -5, -5, 0, 0},
        {100, 1000000, 1000000, 600, 500},
        {200, 1000000, 17, 1600, 17},
        {33.3, 1000000, 1000000, 0, 0}, // 333 x 267 fits
        {150, 1000000, 1000000, 1100, 900},
    };
    for (const Case &c : cases) {
        v.SetZoom(c.zoom);
        v.SetViewXY(c.x, c.y);
        EXPECT_EQ(v.ViewX(), c.ex) << c.zoom;
        EXPECT_EQ(v.ViewY(), c.ey) << c.zoom;
    }
}

TEST_F(PicViewTest, ZoomAboutAPointKeepsThatPictureSpot)
{
    Open(400, 300, Gradient(1000, 800));
    v.SetViewXY(200, 100);
    ASSERT_EQ(v.XScr2Bmp(50), 250);
    ASSERT_EQ(v.YScr2Bmp(60), 160);
    v.ZoomAt(50, 60, 400);
    EXPECT_DOUBLE_EQ(v.Zoom(), 400);
    EXPECT_EQ(v.ViewX(), 950);
    EXPECT_EQ(v.ViewY(), 580);
    EXPECT_EQ(v.XScr2Bmp(50), 250);
    EXPECT_EQ(v.YScr2Bmp(60), 160);
    // Out again about another point: (300 + 950) / 4 = 312.5 stays under it.
    v.ZoomAt(300, 200, 200);
    EXPECT_EQ(v.ViewX(), 325);
    EXPECT_EQ(v.ViewY(), 190);
    EXPECT_DOUBLE_EQ(v.XScr2BmpF(300), 312.5);

    // Where the point cannot stay (the picture would leave the corner), the position
    // is clamped.
    v.SetViewXY(1600, 1300);
    v.ZoomAt(0, 0, 100);
    EXPECT_EQ(v.ViewX(), 600);
    EXPECT_EQ(v.ViewY(), 500);
    EXPECT_EQ(v.XScr2Bmp(399), 999);
}

TEST_F(PicViewTest, SetZoomKeepsTheCentreAndClampsTheRange)
{
    Open(400, 300, Gradient(1000, 800));
    v.SetViewXY(300, 250);
    const int cx = v.XScr2Bmp(200), cy = v.YScr2Bmp(150);
    v.SetZoom(300);
    EXPECT_EQ(v.XScr2Bmp(200), cx);
    EXPECT_EQ(v.YScr2Bmp(150), cy);
    v.SetZoom(1);
    EXPECT_DOUBLE_EQ(v.Zoom(), TPicView::ZoomMin);
    v.SetZoom(90000);
    EXPECT_DOUBLE_EQ(v.Zoom(), TPicView::ZoomMax);
    v.SetZoom(std::nan(""));
    EXPECT_DOUBLE_EQ(v.Zoom(), TPicView::ZoomMax);
}

TEST_F(PicViewTest, FitZoomNeverEnlarges)
{
    Open(400, 300, Gradient(1000, 800));
    EXPECT_DOUBLE_EQ(v.FitZoom(), 37.5); // min(400 / 1000, 300 / 800)
    v.Fit();
    EXPECT_DOUBLE_EQ(v.Zoom(), 37.5);
    EXPECT_EQ(v.ExtentY(), 300);
    EXPECT_EQ(v.MaxViewX(), 0);
    EXPECT_EQ(v.MaxViewY(), 0);
    v.SetBitmap(Gradient(40, 30));
    EXPECT_DOUBLE_EQ(v.FitZoom(), 100);
}

TEST_F(PicViewTest, ViewChangeSignals)
{
    Open(400, 300, Gradient(1000, 800));
    int views = 0, images = 0;
    QObject::connect(&v, &TPicView::OnViewChange, &v, [&] { ++views; });
    QObject::connect(&v, &TPicView::OnImageChange, &v, [&] { ++images; });
    v.SetViewXY(10, 10);
    v.SetViewXY(10, 10); // no change, no signal
    v.SetZoom(200);
    EXPECT_EQ(views, 2);
    v.ImageChange();
    EXPECT_EQ(images, 1);
}

TEST_F(PicViewTest, PaintShowsPixelsWhereTheConversionsSay)
{
    Open(200, 100, Gradient(100, 100));
    v.SetZoom(400);
    v.SetViewXY(40, 20);
    const QImage img = Painted();
    ASSERT_EQ(img.size(), QSize(200, 100));
    for (const QPoint s : {QPoint(0, 0), QPoint(3, 3), QPoint(4, 4), QPoint(123, 77), QPoint(199, 99)}) {
        const int bx = v.XScr2Bmp(s.x()), by = v.YScr2Bmp(s.y());
        const TRGB c = v.Bitmap().Row24(by)[bx];
        EXPECT_EQ(img.pixel(s), qRgb(c.r, c.g, c.b)) << s.x() << "," << s.y();
    }
    EXPECT_EQ(v.XScr2Bmp(0), 10);
    EXPECT_EQ(v.XScr2Bmp(3), 10);
    EXPECT_EQ(v.XScr2Bmp(4), 11);
}

TEST_F(PicViewTest, ZoomFilterAveragesWhenZoomingOutAndStaysCrispZoomingIn)
{
    // Alternating black and white columns.
    TPxBitmap b(200, 200, px24bit);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            b.Row24(y)[x] = (x & 1) ? PxRGB(255, 255, 255) : PxRGB(0, 0, 0);
    Open(100, 100, b);
    v.SetZoom(50);
    v.SetZoomFilter(rfNone);
    QImage img = Painted();
    EXPECT_TRUE(qRed(img.pixel(50, 50)) == 0 || qRed(img.pixel(50, 50)) == 255);
    v.SetZoomFilter(rfFastLinear);
    img = Painted();
    EXPECT_NEAR(qRed(img.pixel(50, 50)), 128, 20);
    EXPECT_NEAR(qRed(img.pixel(10, 80)), 128, 20);

    v.SetNoZoomFilterWhenZoomIn(true);
    v.SetZoom(400);
    img = Painted();
    for (int x = 40; x < 60; ++x) {
        const int bx = v.XScr2Bmp(x);
        EXPECT_EQ(qRed(img.pixel(x, 50)), (bx & 1) ? 255 : 0) << x;
    }
}

TEST_F(PicViewTest, OtherPixelFormatsAreShownAndFollowUpdates)
{
    TPxBitmap g(20, 20, px8gray);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            g.Scanline(y)[x] = uint8_t(x * 10);
    Open(20, 20, g);
    EXPECT_EQ(Painted().pixel(5, 3), qRgb(50, 50, 50));
    v.Bitmap().Scanline(3)[5] = 222; // changed in place: shown after Update()
    v.Update();
    EXPECT_EQ(Painted().pixel(5, 3), qRgb(222, 222, 222));
}

TEST_F(PicViewTest, BackgroundAroundASmallPicture)
{
    Open(200, 100, Gradient(20, 10));
    v.SetBackgroundColor(QColor(10, 20, 30));
    QImage img = Painted();
    EXPECT_EQ(img.pixel(5, 5), qRgb(10, 20, 30));
    EXPECT_EQ(img.pixel(90, 45), qRgb(0, 0, 0)); // picture pixel (0, 0) at (90, 45)
    v.SetBackgroundStyle(bsChessboard);
    img = Painted();
    EXPECT_NE(img.pixel(5, 5), img.pixel(13, 5)); // neighbouring squares differ
    EXPECT_EQ(img.pixel(5, 5), img.pixel(13, 13));
}

TEST_F(PicViewTest, TransparentPixelsShowTheBackground)
{
    TPxBitmap b(10, 10, px24bit);
    b.Fill(PxRGB(200, 0, 0));
    TPxMask &a = b.AlphaChannel(255);
    a.At(2, 2) = 0;
    a.At(3, 2) = 128;
    Open(10, 10, b);
    v.SetBackgroundColor(QColor(0, 0, 200));
    const QImage img = Painted();
    EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 200));
    EXPECT_EQ(img.pixel(4, 2), qRgb(200, 0, 0));
    const QRgb half = img.pixel(3, 2);
    EXPECT_NEAR(qRed(half), 100, 2);
    EXPECT_NEAR(qBlue(half), 100, 2);
    v.SetEnableAlphaChannel(false);
    EXPECT_EQ(Painted().pixel(2, 2), qRgb(200, 0, 0));
}

TEST_F(PicViewTest, PaintHookDrawsOverThePictureAndUnderTheMarks)
{
    Open(100, 80, Gradient(100, 80));
    int calls = 0;
    QObject::connect(&v, &TPicView::OnDrawBackBuffer, &v, [&](QImage *buf) {
        ++calls;
        // The picture is already there when the hook runs.
        EXPECT_EQ(buf->pixel(10, 10), qRgb(10, 10, 10 * 7 + 10 * 13));
        QPainter p(buf);
        p.fillRect(QRect(20, 20, 5, 5), Qt::red);
    });
    const QImage img = Painted();
    EXPECT_GE(calls, 1);
    EXPECT_EQ(img.pixel(22, 22), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(30, 22), qRgb(30, 22, uint8_t(30 * 7 + 22 * 13)));
    // Moving the ants repaints the marks only, not the buffer.
    const int before = calls;
    v.SetSelectionAnimated(true);
    v.Select(0, 0, 50, 50);
    v.viewport()->repaint();
    const int afterSelect = calls;
    v.viewport()->repaint();
    EXPECT_EQ(calls, afterSelect);
    EXPECT_GT(afterSelect, before);
}

TEST_F(PicViewTest, SelectionBorderAndGripsAreDrawnOverTheBuffer)
{
    TPxBitmap b(60, 60, px24bit);
    b.Fill(PxRGB(0, 128, 0));
    Open(60, 60, b);
    v.SetSelectionGrips(Qt::black, QColor(255, 0, 0), 5, true);
    v.Select(10, 10, 50, 40);
    const QImage shown = v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The border runs along the selection's outer pixels in black and white dashes.
    int marked = 0;
    for (int x = 14; x < 46; ++x) {
        if (x >= 27 && x <= 33)
            continue; // the grip at the middle of the edge
        const QRgb c = shown.pixel(x, 10);
        EXPECT_TRUE(c == qRgb(0, 0, 0) || c == qRgb(255, 255, 255)) << x;
        marked += c == qRgb(0, 0, 0);
    }
    EXPECT_GT(marked, 4);
    EXPECT_EQ(shown.pixel(30, 25), qRgb(0, 128, 0)); // inside untouched
    // A grip at the middle of the top edge, filled with the grip colour.
    EXPECT_EQ(shown.pixel(30, 10), qRgb(255, 0, 0));
    // The buffer itself holds only the picture.
    EXPECT_EQ(v.BackBuffer().pixel(20, 10), qRgb(0, 128, 0));
}

TEST_F(PicViewTest, OutsideTheSelectionIsDarkened)
{
    TPxBitmap b(40, 40, px24bit);
    b.Fill(PxRGB(200, 100, 50));
    Open(40, 40, b);
    v.SetMarkOuter(70);
    v.SelectEllipse(0, 0, 40, 40);
    const QImage img = Painted();
    EXPECT_EQ(img.pixel(20, 20), qRgb(200, 100, 50));
    EXPECT_EQ(img.pixel(1, 1), qRgb(140, 70, 35));
    v.Deselect();
    EXPECT_EQ(Painted().pixel(1, 1), qRgb(200, 100, 50));
}

TEST_F(PicViewTest, PaintLockHoldsRepaintsUntilTheLastUnlock)
{
    Open(50, 50, Gradient(50, 50));
    int calls = 0;
    QObject::connect(&v, &TPicView::OnDrawBackBuffer, &v, [&](QImage *) { ++calls; });
    v.viewport()->repaint();
    const int base = calls;
    v.LockPaint();
    v.LockPaint();
    v.SetZoom(200);
    v.viewport()->repaint();
    EXPECT_EQ(calls, base);
    v.UnlockPaint();
    v.viewport()->repaint();
    EXPECT_EQ(calls, base);
    EXPECT_TRUE(v.PaintLocked());
    v.UnlockPaint();
    v.viewport()->repaint();
    EXPECT_EQ(calls, base + 1);
    v.UnlockPaint(); // an extra unlock does nothing
    EXPECT_FALSE(v.PaintLocked());
}

TEST_F(PicViewTest, SelectUsesExclusiveEndAndInclusiveBounds)
{
    Open(200, 200, Gradient(100, 80));
    v.Select(0, 0, 100, 80); // select all
    EXPECT_EQ(v.SelX1(), 0);
    EXPECT_EQ(v.SelX2(), 99);
    EXPECT_EQ(v.SelY2(), 79);
    v.Select(10, 20, 11, 21);
    EXPECT_EQ(v.SelX2() - v.SelX1() + 1, 1);
    v.InvertSelection();
    EXPECT_FALSE(v.IsPointInsideSelection(10, 20));
    EXPECT_TRUE(v.IsPointInsideSelection(11, 20));
    v.Deselect();
    EXPECT_FALSE(v.Selected());
}

TEST_F(PicViewTest, MouseDragsRectangleAndEllipseAtZoom)
{
    Open(400, 300, Gradient(400, 300));
    v.SetZoom(200);
    v.SetViewXY(0, 0);
    v.SetMouseInteract(miSelect);
    int done = 0;
    QObject::connect(&v, &TPicView::OnSelectionChange, &v, [&] { ++done; });
    Drag({QPoint(10, 10), QPoint(30, 20), QPoint(51, 31)});
    ASSERT_TRUE(v.Selected());
    EXPECT_EQ(v.Selection().Shape(), ssRect);
    EXPECT_EQ(v.SelX1(), 5);
    EXPECT_EQ(v.SelY1(), 5);
    EXPECT_EQ(v.SelX2(), 25);
    EXPECT_EQ(v.SelY2(), 15);
    EXPECT_GE(done, 1);

    // A click without moving removes it.
    Drag({QPoint(300, 200)});
    EXPECT_FALSE(v.Selected());

    // Dragged backwards past the picture's top left: clipped, corners sorted.
    v.SetMouseInteract(miSelectCircle);
    Drag({QPoint(100, 80), QPoint(60, 40), QPoint(20, 20)});
    ASSERT_TRUE(v.Selected());
    EXPECT_EQ(v.Selection().Shape(), ssEllipse);
    EXPECT_EQ(v.SelX1(), 10);
    EXPECT_EQ(v.SelY1(), 10);
    EXPECT_EQ(v.SelX2(), 50);
    EXPECT_EQ(v.SelY2(), 40);
    EXPECT_TRUE(v.IsPointInsideSelection(30, 25));
    EXPECT_FALSE(v.IsPointInsideSelection(10, 10));
}

TEST_F(PicViewTest, DragInsideMovesAndGripResizes)
{
    Open(400, 300, Gradient(400, 300));
    v.SetMouseInteract(miSelect);
    v.Select(100, 100, 200, 150);
    Drag({QPoint(150, 120), QPoint(160, 125), QPoint(170, 130)});
    EXPECT_EQ(v.SelX1(), 120);
    EXPECT_EQ(v.SelY1(), 110);
    EXPECT_EQ(v.SelX2(), 219);
    // Bottom-right grip.
    Drag({QPoint(v.XBmp2Scr(220) - 1, v.YBmp2Scr(160) - 1), QPoint(260, 200)});
    EXPECT_EQ(v.SelX1(), 120);
    EXPECT_EQ(v.SelX2(), 260);
    EXPECT_EQ(v.SelY2(), 200);
}

TEST_F(PicViewTest, PolygonByClicksAndFreehandStroke)
{
    Open(100, 100, Gradient(100, 100));
    v.SetMouseInteract(miSelectPolygon);
    // Clicks add corners; the selection exists once the polygon is closed.
    Drag({QPoint(10, 10)});
    Drag({QPoint(60, 10)});
    Drag({QPoint(60, 60)});
    EXPECT_EQ(v.PolySelCount(), 3);
    EXPECT_FALSE(v.PolySelFinished());
    EXPECT_FALSE(v.Selected());
    EXPECT_TRUE(v.SelectionMaskEmpty());
    Drag({QPoint(11, 11)}); // on the first point: closes
    EXPECT_TRUE(v.PolySelFinished());
    ASSERT_TRUE(v.Selected());
    EXPECT_TRUE(v.IsPointInsideSelection(50, 20));
    EXPECT_FALSE(v.IsPointInsideSelection(20, 50));

    // A new press starts afresh; a freehand stroke closes itself on release.
    Drag({QPoint(20, 80), QPoint(80, 80), QPoint(80, 20), QPoint(20, 20)});
    EXPECT_TRUE(v.PolySelFinished());
    EXPECT_EQ(v.PolySelCount(), 4);
    EXPECT_TRUE(v.IsPointInsideSelection(50, 50));
    EXPECT_FALSE(v.IsPointInsideSelection(10, 10));

    // An open polygon is closed by EndSelect.
    Drag({QPoint(5, 5)});
    Drag({QPoint(30, 5)});
    Drag({QPoint(5, 30)});
    v.EndSelect();
    EXPECT_TRUE(v.IsPointInsideSelection(8, 8));
}

TEST_F(PicViewTest, ShakyPolygonClickAddsOneCorner)
{
    Open(100, 100, Gradient(100, 100));
    v.SetMouseInteract(miSelectPolygon);
    Drag({QPoint(10, 10)});
    Drag({QPoint(60, 10)});
    // The third click wobbles by two pixels: still a click, the polygon stays open.
    Drag({QPoint(60, 60), QPoint(61, 61), QPoint(62, 60)});
    EXPECT_EQ(v.PolySelCount(), 3);
    EXPECT_FALSE(v.PolySelFinished());
}

TEST_F(PicViewTest, ScrollModeDragsThePicture)
{
    Open(100, 100, Gradient(400, 400));
    v.SetMouseInteract(miScroll);
    v.SetViewXY(50, 50);
    Drag({QPoint(60, 60), QPoint(40, 30)});
    EXPECT_EQ(v.ViewX(), 70);
    EXPECT_EQ(v.ViewY(), 80);
}

TEST_F(PicViewTest, SelectZoomZoomsToTheBox)
{
    Open(200, 100, Gradient(400, 400));
    v.SetMouseInteract(miSelectZoom);
    Drag({QPoint(20, 20), QPoint(69, 44)}); // a 50 x 25 box
    EXPECT_DOUBLE_EQ(v.Zoom(), 400);
    EXPECT_NEAR(v.XScr2Bmp(100), 44, 1);
    EXPECT_NEAR(v.YScr2Bmp(50), 32, 1);
}

TEST_F(PicViewTest, NewPictureOfAnotherSizeDropsTheSelection)
{
    Open(100, 100, Gradient(100, 100));
    v.Select(1, 1, 10, 10);
    v.SetBitmap(Gradient(100, 100));
    EXPECT_TRUE(v.Selected());
    v.SetBitmap(Gradient(50, 100));
    EXPECT_FALSE(v.Selected());
}

TEST_F(PicViewTest, ScrollBarsAlwaysShownAreDisabledWhenThePictureFits)
{
    v.resize(300, 200);
    v.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    v.show();
    QApplication::processEvents();
    v.SetBitmap(Gradient(50, 50));
    EXPECT_FALSE(v.horizontalScrollBar()->isEnabled());
    EXPECT_FALSE(v.verticalScrollBar()->isEnabled());
    v.SetZoom(1000);
    EXPECT_TRUE(v.horizontalScrollBar()->isEnabled());
    EXPECT_EQ(v.horizontalScrollBar()->maximum(), v.MaxViewX());
    // Moving the bar scrolls the view.
    v.horizontalScrollBar()->setValue(123);
    EXPECT_EQ(v.ViewX(), 123);
}

TEST_F(PicViewTest, InPlaceSizeChangeThenUpdate)
{
    Open(100, 100, Gradient(300, 100));
    v.SetViewXY(200, 0);
    v.Select(0, 0, 10, 10);
    v.Bitmap().RotateQuarters(1); // now 100 x 300
    v.Update();
    EXPECT_FALSE(v.Selected());
    EXPECT_EQ(v.ViewX(), 0);
    EXPECT_EQ(v.MaxViewY(), 200);
}

TEST_F(PicViewTest, AssignCopiesPictureAndViewState)
{
    Open(100, 100, Gradient(300, 300));
    v.SetZoom(200);
    v.SetViewXY(120, 70);
    v.SetDpiX(150);
    v.SetDpiY(75);
    v.SetBackgroundColor(QColor(1, 2, 3));
    TPicView w;
    w.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w.resize(100, 100);
    w.show();
    QApplication::processEvents();
    w.Assign(v);
    EXPECT_EQ(w.ImageWidth(), 300);
    EXPECT_DOUBLE_EQ(w.Zoom(), 200);
    EXPECT_EQ(w.ViewX(), 120);
    EXPECT_EQ(w.ViewY(), 70);
    EXPECT_EQ(w.DpiX(), 150);
    EXPECT_EQ(w.DpiY(), 75);
    EXPECT_EQ(w.BackgroundColor(), QColor(1, 2, 3));
}

} // namespace
