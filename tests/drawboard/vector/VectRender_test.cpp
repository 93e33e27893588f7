// Objects drawn by kind, checked as pixels.
#include <gtest/gtest.h>

#include <QImage>

#include "VectTestUtil.h"
#include "drawboard/vector/VectRender.h"

namespace {

constexpr QRgb kGrey = 0xFF808080;

struct Scene {
    TVectPlainViewPort view;
    TVectLayer layer;
    QImage img;
    explicit Scene(double zoom = 1.0, int w = 200, int h = 150)
    {
        view.Width = w;
        view.Height = h;
        view.Zoom = zoom;
        layer.SetViewPort(&view);
        img = QImage(int(w * zoom), int(h * zoom), QImage::Format_RGB32);
        img.fill(kGrey);
    }
    int Add(int kind, int x1, int y1, int x2, int y2, int pen = 1)
    {
        TPxVObject o;
        o.Kind = uint8_t(kind);
        o.X1 = x1; o.Y1 = y1; o.X2 = x2; o.Y2 = y2;
        o.PenWidth = pen;
        o.PenColor = 0x0000FF; // red
        return layer.AddObject(o);
    }
    void Draw()
    {
        TGdiCanvas c(img);
        TVectDrawContext ctx;
        ctx.View = &view;
        RenderVectObjects(c, layer, ctx);
    }
    bool Red(int x, int y) const { return img.pixel(x, y) == qRgb(255, 0, 0); }
};

} // namespace

TEST(VectRender, BoxEdgesAndGridOffset)
{
    {
        Scene s;
        s.Add(vokBOX, 10, 10, 20, 20);
        s.Draw();
        EXPECT_TRUE(s.Red(10, 10));
        EXPECT_TRUE(s.Red(20, 20)); // the box covers its last pixel
        EXPECT_FALSE(s.Red(21, 20));
        EXPECT_EQ(s.img.pixel(15, 15), kGrey); // no fill
    }
    {
        Scene s(2.0);
        s.Add(vokBOX, 10, 10, 20, 20, 1);
        s.Draw();
        EXPECT_FALSE(s.Red(20, 25)); // one control pixel right and down at 200 %
        EXPECT_TRUE(s.Red(21, 25));
    }
    {
        Scene s(4.0, 60, 60);
        s.Add(vokBOX, 10, 10, 20, 20, 2);
        EXPECT_EQ(GridOffset(*s.layer.Obj(0), 400), 0);
        EXPECT_EQ(GridOffset(*s.layer.Obj(0), 200), 1);
        s.layer.Obj(0)->PenWidth = 1;
        EXPECT_EQ(GridOffset(*s.layer.Obj(0), 400), 2);
    }
}

TEST(VectRender, ArrowHeadOfAWidth3Line)
{
    Scene s(1.0, 300, 100);
    const int l = s.Add(vokLINE, 10, 50, 210, 50, 3);
    s.layer.Obj(l)->LineEnds = 2;
    s.layer.Obj(l)->PenStyle = 1; // dashed: the shaft is solid all the same
    s.Draw();
    for (int x = 20; x < 180; ++x)
        ASSERT_TRUE(s.Red(x, 50)) << x;
    EXPECT_TRUE(s.Red(210 - 26 + 1, 50 - 5)); // barbs 26 back, 6 aside
    EXPECT_FALSE(s.Red(210 - 26, 50 - 8));
    const TPxVRect r = s.layer.Obj(l)->DrawnRect;
    EXPECT_EQ(r.y1, 44);
    EXPECT_EQ(r.y2, 56);
    EXPECT_EQ(r.x2, 210);
}

TEST(VectRender, HighlighterAndsItsColour)
{
    Scene s(1.0, 100, 40);
    for (int y = 0; y < 40; ++y)
        for (int x = 50; x < 100; ++x)
            s.img.setPixel(x, y, qRgb(0, 0, 0));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x)
            s.img.setPixel(x, y, qRgb(255, 255, 255));
    const int h = s.Add(vokBOX, 10, 10, 90, 30);
    s.layer.Obj(h)->HighlightLayer = true;
    s.layer.Obj(h)->BrushColor = 0x00FFFF; // yellow
    s.Draw();
    EXPECT_EQ(s.img.pixel(20, 20), qRgb(255, 255, 0));
    EXPECT_EQ(s.img.pixel(70, 20), qRgb(0, 0, 0));
    EXPECT_EQ(s.img.pixel(20, 5), qRgb(255, 255, 255));
}

TEST(VectRender, PolylinesStartAtTheirSecondPoint)
{
    Scene s;
    TPxVObject o;
    o.Kind = vokPOLYLINE;
    o.PenColor = 0x0000FF;
    o.Points = {{10, 10}, {50, 10}};
    o.X1 = 10; o.Y1 = 10; o.X2 = 50; o.Y2 = 10;
    o.PointsBox = {10, 10, 50, 10};
    s.layer.AddObject(o);
    o.Points = {{10, 50}, {50, 50}, {90, 50}};
    o.Y1 = o.Y2 = 50; o.X2 = 90;
    o.PointsBox = {10, 50, 90, 50};
    s.layer.AddObject(o);
    s.Draw();
    // The stroke ANDs its colour into the grey: red over 0x808080 gives (128, 0, 0).
    EXPECT_EQ(s.img.pixel(30, 10), kGrey); // two points: nothing between them
    EXPECT_EQ(s.img.pixel(30, 50), kGrey);
    EXPECT_EQ(s.img.pixel(70, 50), qRgb(128, 0, 0)); // three points: from the second to the third
    EXPECT_EQ(s.layer.Obj(1)->ScreenPoints.size(), 3u);
}

TEST(VectRender, MissingBitmapIsACrossedBox)
{
    Scene s;
    const int b = s.Add(vokBITMAP, 10, 10, 50, 50);
    s.Draw();
    EXPECT_TRUE(s.Red(30, 30)); // the diagonals cross in the middle
    EXPECT_TRUE(s.Red(10, 30));
    EXPECT_FALSE(s.Red(30, 20));
    const TPxBitmap bmp = TestBitmap(4, 4, 9);
    s.layer.SetObjectBitmap(b, &bmp);
    s.img.fill(kGrey);
    s.Draw();
    EXPECT_FALSE(s.Red(30, 30));
    EXPECT_NE(s.img.pixel(30, 30), kGrey);
}

TEST(VectRender, InvisibleAndCulledObjectsDrawNothing)
{
    Scene s;
    const int a = s.Add(vokBOX, 10, 10, 20, 20);
    s.layer.Obj(a)->Options = pxvoSelectable;
    s.Add(vokBOX, 500, 500, 520, 520);
    TGdiCanvas c(s.img);
    TVectDrawContext ctx;
    ctx.View = &s.view;
    EXPECT_FALSE(DrawVectObject(c, s.layer, 0, ctx));
    EXPECT_FALSE(DrawVectObject(c, s.layer, 1, ctx));
    ctx.ViewMode = false; // burning draws everything that is visible
    EXPECT_TRUE(DrawVectObject(c, s.layer, 1, ctx));
}

TEST(VectRender, ArrowHeadTable)
{
    struct Case {
        int width, back, side;
    } cases[] = {{1, 18, 3}, {2, 19, 5}, {4, 33, 8}, {6, 35, 9}};
    for (const Case &c : cases) {
        QImage img(10, 10, QImage::Format_RGB32);
        TGdiCanvas cv(img);
        TPxVRect r{100, 100, 100, 100};
        DrawLineWithArrow(cv, 0, 100, 100, 100, 2, c.width, 1.0, r);
        EXPECT_EQ(r.y1, 100 - c.side) << c.width;
        EXPECT_EQ(r.y2, 100 + c.side) << c.width;
        EXPECT_EQ(r.x1, 0);
    }
}

TEST(VectRender, MemoTextStaysInItsLayoutBox)
{
    for (double zoom : {1.0, 2.0}) {
        Scene s(zoom, 200, 100);
        s.img.fill(qRgb(255, 255, 255));
        TPxVObject m;
        m.Kind = vokMEMO;
        m.X1 = 20; m.Y1 = 10; m.X2 = 120; m.Y2 = 60;
        m.BrushStyle = 1;
        m.TextBorderStyle = 5;
        m.PenColor = 0; // black text
        TLogFont f = TVectLayer::DefaultLogFont();
        f.SetFaceName("WenQuanYi Zen Hei");
        f.Height = -14;
        m.LogFont = f;
        m.Text = "中文 Test 中文 Test 中文 Test";
        s.layer.AddObject(m);
        s.Draw();
        int inked = 0;
        // The layout box: 5 pixels in from the box, at the zoom.
        const QRect box(int(25 * zoom), int(15 * zoom), int(91 * zoom), int(41 * zoom));
        for (int y = 0; y < s.img.height(); ++y)
            for (int x = 0; x < s.img.width(); ++x)
                if (qGray(s.img.pixel(x, y)) < 128) {
                    ++inked;
                    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(x, y)) << zoom << ": " << x << "," << y;
                }
        EXPECT_GT(inked, 20) << zoom;
    }
}

namespace {
QRect Inked(const QImage &img)
{
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 100)
                r |= QRect(x, y, 1, 1);
    return r;
}
} // namespace

TEST(VectRender, OneLineTextStraightTurnedAndOnAPath)
{
    auto textScene = [](int escapement, std::vector<TPxVPointF> curve) {
        auto s = std::make_unique<Scene>(1.0, 300, 300);
        s->img.fill(qRgb(255, 255, 255));
        TPxVObject t;
        t.Kind = vokTEXT;
        t.X1 = 50; t.Y1 = 50; t.X2 = 250; t.Y2 = 250;
        t.PenStyle = 5;
        t.BrushStyle = 1;
        t.PenColor = 0;
        t.TextAlign = 2;
        TLogFont f = TVectLayer::DefaultLogFont();
        f.Height = -24;
        f.Escapement = escapement;
        t.LogFont = f;
        t.Text = "Hello";
        t.CurvePoints = std::move(curve);
        s->layer.AddObject(t);
        s->Draw();
        return s;
    };
    const QRect flat = Inked(textScene(0, {})->img);
    ASSERT_FALSE(flat.isEmpty());
    EXPECT_GT(flat.width(), flat.height()); // across
    EXPECT_NEAR(flat.center().x(), 150, 8); // centred in its box
    const QRect turned = Inked(textScene(900, {})->img);
    ASSERT_FALSE(turned.isEmpty());
    EXPECT_GT(turned.height(), turned.width()); // a quarter turn stands it up
    // Along a diagonal path the characters step down and right.
    const QRect path = Inked(textScene(0, {{0, 0}, {1, 1}})->img);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_GT(path.height(), 60);
    // A path of no length draws nothing (and divides by nothing).
    EXPECT_TRUE(Inked(textScene(0, {{0.5, 0.5}, {0.5, 0.5}})->img).isEmpty());
}

TEST(VectRender, RoundBoxCornersScaleWithTheZoom)
{
    Scene s(3.0, 100, 100);
    const int b = s.Add(vokBOX, 10, 10, 60, 60);
    s.layer.Obj(b)->StyleText = "Round";
    s.Draw();
    // Corner ellipses of 66 pixels: the corner pixel itself stays clear, the edge's middle is drawn.
    EXPECT_EQ(s.img.pixel(31, 31), kGrey);
    EXPECT_TRUE(s.Red(30 + 75, 30));
    EXPECT_TRUE(s.Red(30, 30 + 75));
    bool curve = false;
    for (int d = 0; d < 33 && !curve; ++d)
        curve = s.Red(30 + d, 30 + 33 - d) || s.Red(30 + 10 + d, 30 + 10);
    EXPECT_TRUE(curve);
}
